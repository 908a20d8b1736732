/*
 * Drives the interface over the house and the in-game menu. UI_Controller counts down every late
 * update and closes its panels when the pointer has rested on nothing relevant for a while, or on
 * a press elsewhere. Opening the menu switches off hovering and camera dragging and changes the
 * controller's canvas mode; closing it undoes this. Leaving for the game goes through
 * InGameScenesSwitch, which calls back into the menu's own close. The classes find one another
 * through static instance pointers, which are tested for life before use.
 */
#include "scenes/in_game_ui.h"

#include "characters/character.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "crosspromo/event_processor.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/io/settings.h"
#include "engine/core/time.h"
#include "engine/anim/tween.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "props/media_corner.h"
#include "scenes/drag_camera.h"
#include "scenes/gates.h"
#include "scenes/in_game_switch.h"
#include "scenes/main_menu.h"
#include "services/ad_event_utils.h"

using namespace ph;

namespace {
// Turns a pointer to a dead object into null, so one if can both fetch and test an instance.
template <class T>
T* live(T* p) {
    return alive(p) ? p : nullptr;
}

void show(GameObject* object) {
    if (alive(object)) object->setActive(true);
}
}  // namespace

// ---------------------------------------------------------------- UI_Controller

void UI_Controller::onEnable() {
    // Later enables neither claim the instance slot again nor repeat the fade.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    instance = this;
    if (Settings::getInt("FirstLoading") == 1) {
        Tween::cameraFade(1, 0, 1.0f / 4);
        Log::line("fade");
    }
}

UI_Controller::~UI_Controller() {
    // onEnable overwrites the slot without asking, so a newer controller may already own it; that
    // one must stay registered.
    if (instance == this) instance = nullptr;
}

void UI_Controller::onLateUpdate() {
    MouseOver* over = live(MouseOver::instance);
    // Resting on a character or an interface element sets the countdown back to 3 and returns
    // early, so a press there does not reach the check at the end that hides the panels.
    if (over && ((alive(over->current) && over->current->getComponent<Character>()) || alive(over->currentUI))) {
        closeTime = kRestTime;
        return;
    }
    // With kRestTime at 3, the panels close once the frame times add up to 3. Storing kOff then
    // stops the counting, so the timeout hides them once and not on every later frame. The exact
    // float comparison works because the same constant is assigned.
    if (closeTime != kOff) {
        closeTime -= Time::deltaTime;
        if (closeTime <= 0) {
            closeTime = kOff;
            hidePanels();
        }
    }
    // The countdown is left running after a press; when it expires, hidePanels() finds the flags
    // already cleared and does nothing.
    if (Input::pointerPressed()) hidePanels();
}

// Each panel is handled only while its flag is set, which makes repeated calls harmless to the
// animation.
void UI_Controller::hidePanels() {
    if (CharactersPanelOn) {
        if (auto* animator = alive(CharactersPanel) ? CharactersPanel->getComponent<Animator>() : nullptr)
            animator->Play("SlideOut");
        CharactersPanelOn = false;
        show(ButtonShowCrossMarketing);
        // A toggle still pending from the opening would find the panel in "endSlideOut" and slide
        // it back in.
        cancelInvoke("ToggleCharactersPanel");
    }
    if (CrossMarketingPanelOn) {
        CrossMarketingPanelOn = false;
        // It is the icon's parent that is activated, not the icon's own object.
        if (alive(NextGameIcon) && NextGameIcon->transform().parent()) NextGameIcon->transform().parent()->gameObject().setActive(true);
        show(ButtonShowCrossMarketing);
    }
}

// The animator's state decides the direction, not CharactersPanelOn. While the panel is still
// sliding, neither end state matches and the toggle changes nothing.
void UI_Controller::ToggleCharactersPanel() {
    AdEventUtils::ShowInterstitialAd();
    Log::line("toggle char panel");
    auto* animator = alive(CharactersPanel) ? CharactersPanel->getComponent<Animator>() : nullptr;
    if (!animator) return;
    const std::string& state = animator->currentState();
    if (state == "endSlideOut") {
        CharactersPanelOn = true;
        animator->Play("SlideIn");
        if (alive(crossPromoPanel)) crossPromoPanel->sendMessage("HideAllCrossPromo");
        cancelInvoke("ToggleCharactersPanel");
        // Schedules this same method to slide the panel out again; cancelling first leaves one
        // pending call at most.
        invoke("ToggleCharactersPanel", kRestTime);
    } else if (state == "endSlideIn") {
        CharactersPanelOn = false;
        animator->Play("SlideOut");
        cancelInvoke("ToggleCharactersPanel");
    }
}

void UI_Controller::loadMainMenu() {
    SoundManager::PlaySound(clickSound);
    SceneManager::loadScene("MainMenu");
}

// Changes how the canvas is rendered and deactivates nothing, so the controller's countdown and
// pending calls are not stopped by HideUI().
void UI_Controller::setCanvasMode(bool overlay) {
    if (auto* canvas = getComponent<Canvas>())
        canvas->renderMode = overlay ? Canvas::RenderMode::ScreenSpaceOverlay : Canvas::RenderMode::WorldSpace;
}

void UI_Controller::HideUI() {
    if (UI_Controller* ui = live(instance)) ui->setCanvasMode(false);
}

void UI_Controller::ShowUI() {
    if (UI_Controller* ui = live(instance)) ui->setCanvasMode(true);
}

void UI_Controller::ToggleCrossPromoPanel() { Log::line("click cross promo"); }

// ---------------------------------------------------------------- InGameMainMenu

void InGameMainMenu::onCreate() {
    // Set before the early return, so the menu can be found even when the scene places the reset
    // button itself.
    instance = this;
    if (!alive(InGameMenuCamera) || !alive(ResetButton)) return;
    // On a screen 1080 high this converts the point (20, 1100). Just x and y are taken over; the
    // button keeps its own depth.
    Vec3 at = InGameMenuCamera->screenToWorldPoint({20, static_cast<float>(world().screenHeight) + 20});
    Transform& t = ResetButton->transform();
    t.setPosition({at.x, at.y, t.position().z});
}

InGameMainMenu::~InGameMainMenu() {
    if (instance == this) instance = nullptr;
}

void InGameMainMenu::onEnable() {
    // The music follows the menu's active state through mute alone: OpenInGameMenu() and
    // CloseInGameMenu() never touch the source themselves.
    if (alive(music)) music->mute = false;
}

void InGameMainMenu::onDisable() {
    if (alive(music)) music->mute = true;
}

void InGameMainMenu::OpenInGameMenu() {
    SoundManager::PlaySound(clickSound);
    if (MouseOver* over = live(MouseOver::instance)) {
        over->setEnabled(false);
        // UI_Controller reads these two pointers even while MouseOver is disabled. A leftover
        // target would restart its countdown every frame and keep the panels open behind the menu.
        over->current = nullptr;
        over->currentUI = nullptr;
        if (auto* drag = over->getComponent<DragCamera>()) drag->setEnabled(false);
    }
    gameObject().setActive(true);
    UI_Controller::HideUI();
}

// Mirrors OpenInGameMenu(). InGameScenesSwitch::CloseInGameMenu() calls this first and then
// destroys the menu object, so it should not be the place to start a return to the house;
// GoToGame() is.
void InGameMainMenu::CloseInGameMenu() {
    SoundManager::PlaySound(clickSound);
    if (MouseOver* over = live(MouseOver::instance)) {
        over->setEnabled(true);
        if (auto* drag = over->getComponent<DragCamera>()) drag->setEnabled(true);
    }
    UI_Controller::ShowUI();
    gameObject().setActive(false);
}

void InGameMainMenu::GoToGame() {
    // The switch queues this menu's object for destruction at the end of the frame rather than at
    // once, which is why the calls below can still run. Without a live switch the menu stays open,
    // but they run all the same.
    if (InGameScenesSwitch* sw = live(InGameScenesSwitch::instance)) sw->CloseInGameMenu();
    Zephlo::EventsManager::Instance().TriggerGoToMainScreen(false);
    AdEventUtils::BaoXiangReward({});
    AdEventUtils::ShowInterstitialAd();
}

void InGameMainMenu::ResetScene() {
    SoundManager::PlaySound(clickSound);
    // Clearing comes before loadScene, so that the scene starts over from the cleared data.
    MainMenu::ClearAllData();
    RewindSound::PlayRewindSound();
    SceneManager::loadScene(SceneManager::activeScene());
    Zephlo::EventsManager::Instance().TriggerGoToMainScreen(true);
}

void InGameMainMenu::BuyRemoveAds() {
    Log::line("RemoveAds Button Pressed");
    // Nothing appears unless a store gate has already registered itself in its first onEnable.
    ParentalControlStore::ShowParentalControl("InGame MainMenu");
}

void InGameMainMenu::CallRestorePurchases() { Log::line("RestorePurchases Button Pressed"); }

// ---------------------------------------------------------------- UIObject, NextGameIcon, Navigator

bool UIObject::Active() const { return gameObject().activeSelf(); }

void UIObject::setActive(bool value) { gameObject().setActive(value); }

Image* UIObject::ObjectImage() const { return getComponent<Image>(); }

// Copies the sprite alone and leaves the image's other settings as they are; if either image is
// missing, nothing changes.
void UIObject::setObjectImage(const Image* image) {
    Image* own = ObjectImage();
    if (own && image) own->sprite = image->sprite;
}

void NextGameIcon::onEnable() {
    // Runs on every enable, so hiding and showing the icon replays the animation.
    if (auto* animator = getComponent<Animator>()) animator->Play("enable button", 0);
}

void Navigator::NavigateTo(int level) { SceneManager::loadScene(level); }

// ---------------------------------------------------------------- registration

PH_COMPONENT(UI_Controller) {
    t.field("clickSound", &UI_Controller::clickSound);
    t.field("ButtonShowCrossMarketing", &UI_Controller::ButtonShowCrossMarketing);
    t.field("NextGameIcon", &UI_Controller::NextGameIcon);
    t.field("crossPromoPanel", &UI_Controller::crossPromoPanel);
    t.field("CharactersPanel", &UI_Controller::CharactersPanel);
    t.field("CharactersPanelOn", &UI_Controller::CharactersPanelOn);
    t.field("CrossMarketingPanelOn", &UI_Controller::CrossMarketingPanelOn);
    // Exposed for reading through countdown(); a value of -999 means that no countdown is running.
    t.readOnly("closeTime", [](const UI_Controller& u) { return u.countdown(); });
    t.method("hidePanels", &UI_Controller::hidePanels);
    t.method("ToggleCharactersPanel", &UI_Controller::ToggleCharactersPanel);
    t.method("loadMainMenu", &UI_Controller::loadMainMenu);
    t.method("ToggleCrossPromoPanel", &UI_Controller::ToggleCrossPromoPanel);
    t.method("SetCrossMarketingPanelOff", &UI_Controller::SetCrossMarketingPanelOff);
    t.method("ShowHideCrossMarketingPanel", &UI_Controller::ShowHideCrossMarketingPanel);
    t.method("InvokeShowCrossPromo", &UI_Controller::InvokeShowCrossPromo);
}

PH_COMPONENT(InGameMainMenu) {
    t.field("InGameMenuCamera", &InGameMainMenu::InGameMenuCamera);
    t.field("PlayButton", &InGameMainMenu::PlayButton);
    t.field("ResetButton", &InGameMainMenu::ResetButton);
    t.field("clickSound", &InGameMainMenu::clickSound);
    t.field("music", &InGameMainMenu::music);
    t.method("OpenInGameMenu", &InGameMainMenu::OpenInGameMenu);
    t.method("CloseInGameMenu", &InGameMainMenu::CloseInGameMenu);
    t.method("GoToGame", &InGameMainMenu::GoToGame);
    t.method("ResetScene", &InGameMainMenu::ResetScene);
    t.method("BuyRemoveAds", &InGameMainMenu::BuyRemoveAds);
    t.method("CallRestorePurchases", &InGameMainMenu::CallRestorePurchases);
    t.method("OpenYouTubeView", &InGameMainMenu::OpenYouTubeView);
}

PH_COMPONENT(UIObject) {
    t.field("uniqueID", &UIObject::uniqueID);
    t.method("Show", &UIObject::Show);
    t.method("Hide", &UIObject::Hide);
}

PH_COMPONENT(NextGameIcon) {}

PH_COMPONENT(Navigator) { t.method("NavigateTo", &Navigator::NavigateTo); }
