// The clickable widgets of the cross-promotion library: the clickable base
// with its press effect and click callbacks, the spinning loading mark, the
// promo icon and the promo banner (each shows one promoted game's picture,
// from the local cache when it is current, else from the record's address,
// and keeps the cache up to date), and the gate's answer button.
//
// A widget's cache files are "kvp_" + uniqueID + ".xml" / ".png" in the data
// directory. Its picture is written only there, whatever its record says; a
// record whose picture path points anywhere else counts as having no cached
// picture. An id that could leave the data directory is refused: the widget
// logs it and loads nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "crosspromo/game_item.h"
#include "engine/core/object.h"
#include "scenes/in_game_ui.h"
#include "services/callbacks.h"

namespace ph {
class FetchJob;
class Image;
class Text;
}  // namespace ph

namespace Zephlo {

class UIClickable : public UIObject {
public:
    enum class Type { BigBanner = 0, Icon = 1, Button = 2, SmallBanner = 3, Answer = 4 };

    ph::CallbackList<> OnClick;
    ph::CallbackList<Type> OnClickWithType;
    ph::CallbackList<UIClickable*> OnClickThis;
    Type type = Type::BigBanner;
    float scale = 0.9f;

    // The engine's pointer events: a press on the widget and a release over
    // it again make a click.
    void OnPointerDown();
    void OnPointerUp();
    // The click: the press effect, then the three callback lists in order.
    void OnPointerClick();

private:
    ph::Vec3 pointerMouseDownPosition{};  // not used
    bool pressed_ = false;
};
constexpr int enumCount(UIClickable::Type) { return 5; }

// The gate's answer button; the gate fills and reads it.
class UITextButton : public UIClickable {
public:
    ph::Text* txt = nullptr;
    bool isCorrect = false;
};

class UILoading : public ph::Component {
public:
    static constexpr float kDegreesPerSecond = 100;
    bool Active() const;
    void Show();
    void Hide();

private:
    ph::Routine Animate();
};

class UICrossPromoBanner : public ph::Component {};

// What icons and banners share: the record slot, the picture load and the
// sprite it made.
class UIPromoPicture : public UIClickable {
public:
    UILoading* loader = nullptr;
    bool showLoader = false;

    ~UIPromoPicture() override;

    // The record, made (all defaults) on first read.
    CrossPromoGameItem& DataRef();
    // Stops a running load and starts a new one.
    void Request();
    bool Visibility() const;
    // Enables or disables every image under the widget, inactive ones too.
    void setVisibility(bool visible);

    // Read-only views for the dump and tests.
    const std::string& DownloadURL() const { return downloadURL; }
    bool LocalRequest() const { return localRequest; }
    const std::string& RequestedSprite() const { return requestedSprite; }

protected:
    // The image that shows the picture.
    virtual ph::Image* pictureImage() const = 0;
    // The record's address of this widget's picture.
    virtual std::string serverURL(const CrossPromoGameItem& record) const = 0;
    // The record's path of this widget's cached picture ("" when it has none).
    virtual std::string localPath(const CrossPromoGameItem& record) const = 0;
    // Whether a loaded picture is written to the widget's picture file.
    virtual bool cachesPicture() const { return true; }

    // Steps 1-3 of showing a record: whether the cached copy is current. A
    // stale one rewrites the record. False without touching anything for a
    // refused id.
    bool showRecord(const CrossPromoGameItem& cm);
    // "file://" + the widget's own picture file when the record names it.
    std::string cachedPictureAddress(const CrossPromoGameItem& record) const;
    // Queues Request() for the next frame.
    void queueRequest();
    void stopLoad();
    void dropSprite();

    std::string requestedSprite;  // name of the picture the last load made
    std::optional<CrossPromoGameItem> _dataRef;
    std::string downloadURL;
    bool localRequest = false;

private:
    struct Ticket;
    ph::Routine load();

    std::shared_ptr<Ticket> ticket_;        // the running load's slot for its result
    std::shared_ptr<ph::FetchJob> job_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // posted actions check it
};

class UIIconCrossPromo : public UIPromoPicture {
public:
    ph::Image* imgIcon = nullptr;
    ph::Image* imgCheckMark = nullptr;
    std::string defaultImg;  // picture name

    // Where the open flow hands over to the grown-ups gate (the cross-promo
    // canvas installs it); none: the flow logs and stops.
    static inline std::function<void(UIIconCrossPromo&)> openGate;

    UIIconCrossPromo() { type = Type::Icon; }

    void Show(const CrossPromoGameItem& cm);
    void Reset();
    void OpenStoreLink();
    // The store page of `game`: its store address (marked as coming from the
    // game when it is a tracking link), else its app id's page.
    static void OpenStoreLinkOf(const GamesID& game);
    bool CheckPackageAppIsPresent(const std::string& package);
    // The first installed package whose name contains `package`; none for an
    // empty one. Throws AndroidError when the packages cannot be listed.
    static std::optional<std::string> FindInstalledPackage(const std::string& package);
    void StartPackage();
    // After a right answer of the gate: launches the game found installed
    // when the icon was tapped, else opens its store page.
    void GatePassed();
    void WasUpdated() {}

    bool CanBeUsed() const { return _canBeUsed; }
    void setCanBeUsed(bool v) { _canBeUsed = v; }
    const std::string& DevicePackageId() const { return devicePackageId; }

    void onEnable() override;

protected:
    ph::Image* pictureImage() const override { return imgIcon; }
    std::string serverURL(const CrossPromoGameItem& r) const override { return r.crossMarketingData.serverIconURL; }
    std::string localPath(const CrossPromoGameItem& r) const override { return r.crossMarketingData.localIconURL; }

private:
    void clicked();

    bool mIsAppLeft = false;  // not used
    std::string devicePackageId;
    bool _canBeUsed = false;
    bool subscribed_ = false;
    bool launchAfterGate_ = false;
};

class UIBannerCrossPromo : public UIPromoPicture {
public:
    ph::Image* imgBanner = nullptr;

    void Show(const CrossPromoGameItem& cm);
    void Reset();

protected:
    ph::Image* pictureImage() const override { return imgBanner; }
    std::string serverURL(const CrossPromoGameItem& r) const override;
    std::string localPath(const CrossPromoGameItem& r) const override;
    bool cachesPicture() const override { return type == Type::BigBanner || type == Type::SmallBanner; }

private:
    ph::Color defaultColor{};  // not used
};

}  // namespace Zephlo
