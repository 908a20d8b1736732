// The cross-promotion canvas and its screens: one canvas kept across scene
// loads holds the cross-promo screen (the featured game on top, one icon per
// other game below, scrolling), the grown-ups gate screen and the pop-up
// banner; the in-game button opens the screen, and the in-game side panel
// slides a strip of promoted games in and out.
//
// Every way out of the game from here passes the gate screen: an icon's tap
// makes it the canvas's selected item and opens the gate; only a right
// answer opens its store page or launches the game.
#pragma once

#include <string>
#include <vector>

#include "crosspromo/parse_manager.h"
#include "crosspromo/widgets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ph {
class Animator;
class RectTransform;
}  // namespace ph

namespace Zephlo {

class UIScreenParentalControl;

class UIScreen : public ph::Component {
public:
    enum class Type { CrossPromo = 0, ParentalControl = 1 };
    Type type = Type::CrossPromo;

    bool Active() const { return gameObject().activeSelf(); }
    void setActive(bool value) { gameObject().setActive(value); }
    virtual void Show() { setActive(true); }
    void Hide() { setActive(false); }
};
constexpr int enumCount(UIScreen::Type) { return 2; }

class UIPopup : public ph::Component {
public:
    enum class Type { Banner = 0, Notification = 1, Board = 2 };
    Type type = Type::Banner;

    bool Active() const { return gameObject().activeSelf(); }
    void setActive(bool value) { gameObject().setActive(value); }
    virtual void Show() { setActive(true); }
    void Hide() { setActive(false); }
};
constexpr int enumCount(UIPopup::Type) { return 3; }

// The scene-file description the screens and pop-ups share ("type" names the
// component in scene files, so the kind goes by another name there).
template <class T>
void describeScreen(ph::TypeBuilder<T>& t) {
    t.field("screenType", &T::type);
    t.method("Show", &T::Show);
    t.method("Hide", &T::Hide);
}
template <class T>
void describePopup(ph::TypeBuilder<T>& t) {
    t.field("popupType", &T::type);
    t.method("Show", &T::Show);
    t.method("Hide", &T::Hide);
}

class UIScreenCrossPromoTopContent : public ph::Component {
public:
    UIBannerCrossPromo* banner = nullptr;
    UIIconCrossPromo* icon = nullptr;

    void Show();
    void Hide() { gameObject().setActive(false); }
    void Reset();

private:
    bool bannerWasVisible = false;  // not read
};

class UIScreenCrossPromoBottomContent : public ph::Component {
public:
    // The list icons: one per child, in child order, inactive ones included.
    std::vector<UIIconCrossPromo*> icons() const;
    void Show();
    void Reset();
};

class UIScreenCrossPromo : public UIScreen {
public:
    ph::RectTransform* scrollView = nullptr;
    ph::RectTransform* scrollViewContainer = nullptr;
    UIScreenCrossPromoTopContent* topContent = nullptr;
    ph::RectTransform* middleContent = nullptr;
    UIScreenCrossPromoBottomContent* bottomContent = nullptr;

    static constexpr float kBottomWithTop = -730;
    static constexpr float kBottomAlone = -100;

    UIScreenCrossPromo() { type = Type::CrossPromo; }

    ph::RectTransform* GetTopContentTransform();
    ph::RectTransform* GetBottomContentTransform();

    void Show() override;
    void Close();
    void Reset();
    void AdjustScrollViewContainerSize();

    void onLateUpdate() override { AdjustScrollViewContainerSize(); }

private:
    ph::RectTransform* _topContentTransform = nullptr;
    ph::RectTransform* _bottomContentTransform = nullptr;
};

class UIPopUpBanner : public UIPopup {
public:
    UIBannerCrossPromo* bannerBtn = nullptr;

    UIPopUpBanner() { type = Type::Banner; }

    void Show() override;
    void Reset();
    void onEnable() override;

private:
    bool subscribed_ = false;
};

class UICanvasMainScene : public ph::Component {
public:
    static inline UICanvasMainScene* Instance = nullptr;
    UIPopUpBanner* popUpBanner = nullptr;
    UIScreenCrossPromo* screenCrossPromo = nullptr;
    UIScreenParentalControl* screenParentalControl = nullptr;
    ph::GameObject* crossPromoIconPrefab = nullptr;  // an object carrying a UIIconCrossPromo

    UIIconCrossPromo* SelectedItem() const { return ph::alive(selectedItem_) ? selectedItem_ : nullptr; }
    void setSelectedItem(UIIconCrossPromo* icon) { selectedItem_ = icon; }

    void Initialize();
    void ShowScreen(UIScreen::Type type);
    void HideScreen(UIScreen::Type type);
    void ConnectionError() {}
    // ShowScreen(CrossPromo), for buttons and scripts.
    void ShowCrossPromo() { ShowScreen(UIScreen::Type::CrossPromo); }
    void GetNewItem();
    void Reset();
    void HandleGoToMainScreen(bool state);
    void HandleCompleteAllRequests(ParseManager::RequestResult result);

    static constexpr int kColumns = 3;   // list icons per row
    static constexpr float kCell = 380;  // design pixels between list icons

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    ~UICanvasMainScene() override;

private:
    ph::Routine YInstantiateCrossPromoIcons();
    void unsubscribe();

    UIIconCrossPromo* selectedItem_ = nullptr;
    ph::CallbackList<bool>::Token goToMain_ = 0;
    ph::CallbackList<ParseManager::RequestResult>::Token allRequests_ = 0;
    ParseManager* subscribedManager_ = nullptr;
    bool initialized_ = false;
};

class UIButtonCrossPromoInGame : public UIClickable {
public:
    UIButtonCrossPromoInGame() {
        type = Type::Button;
        scale = 0.9f;
    }
    void onEnable() override;

private:
    bool subscribed_ = false;
};

class UICrossPromoPanel : public ph::Component {
public:
    ph::Animator* anim = nullptr;
    ph::GameObject* lastCrossPromo = nullptr;
    ph::Transform* container = nullptr;
    ph::GameObject* prefabCrossPromoIcon = nullptr;  // template of a promoted-game button
    ph::GameObject* btnLastGame = nullptr;           // not read
    ph::Transform* parentCrossPromo = nullptr;

    static constexpr float kShownY = -80;
    static constexpr float kHiddenY = 100;

    void ShowOrHide();
    void HideLastCrossPromo();
    void ShowLastCrossPromo();
    void ShowAllCrossPromo();
    void HideAllCrossPromo();
    void DeleteCrossPromoObjects();
    void OnPointerDown() {}
    void OnPointerUp() {}
    void OnDrag();
    void OnEndDrag();
};

}  // namespace Zephlo
