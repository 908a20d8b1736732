/*
 * Drives the cross-promo interface: the screen with its top and bottom parts, the pop-up banner,
 * the canvas that owns them, the in-game button and a side panel. One canvas survives scene
 * changes and links the parts to ParseManager. When the manager reports a finished load, the
 * canvas starts a routine that claims or creates one icon per frame, and the screen's Show later
 * pairs those icons with the games by position. Reset makes the icons claimable again. Pointers to
 * other objects may be empty or already destroyed, so they are tested with ph::alive before use.
 */
#include "crosspromo/screens.h"

#include "crosspromo/event_processor.h"
#include "crosspromo/showcase.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/io/assets.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui.h"
#include "platform/network.h"
#include "scenes/change_floor.h"
#include "scenes/gates.h"

namespace Zephlo {

namespace {
// Gives null for a missing or destroyed component, so callers need a single test.
ph::RectTransform* rectOf(ph::Component* c) { return ph::alive(c) ? c->getComponent<ph::RectTransform>() : nullptr; }

void setAnchoredY(ph::Transform& t, float y) {
    ph::Vec3 p = t.localPosition();
    t.setLocalPosition({p.x, y, p.z});
}

// A part without a rectangle adds nothing to a height sum.
float heightOf(const ph::RectTransform* r) { return r ? r->size.y : 0; }
}  // namespace

// ---------------------------------------------------------------- top and bottom parts

void UIScreenCrossPromoTopContent::Show() {
    ParseManager* manager = ParseManager::instance();
    std::optional<CrossPromoGameItem> promo = manager ? manager->PromoGame() : std::nullopt;
    gameObject().setActive(true);
    bannerWasVisible = true;
    // Without a promoted game the part is active, but its banner and icon keep what they had.
    // UIScreenCrossPromo::Show hides the part in that case instead of coming here.
    if (!promo) return;
    // Banner and icon get the same game, picked once above.
    if (ph::alive(banner)) banner->Show(*promo);
    if (ph::alive(icon)) icon->Show(*promo);
}

void UIScreenCrossPromoTopContent::Reset() {
    if (ph::alive(icon)) {
        icon->setVisibility(false);
        icon->Reset();
    }
    if (ph::alive(banner)) banner->Reset();
}

std::vector<UIIconCrossPromo*> UIScreenCrossPromoBottomContent::icons() const {
    std::vector<UIIconCrossPromo*> out;
    // Collected anew on each call, in child order. That order ties an icon to a game in Show and
    // gives GetNewItem the next free number.
    for (ph::Transform* child : transform().children())
        if (auto* icon = child->gameObject().getComponent<UIIconCrossPromo>()) out.push_back(icon);
    return out;
}

void UIScreenCrossPromoBottomContent::Show() {
    ParseManager* manager = ParseManager::instance();
    if (!manager) return;
    std::vector<CrossPromoGameItem> games = manager->GetGamesList();
    std::vector<UIIconCrossPromo*> list = icons();
    // Stops at the shorter list: with 3 icons and 5 games the first 3 games are shown, and with 5
    // icons and 3 games the last 2 icons are left as they are.
    for (size_t i = 0; i < list.size() && i < games.size(); ++i) list[i]->Show(games[i]);
}

void UIScreenCrossPromoBottomContent::Reset() {
    for (UIIconCrossPromo* icon : icons()) {
        icon->Reset();
        // Lets GetNewItem hand this icon out again instead of creating another one.
        icon->setCanBeUsed(true);
    }
}

// ---------------------------------------------------------------- the cross-promo screen

ph::RectTransform* UIScreenCrossPromo::GetTopContentTransform() {
    // Looked up on first use and again if the stored one was destroyed. It stays null while the
    // part is missing, so a later call tries anew.
    if (!ph::alive(_topContentTransform)) _topContentTransform = rectOf(topContent);
    return _topContentTransform;
}

ph::RectTransform* UIScreenCrossPromo::GetBottomContentTransform() {
    if (!ph::alive(_bottomContentTransform)) _bottomContentTransform = rectOf(bottomContent);
    return _bottomContentTransform;
}

void UIScreenCrossPromo::Show() {
    setActive(true);
    if (ph::alive(scrollViewContainer)) {
        ph::Vec3 p = scrollViewContainer->transform().localPosition();
        // Brings the container back to the origin but keeps its depth, then winds the scroll view
        // to the top, so the screen does not open where it was last left.
        scrollViewContainer->transform().setLocalPosition({0, 0, p.z});
        if (ph::alive(scrollView))
            if (auto* scroll = scrollView->getComponent<ph::ScrollRect>()) scroll->ScrollToTop();
    }
    setActive(true);
    ParseManager* manager = ParseManager::instance();
    // No games list at all reads as nothing to promote.
    bool nothing = !manager || manager->NoGameToPromote();
    if (ph::alive(topContent)) {
        if (nothing)
            topContent->Hide();
        else
            topContent->Show();
    }
    // The middle part goes with the top one: both are off when no game is left to promote.
    if (ph::alive(middleContent)) middleContent->gameObject().setActive(!nothing);
    if (ph::alive(bottomContent)) setAnchoredY(bottomContent->transform(), nothing ? kBottomAlone : kBottomWithTop);
    // Shown in either case, because GetGamesList also includes installed games while PromoGame
    // passes over them.
    if (ph::alive(bottomContent)) bottomContent->Show();
}

void UIScreenCrossPromo::Close() {
    // Switches the icons off but does not call their Reset or free them for reuse; that is left to
    // Reset.
    if (ph::alive(bottomContent))
        for (UIIconCrossPromo* icon : bottomContent->icons()) icon->gameObject().setActive(false);
    setActive(false);
}

void UIScreenCrossPromo::Reset() {
    if (ph::alive(topContent)) topContent->Reset();
    if (ph::alive(bottomContent)) bottomContent->Reset();
    setActive(false);
}

void UIScreenCrossPromo::AdjustScrollViewContainerSize() {
    if (!ph::alive(scrollViewContainer)) return;
    ph::RectTransform* top = GetTopContentTransform();
    ph::RectTransform* bottom = GetBottomContentTransform();
    if (top && top->gameObject().activeSelf()) {
        float s = heightOf(top) + heightOf(middleContent) + heightOf(bottom);
        // Grows the container only when the parts do not fit. Heights of 300, 100 and 700 in a
        // view of 1000 make 1200; with a sum of 900 the size stays as it was.
        if (ph::alive(scrollView) && s > scrollView->size.y) scrollViewContainer->size.y = s + 100;
    } else {
        // With the top part off, the size follows the bottom part alone and is set each time, so
        // it can shrink here too.
        scrollViewContainer->size.y = heightOf(bottom) + 200;
    }
}

// ---------------------------------------------------------------- the pop-up banner

void UIPopUpBanner::onEnable() {
    // onEnable can run many times, but the handler must be added once or a click would open the
    // screen repeatedly. The flag is set after the button test, so a button that is missing now
    // can still be subscribed on a later enable.
    if (subscribed_ || !ph::alive(bannerBtn)) return;
    subscribed_ = true;
    bannerBtn->OnClick.add([this] {
        // The canvas is looked up at the time of the click, since it may have been destroyed since
        // the subscription.
        UICanvasMainScene* canvas = UICanvasMainScene::Instance;
        if (ph::alive(canvas) && ph::alive(canvas->screenCrossPromo)) canvas->screenCrossPromo->Show();
        (void)this;
    });
}

void UIPopUpBanner::Show() {
    setActive(true);
    ParseManager* manager = ParseManager::instance();
    std::optional<CrossPromoGameItem> promo = manager ? manager->PromoGame() : std::nullopt;
    if (!ph::alive(bannerBtn)) return;
    // Without a promoted game the button keeps its old content, and it is hidden below either way.
    if (promo) bannerBtn->Show(*promo);
    // It shows once its picture has loaded.
    bannerBtn->setVisibility(false);
}

void UIPopUpBanner::Reset() {
    // White with zero alpha: the picture becomes invisible without losing its tint.
    if (ph::alive(bannerBtn) && bannerBtn->imgBanner) bannerBtn->imgBanner->color = {1, 1, 1, 0};
    setActive(false);
}

// ---------------------------------------------------------------- the canvas

void UICanvasMainScene::onCreate() {
    // Must come before anything touches the static members, or the second canvas would take over
    // Instance and openGate.
    if (ph::alive(Instance) && Instance != this) {
        // A scene visited again brings a second canvas; the kept one serves on.
        world().destroy(&gameObject());
        return;
    }
    ph::SceneManager::dontDestroyOnLoad(&gameObject());
    Instance = this;
    // The argument true includes inactive children, so all screens and pop-ups start hidden
    // however the scene was saved.
    for (UIScreen* s : gameObject().getComponentsInChildren<UIScreen>(true)) s->gameObject().setActive(false);
    for (UIPopup* p : gameObject().getComponentsInChildren<UIPopup>(true)) p->gameObject().setActive(false);
    // The icons' open flow hands over to the gate screen here.
    UIIconCrossPromo::openGate = [](UIIconCrossPromo& icon) {
        UICanvasMainScene* canvas = UICanvasMainScene::Instance;
        if (!ph::alive(canvas)) return;
        // The icon is stored before the gate screen's Show runs, so SelectedItem is already right
        // at that point.
        canvas->setSelectedItem(&icon);
        canvas->ShowScreen(UIScreen::Type::ParentalControl);
    };
    Initialize();
}

void UICanvasMainScene::onStart() {
    // This game asks no server: its games are the cached records, read once
    // here unless the service chain has filled the list already.
    ParseManager* manager = ParseManager::instance();
    // A list that is already filled is left alone, and its listeners are not called a second time.
    if (!manager || !manager->games().empty()) return;
    manager->LoadLocalData();
    // Marking comes between the load and the event, so listeners see the installed flags. Calling
    // OnConnectionError instead would notify them before the marks were set.
    markInstalledGames(*manager);
    // With this result HandleCompleteAllRequests builds the icons but leaves the pop-up banner
    // alone, as that needs NO_EXCEPTION.
    if (!manager->games().empty()) manager->OnCompleteAllRequests.invoke(ParseManager::RequestResult::CONNECTION_ERROR);
}

void UICanvasMainScene::Initialize() {
    ph::Log::line("### MAIN CANVAS: Start initilization...");
    // Drops earlier subscriptions first, so calling Initialize again does not make the handlers
    // run twice.
    unsubscribe();
    goToMain_ = EventsManager::Instance().OnGoToMainScreen.add([this](bool state) { HandleGoToMainScreen(state); });
    if (ParseManager* manager = ParseManager::instance()) {
        // The handle belongs to this manager's list, so the manager is remembered with it for
        // unsubscribe.
        subscribedManager_ = manager;
        allRequests_ = manager->OnCompleteAllRequests.add(
            [this](ParseManager::RequestResult r) { HandleCompleteAllRequests(r); });
    }
}

void UICanvasMainScene::unsubscribe() {
    // Zero means not subscribed, which makes repeated calls harmless.
    if (goToMain_) EventsManager::Instance().OnGoToMainScreen.remove(goToMain_);
    goToMain_ = 0;
    // The manager may be gone already: then there is nothing to remove.
    if (allRequests_ && ph::alive(subscribedManager_) && ParseManager::instance() == subscribedManager_)
        subscribedManager_->OnCompleteAllRequests.remove(allRequests_);
    // Cleared even when the manager was gone and nothing could be removed, so the old handle is
    // not tried on a new manager.
    allRequests_ = 0;
    subscribedManager_ = nullptr;
}

void UICanvasMainScene::onDestroy() { unsubscribe(); }

UICanvasMainScene::~UICanvasMainScene() {
    // A duplicate canvas that onCreate turned away is destroyed too; it must not clear the statics
    // of the one that stays.
    if (Instance == this) {
        Instance = nullptr;
        UIIconCrossPromo::openGate = nullptr;
    }
}

void UICanvasMainScene::ShowScreen(UIScreen::Type type) {
    if (type == UIScreen::Type::ParentalControl) {
        if (ph::alive(screenParentalControl)) screenParentalControl->Show();
    } else if (ph::alive(screenCrossPromo)) {
        screenCrossPromo->Show();
    }
}

void UICanvasMainScene::HideScreen(UIScreen::Type type) {
    // The casts give both branches the common type UIScreen*, which the conditional operator
    // needs.
    UIScreen* screen = type == UIScreen::Type::ParentalControl ? static_cast<UIScreen*>(screenParentalControl)
                                                                : static_cast<UIScreen*>(screenCrossPromo);
    // Just switches the screen off; the icon handling of Close and Reset does not run.
    if (ph::alive(screen)) screen->setActive(false);
}

void UICanvasMainScene::GetNewItem() {
    if (!ph::alive(screenCrossPromo) || !ph::alive(screenCrossPromo->bottomContent)) return;
    UIScreenCrossPromoBottomContent* bottom = screenCrossPromo->bottomContent;
    std::vector<UIIconCrossPromo*> icons = bottom->icons();
    for (UIIconCrossPromo* icon : icons) {
        // Reuse comes first: the first free icon in child order is claimed and made visible, and
        // the prefab is needed only when none is free.
        if (!icon->CanBeUsed()) continue;
        icon->setCanBeUsed(false);
        icon->setVisibility(true);
        return;
    }
    if (!ph::alive(crossPromoIconPrefab)) return;
    ph::GameObject* made = ph::SceneLoader::instantiate(*crossPromoIconPrefab, &bottom->transform());
    auto* icon = made ? made->getComponent<UIIconCrossPromo>() : nullptr;
    if (!icon) {
        // A made object without an icon would stay behind as a stray child of the bottom part.
        if (made) world().destroy(made);
        ph::Log::line("### MAIN CANVAS: the icon template carries no icon");
        return;
    }
    // The list was taken before the new icon was made, so its size is the new icon's index. With 3
    // icons present the id is "game_icon_3", in the naming scheme of the record files.
    const int n = static_cast<int>(icons.size());
    std::string id = ParseManager::GetGameItemNamePrefix() + std::to_string(n);
    icon->uniqueID = id;
    made->name = id;
    made->transform().setLocalScale({1, 1, 1});
    // Rows of kColumns under the top edge of the bottom part, which grows to hold them.
    if (auto* r = made->getComponent<ph::RectTransform>()) r->anchor = {0.5f, 1};
    // Columns are centred around x = 0 and rows run downwards. With three columns, n = 4 falls in
    // column 1 and row 1, so x is 0 and y is one and a half cells below the top.
    made->transform().setLocalPosition({(static_cast<float>(n % kColumns) - (kColumns - 1) / 2.f) * kCell,
                                        -kCell / 2 - static_cast<float>(n / kColumns) * kCell, 0});
    if (auto* r = bottom->getComponent<ph::RectTransform>())
        r->size.y = std::max(r->size.y, static_cast<float>(n / kColumns + 1) * kCell);
    // A new icon counts as claimed straight away, so the next call does not pick it again. It
    // starts hidden, unlike a reused one.
    icon->setCanBeUsed(false);
    icon->setVisibility(false);
}

void UICanvasMainScene::Reset() {
    // Also frees the icons for GetNewItem, by way of the bottom part's Reset.
    if (ph::alive(screenCrossPromo)) screenCrossPromo->Reset();
    if (ph::alive(popUpBanner)) {
        popUpBanner->Reset();
        popUpBanner->setActive(false);
    }
    // This only logs; the list of games stays loaded.
    if (ParseManager* manager = ParseManager::instance()) manager->Initialize();
}

void UICanvasMainScene::HandleGoToMainScreen(bool state) {
    // The banner goes away for both values of state, while the full reset needs true.
    if (ph::alive(popUpBanner)) popUpBanner->setActive(false);
    if (state) Reset();
}

void UICanvasMainScene::HandleCompleteAllRequests(ParseManager::RequestResult result) {
    AnalyticsTrackRooms* rooms = ph::alive(AnalyticsTrackRooms::instance) ? AnalyticsTrackRooms::instance : nullptr;
    // Without a room tracker the main menu is assumed. With one, the banner stays away from other
    // screens, but the icons below are prepared regardless.
    if (result == ParseManager::RequestResult::NO_EXCEPTION && (!rooms || rooms->currentScreen == "MainMenu") &&
        ph::alive(popUpBanner))
        popUpBanner->Show();
    // A second result may arrive while icons are still being made. Stopping the old routine keeps
    // two of them from claiming icons side by side.
    stopRoutine("YInstantiateCrossPromoIcons");
    startRoutine("YInstantiateCrossPromoIcons", YInstantiateCrossPromoIcons());
}

ph::Routine UICanvasMainScene::YInstantiateCrossPromoIcons() {
    ParseManager* manager = ParseManager::instance();
    size_t games = manager ? manager->GetGamesList().size() : 0;
    size_t icons = ph::alive(screenCrossPromo) && ph::alive(screenCrossPromo->bottomContent)
                       ? screenCrossPromo->bottomContent->icons().size()
                       : 0;
    // One GetNewItem call per step. With 2 free icons and 5 games the first two calls claim those
    // icons and the other three create new ones.
    size_t count = std::max(games, icons);
    for (size_t i = 0; i < count; ++i) {
        // Spreads the work over frames, with no wait before the first icon.
        if (i > 0) co_await ph::nextFrame();
        GetNewItem();
    }
}

// ---------------------------------------------------------------- the in-game button

void UIButtonCrossPromoInGame::onEnable() {
    // Guards against a second handler when the button is disabled and enabled again.
    if (subscribed_) return;
    subscribed_ = true;
    // Its own list: it goes with the button.
    OnClick.add([] {
        UICanvasMainScene* canvas = UICanvasMainScene::Instance;
        if (ph::alive(canvas) && ph::alive(canvas->screenCrossPromo)) canvas->screenCrossPromo->Show();
    });
}

// ---------------------------------------------------------------- the side panel

void UICrossPromoPanel::ShowOrHide() {
    // A call by hand replaces the pending automatic one, so the panel does not flip back right
    // after it.
    cancelInvoke("ShowOrHide");
    if (!ph::alive(anim)) return;
    const std::string& state = anim->currentState();
    // Acts only in the two resting states. While the panel is still moving the state matches
    // neither and the call changes nothing more.
    if (state == "endShow") {
        anim->Play("hide");
        // Drops an earlier pending call first, so the last game is brought back once, 0.5 after
        // the hide began.
        cancelInvoke("ShowLastCrossPromo");
        invoke("ShowLastCrossPromo", 0.5f);
    } else if (state == "endHide") {
        anim->Play("show");
        // Schedules the automatic hide: by the time it runs the state should be "endShow", which
        // takes the branch above.
        invoke("ShowOrHide", 3);
        HideLastCrossPromo();
    }
}

void UICrossPromoPanel::HideLastCrossPromo() {
    if (ph::alive(lastCrossPromo)) lastCrossPromo->setActive(false);
}

void UICrossPromoPanel::ShowLastCrossPromo() {
    if (ph::alive(lastCrossPromo)) lastCrossPromo->setActive(true);
}

void UICrossPromoPanel::ShowAllCrossPromo() {
    if (!ph::Network::isReachable() || !ph::alive(parentCrossPromo)) return;
    // The list is shown and hidden by moving it between two heights, not by switching it on and
    // off. Showing needs a network, hiding does not.
    setAnchoredY(*parentCrossPromo, kShownY);
}

void UICrossPromoPanel::HideAllCrossPromo() {
    if (ph::alive(parentCrossPromo)) setAnchoredY(*parentCrossPromo, kHiddenY);
}

void UICrossPromoPanel::DeleteCrossPromoObjects() {
    if (!ph::alive(container)) return;
    ph::Log::line("### START deleting " + std::to_string(container->childCount()) + " cross promo objects.");
    for (ph::Transform* child : container->children()) {
        // The icons let go of their pictures before unloadUnusedAssets runs below, so they no
        // longer count as users of them.
        if (auto* sprite = child->gameObject().getComponent<ph::SpriteRenderer>()) sprite->sprite.clear();
        world().destroy(&child->gameObject());
    }
    ph::Assets::unloadUnusedAssets();
    ph::Log::line("### Deleting complete for " + std::to_string(container->childCount()) + " cross promo objects.");
}

// Dragging holds off the automatic hide, and OnEndDrag starts the wait of 3 afresh.
void UICrossPromoPanel::OnDrag() { cancelInvoke("ShowOrHide"); }

void UICrossPromoPanel::OnEndDrag() { invoke("ShowOrHide", 3); }

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(UIScreen) { describeScreen(t); }

PH_COMPONENT(UIPopup) { describePopup(t); }

PH_COMPONENT(UIScreenCrossPromoTopContent) {
    t.field("banner", &UIScreenCrossPromoTopContent::banner);
    t.field("icon", &UIScreenCrossPromoTopContent::icon);
    t.method("Show", &UIScreenCrossPromoTopContent::Show);
    t.method("Hide", &UIScreenCrossPromoTopContent::Hide);
    t.method("Reset", &UIScreenCrossPromoTopContent::Reset);
}

PH_COMPONENT(UIScreenCrossPromoBottomContent) {
    t.method("Show", &UIScreenCrossPromoBottomContent::Show);
    t.method("Reset", &UIScreenCrossPromoBottomContent::Reset);
}

PH_COMPONENT(UIScreenCrossPromo) {
    // Registers what screens have in common first; the lines below add this screen's own members.
    describeScreen(t);
    t.field("scrollView", &UIScreenCrossPromo::scrollView);
    t.field("scrollViewContainer", &UIScreenCrossPromo::scrollViewContainer);
    t.field("topContent", &UIScreenCrossPromo::topContent);
    t.field("middleContent", &UIScreenCrossPromo::middleContent);
    t.field("bottomContent", &UIScreenCrossPromo::bottomContent);
    t.method("Close", &UIScreenCrossPromo::Close);
    t.method("Reset", &UIScreenCrossPromo::Reset);
}

PH_COMPONENT(UIPopUpBanner) {
    describePopup(t);
    t.field("bannerBtn", &UIPopUpBanner::bannerBtn);
    t.method("Reset", &UIPopUpBanner::Reset);
}

PH_COMPONENT(UICanvasMainScene) {
    t.field("popUpBanner", &UICanvasMainScene::popUpBanner);
    t.field("screenCrossPromo", &UICanvasMainScene::screenCrossPromo);
    t.field("screenParentalControl", &UICanvasMainScene::screenParentalControl);
    t.field("crossPromoIconPrefab", &UICanvasMainScene::crossPromoIconPrefab);
    t.readOnly("SelectedItem", [](const UICanvasMainScene& c) {
        // Reports the selected icon by its uniqueID, or null when none is selected.
        return c.SelectedItem() ? ph::json(c.SelectedItem()->uniqueID) : ph::json(nullptr);
    });
    t.method("Initialize", &UICanvasMainScene::Initialize);
    t.method("GetNewItem", &UICanvasMainScene::GetNewItem);
    t.method("Reset", &UICanvasMainScene::Reset);
    t.method("ShowCrossPromo", &UICanvasMainScene::ShowCrossPromo);
}

PH_COMPONENT(UIButtonCrossPromoInGame) {
    t.field("uniqueID", &UIButtonCrossPromoInGame::uniqueID);
    t.field("scale", &UIButtonCrossPromoInGame::scale);
    t.method("OnPointerDown", &UIButtonCrossPromoInGame::OnPointerDown);
    t.method("OnPointerUp", &UIButtonCrossPromoInGame::OnPointerUp);
    t.method("OnPointerClick", &UIButtonCrossPromoInGame::OnPointerClick);
}

PH_COMPONENT(UICrossPromoPanel) {
    t.field("anim", &UICrossPromoPanel::anim);
    t.field("lastCrossPromo", &UICrossPromoPanel::lastCrossPromo);
    t.field("container", &UICrossPromoPanel::container);
    t.field("prefabCrossPromoIcon", &UICrossPromoPanel::prefabCrossPromoIcon);
    t.field("btnLastGame", &UICrossPromoPanel::btnLastGame);
    t.field("parentCrossPromo", &UICrossPromoPanel::parentCrossPromo);
    // This name and "ShowLastCrossPromo" are also the strings given to invoke and cancelInvoke
    // above, so keep the spellings in step.
    t.method("ShowOrHide", &UICrossPromoPanel::ShowOrHide);
    t.method("HideLastCrossPromo", &UICrossPromoPanel::HideLastCrossPromo);
    t.method("ShowLastCrossPromo", &UICrossPromoPanel::ShowLastCrossPromo);
    t.method("ShowAllCrossPromo", &UICrossPromoPanel::ShowAllCrossPromo);
    t.method("HideAllCrossPromo", &UICrossPromoPanel::HideAllCrossPromo);
    t.method("DeleteCrossPromoObjects", &UICrossPromoPanel::DeleteCrossPromoObjects);
    t.method("OnPointerDown", &UICrossPromoPanel::OnPointerDown);
    t.method("OnPointerUp", &UICrossPromoPanel::OnPointerUp);
    t.method("OnDrag", &UICrossPromoPanel::OnDrag);
    t.method("OnEndDrag", &UICrossPromoPanel::OnEndDrag);
}

}  // namespace Zephlo
