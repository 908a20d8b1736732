/*
 * Turns taps into clicks, and promo records into pictures on icons and banners. A Show call
 * compares the record with the one saved under the widget's id, picks the cached file or the
 * server address, and posts a request; the load routine then fetches the picture, waits for the
 * result to come back through EventProcessor, and puts it on the widget's image. An icon's click
 * only opens the gate through openGate; GatePassed later launches the installed game or opens its
 * store page. The widget holds one load and one adopted picture at a time, so a new request stops
 * the old load first, and an old picture is dropped only after its successor is adopted.
 */
#include "crosspromo/widgets.h"

#include <atomic>

#include "crosspromo/event_processor.h"
#include "engine/anim/tween.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/io/files.h"
#include "engine/render/pictures.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "platform/android.h"
#include "platform/appstore.h"
#include "platform/browser.h"
#include "platform/build_settings.h"
#include "platform/network.h"

namespace Zephlo {

namespace {
void logLine(const std::string& text) { ph::Log::line("### CROSSPROMO: " + text); }

// Pictures made by loads get names of their own, counted over the run.
unsigned g_picturesMade = 0;

}  // namespace

// ---------------------------------------------------------------- UIClickable

void UIClickable::OnPointerDown() { pressed_ = true; }

// A release counts as a click only if the press began on this widget and the topmost hit under the
// pointer is the widget itself or one of its children. The pressed mark is cleared first, so a
// release elsewhere cannot leave it set for a later one.
void UIClickable::OnPointerUp() {
    bool wasPressed = std::exchange(pressed_, false);
    if (!wasPressed) return;
    ph::EventSystem* events = ph::EventSystem::current();
    if (!events) return;
    auto hits = events->raycastAll(ph::Input::pointerPosition());
    if (!hits.empty() && hits.front()->transform().isChildOf(&transform())) OnPointerClick();
}

void UIClickable::OnPointerClick() {
    ph::Vec3 current = transform().localScale();
    transform().setLocalScale({scale, scale, 1});
    // The widget jumps to the pressed scale and eases back to the scale it had in 0.2 seconds,
    // even while game time is slowed or stopped.
    ph::Tween::scaleTo(gameObject(), current, 0.2f).ignoreTimeScale();
    if (!OnClick.empty()) OnClick.invoke();
    if (!OnClickWithType.empty()) OnClickWithType.invoke(type);
    if (!OnClickThis.empty()) OnClickThis.invoke(this);
}

// ---------------------------------------------------------------- UILoading

bool UILoading::Active() const { return gameObject().activeSelf(); }

// The object must be active before the routine starts, because Animate ends as soon as it finds
// the object inactive in the hierarchy.
void UILoading::Show() {
    gameObject().setActive(true);
    startRoutine("Animate", Animate());
}

void UILoading::Hide() {
    stopAllRoutines();
    // The angle goes back to 0 so that the next Show does not start from wherever the spin
    // stopped.
    transform().setLocalRotation(0);
    gameObject().setActive(false);
}

ph::Routine UILoading::Animate() {
    while (gameObject().activeInHierarchy()) {
        // Scaling the step by the frame time keeps the turning speed the same at different frame
        // rates.
        transform().setLocalRotation(transform().localRotation() + kDegreesPerSecond * ph::Time::deltaTime);
        co_await ph::nextFrame();
    }
}

// ---------------------------------------------------------------- icons and banners

struct UIPromoPicture::Ticket {
    bool arrived = false;  // main thread only: set by the action the fetch posted
    std::atomic<bool> lost{false};  // the result could not be posted
    // Valid only once arrived is true; the posted action fills it just before setting that flag.
    ph::FetchedPicture result;
};

// A fetch may still be running here. Its callback holds only a weak reference to the ticket and
// none to the widget, so a late result does not touch the destroyed object.
UIPromoPicture::~UIPromoPicture() {
    if (job_) job_->cancel();
    if (!requestedSprite.empty()) ph::Pictures::drop(requestedSprite);
}

// Creates an empty record on first use, so callers need not check for a missing one.
CrossPromoGameItem& UIPromoPicture::DataRef() {
    if (!_dataRef) _dataRef.emplace();
    return *_dataRef;
}

bool UIPromoPicture::Visibility() const {
    ph::Image* img = pictureImage();
    return img && img->enabled();
}

void UIPromoPicture::setVisibility(bool visible) {
    for (ph::Image* img : gameObject().getComponentsInChildren<ph::Image>(true)) img->setEnabled(visible);
}

// Decides where the picture comes from and returns whether a request should follow. The saved
// record is current only if both update stamps and the game id match: if the slot held game 7 and
// is now given game 8 with equal stamps, the ids differ and the server address is used.
bool UIPromoPicture::showRecord(const CrossPromoGameItem& cm) {
    downloadURL.clear();
    setActive(true);
    // The id becomes part of file names, so it is checked before the cache is touched. A refused
    // widget stays active, but with an empty address.
    if (!Cache::isSafeId(uniqueID)) {
        logLine("refused widget id \"" + uniqueID + "\": it could name a file outside the data directory");
        return false;
    }
    CrossPromoGameItem& mine = DataRef();
    bool current = false;
    if (mine.ExistSaveData(uniqueID)) {
        try {
            mine.LoadData(uniqueID);
            current = mine.crossMarketingData.updatedAt == cm.crossMarketingData.updatedAt &&
                      mine.gamesIDData.updatedAt == cm.gamesIDData.updatedAt &&
                      mine.crossMarketingData.gameID == cm.crossMarketingData.gameID;
        } catch (const CacheError& e) {
            // An unreadable record leaves current false, so it is handled below like an outdated
            // one.
            logLine(std::string(e.what()) + "; it is written again");
        }
    }
    if (current) {
        localRequest = true;
        downloadURL = cachedPictureAddress(mine);
    } else {
        localRequest = false;
        downloadURL = serverURL(cm);
        mine.SetData(cm, uniqueID);
        try {
            mine.SaveData(uniqueID);
        } catch (const CacheError& e) {
            // A failed save is only logged; the picture is still requested from the server address
            // chosen above.
            logLine(e.what());
        }
    }
    return true;
}

// The path comes from a saved record, so it is accepted only if it equals the one path this
// widget's id leads to. An absent path and a foreign one both give an empty address.
std::string UIPromoPicture::cachedPictureAddress(const CrossPromoGameItem& record) const {
    std::string path = localPath(record);
    if (path.empty()) return {};
    if (path != Cache::picturePath(uniqueID)) {
        logLine("the record of \"" + uniqueID + "\" names a picture outside its cache; it is not used");
        return {};
    }
    return "file://" + path;
}

// The action may run after the widget is gone, so it tests the weak token before it touches the
// widget through its pointer. If two Shows queue two requests, the second one restarts the load,
// which reads the address left by the latest Show.
void UIPromoPicture::queueRequest() {
    std::weak_ptr<bool> alive = alive_;
    EventProcessor::Post([this, alive] {
        if (!alive.expired() && ph::alive(this)) Request();
    });
}

void UIPromoPicture::Request() {
    stopLoad();
    startRoutine("load", load());
}

// Safe to call with no load running. The stopped routine never reaches its own hideLoader, so the
// loader is hidden here; once the ticket's last owner is gone, a late result finds the weak slot
// expired and is discarded.
void UIPromoPicture::stopLoad() {
    stopRoutine("load");
    if (job_) job_->cancel();
    job_.reset();
    ticket_.reset();
    if (loader && loader->Active()) loader->Hide();
}

// Gives up the picture named by requestedSprite; an empty name means that none is held. It must
// run before requestedSprite takes a new name, or the old picture could no longer be found to
// drop.
void UIPromoPicture::dropSprite() {
    if (requestedSprite.empty()) return;
    ph::Pictures::drop(requestedSprite);
    requestedSprite.clear();
}

ph::Routine UIPromoPicture::load() {
    if (loader) {
        if (showLoader)
            loader->Show();
        else
            loader->Hide();
    }
    auto hideLoader = [this] {
        if (loader) loader->Hide();
    };
    if (!Cache::isSafeId(uniqueID)) {
        logLine("refused widget id \"" + uniqueID + "\": nothing is loaded");
        hideLoader();
        co_return;
    }
    const std::string picturePath = Cache::picturePath(uniqueID);
    // The record can be current while its picture file is missing, for example after a save whose
    // download never finished. Online, the server address replaces the cached one; offline, the
    // cached one stays.
    if (localRequest && !ph::Files::exists(picturePath) && ph::Network::isReachable())
        downloadURL = serverURL(DataRef());
    if (downloadURL.empty()) {
        hideLoader();
        co_return;
    }

    auto ticket = std::make_shared<Ticket>();
    ticket_ = ticket;
    std::weak_ptr<Ticket> slot = ticket;
    // The callback does not write the result itself: it posts an action that fills the ticket on
    // the main thread, and it captures the ticket weakly so that a stopped load is not kept
    // waiting for.
    job_ = ph::Network::fetchPicture(downloadURL, [slot](ph::FetchedPicture&& fetched) {
        auto result = std::make_shared<ph::FetchedPicture>(std::move(fetched));
        bool posted = EventProcessor::Post([slot, result] {
            if (auto t = slot.lock()) {
                t->result = std::move(*result);
                t->arrived = true;
            }
        });
        // Without this flag a result that could not be posted would leave the routine waiting
        // forever.
        if (!posted)
            if (auto t = slot.lock()) t->lost = true;
    });
    // Scripted runs wait for the fetch on the next frame, so the picture
    // always arrives on the same frame.
    if (ph::Network::waitsForFetches()) {
        co_await ph::nextFrame();
        job_->wait();
    }
    while (!ticket->arrived && !ticket->lost) co_await ph::nextFrame();
    // The local ticket still owns the result; only the widget's handles to the finished load are
    // released.
    ticket_.reset();
    job_.reset();

    ph::FetchedPicture& got = ticket->result;
    if (ticket->arrived && got.ok && got.picture) {
        // For game 12, id "icon3" and the fourth picture of the run, the name is
        // "crosspromo/12icon3#4". The counter keeps a reloaded picture's name distinct from the
        // one still on show.
        std::string name = "crosspromo/" + std::to_string(DataRef().crossMarketingData.gameID) + uniqueID + "#" +
                           std::to_string(++g_picturesMade);
        if (ph::Pictures::adopt(name, got.picture->release())) {
            // The picture shown before is shown nowhere else: it goes.
            dropSprite();
            requestedSprite = name;
            if (ph::Image* img = pictureImage()) {
                img->sprite = name;
                // Full opacity is set again because a banner's Reset leaves its image at alpha 0.
                img->color = {1, 1, 1, 1};
            }
            // The fetched bytes go to the path that cachedPictureAddress accepts, so a later Show
            // with an unchanged record can use the file.
            if (cachesPicture() && !ph::Files::write(picturePath, got.png))
                logLine("the picture of \"" + uniqueID + "\" could not be cached");
            setVisibility(true);
        }
    } else if (ticket->arrived && !got.ok) {
        logLine("no picture for \"" + uniqueID + "\": " + got.error);
    }
    hideLoader();
}

// ---------------------------------------------------------------- UIIconCrossPromo

void UIIconCrossPromo::onEnable() {
    // onEnable can run many times in a widget's life; without this guard each run would add
    // another handler, and one tap would call clicked several times.
    if (subscribed_) return;
    subscribed_ = true;
    OnClick.add([this] { clicked(); });
}

void UIIconCrossPromo::Show(const CrossPromoGameItem& cm) {
    // The check mark follows the record passed in, not the saved one, so a changed install state
    // shows even when the picture comes from the cache.
    if (imgCheckMark) imgCheckMark->gameObject().setActive(cm.gamesIDData.isInstalled);
    if (showRecord(cm)) queueRequest();
}

void UIIconCrossPromo::Reset() {
    // The image is switched to the default picture before the loaded one is dropped, so it does
    // not go on naming a sprite that is gone.
    if (imgIcon) imgIcon->sprite = defaultImg;
    stopLoad();
    dropSprite();
}

// Matches by containment and returns the device's full name: "com.example.run" is found in
// "com.example.run.free", and the longer name is the result. The first match in the listing wins.
std::optional<std::string> UIIconCrossPromo::FindInstalledPackage(const std::string& package) {
    // An empty id would be found in every package name and launch some other app.
    if (package.empty()) return std::nullopt;
    for (const std::string& name : ph::AndroidBridge::get().installedPackages())
        if (name.find(package) != std::string::npos) return name;
    return std::nullopt;
}

bool UIIconCrossPromo::CheckPackageAppIsPresent(const std::string& package) {
    std::optional<std::string> found = FindInstalledPackage(package);
    // StartPackage launches by this stored name, so a check that finds the game must come before
    // it. A miss leaves the earlier name in place.
    if (found) devicePackageId = *found;
    return found.has_value();
}

void UIIconCrossPromo::StartPackage() {
    ph::AndroidBridge& android = ph::AndroidBridge::get();
    std::optional<ph::LaunchIntent> intent = android.launchIntentForPackage(devicePackageId);
    if (!intent) throw ph::AndroidError("no launch intent for " + devicePackageId);
    android.startActivity(*intent);
}

void UIIconCrossPromo::clicked() {
    // Launching another game leaves this one as a store page does: both wait
    // for a passed grown-ups gate.
    try {
        launchAfterGate_ = CheckPackageAppIsPresent(DataRef().gamesIDData.bundleID);
    } catch (const ph::AndroidError& e) {
        logLine(std::string("the installed games could not be listed: ") + e.what());
        return;
    }
    // An installed game can be launched offline, but a store page needs the network, so without it
    // the gate is not opened.
    if (!launchAfterGate_ && !ph::Network::isReachable()) return;
    if (openGate)
        openGate(*this);
    else
        logLine("no grown-ups gate to open for \"" + uniqueID + "\"");
}

// The launch choice made at the click is used up here: the exchange clears it, so another call
// without a new click opens the store page instead.
void UIIconCrossPromo::GatePassed() {
    if (!std::exchange(launchAfterGate_, false)) {
        OpenStoreLink();
        return;
    }
    try {
        StartPackage();
    } catch (const ph::AndroidError& e) {
        logLine(std::string("the installed game could not be started: ") + e.what());
    }
}

void UIIconCrossPromo::OpenStoreLink() { OpenStoreLinkOf(DataRef().gamesIDData); }

// With no store address the platform's store page is opened by app id; otherwise the address goes
// to the browser. If it contains the attribution marker, parameters are added first: bundle id
// "com.example.run" gives "?pid=com.example.run&c=icon&af_sub1=".
void UIIconCrossPromo::OpenStoreLinkOf(const GamesID& game) {
    ph::Log::line("storeURL: " + game.storeURL);
    if (game.storeURL.empty()) {
        ph::Log::line("appID: " + game.appID);
        ph::AppStorePage::get().showStorePage(game.appID);
        return;
    }
    std::string address = game.storeURL;
    const std::string& marker = ph::BuildSettings::get().attributionLinkHostMarker;
    // An empty marker is in every address: it marks none.
    if (!marker.empty() && address.find(marker) != std::string::npos)
        address += "?pid=" + ph::Network::percentEncoded(game.bundleID) + "&c=icon" + "&af_sub1=";
    ph::Browser::get().openURL(address);
}

// ---------------------------------------------------------------- UIBannerCrossPromo

std::string UIBannerCrossPromo::serverURL(const CrossPromoGameItem& r) const {
    // Types other than the two banner sizes get an empty address, and load ends on that without
    // fetching.
    if (type == Type::BigBanner) return r.crossMarketingData.serverBigBannerURL;
    if (type == Type::SmallBanner) return r.crossMarketingData.serverSmallBannerURL;
    return {};
}

std::string UIBannerCrossPromo::localPath(const CrossPromoGameItem& r) const {
    if (type == Type::BigBanner) return r.crossMarketingData.localBigBannerURL;
    if (type == Type::SmallBanner) return r.crossMarketingData.localSmallBannerURL;
    return {};
}

void UIBannerCrossPromo::Show(const CrossPromoGameItem& cm) {
    if (showRecord(cm)) queueRequest();
}

void UIBannerCrossPromo::Reset() {
    if (imgBanner) {
        imgBanner->sprite.clear();
        // Alpha 0 keeps the image invisible while it has no sprite; a finished load makes it
        // opaque again.
        imgBanner->color = {1, 1, 1, 0};
    }
    stopLoad();
    dropSprite();
}

// ---------------------------------------------------------------- descriptions

namespace {
template <class T>
void describeClickable(ph::TypeBuilder<T>& t) {
    t.field("uniqueID", &T::uniqueID);
    // Show and Hide are taken from UIObject by name, because the picture widgets declare a Show of
    // their own that needs a record.
    t.method("Show", &UIObject::Show);
    t.method("Hide", &UIObject::Hide);
    // "type" names the component in scene files, so the kind goes by another name there.
    t.field("clickType", &T::type);
    t.field("scale", &T::scale);
    t.method("OnPointerDown", &T::OnPointerDown);
    t.method("OnPointerUp", &T::OnPointerUp);
    t.method("OnPointerClick", &T::OnPointerClick);
}
template <class T>
void describePicture(ph::TypeBuilder<T>& t) {
    describeClickable(t);
    t.field("loader", &T::loader);
    t.field("showLoader", &T::showLoader);
    // The load's state is exposed for reading only, since showRecord and load must keep these
    // values in step with each other.
    t.readOnly("downloadURL", [](const T& w) { return ph::json(w.DownloadURL()); });
    t.readOnly("localRequest", [](const T& w) { return ph::json(w.LocalRequest()); });
    t.readOnly("requestedSprite", [](const T& w) { return ph::json(w.RequestedSprite()); });
    t.method("Request", &T::Request);
    t.method("Reset", &T::Reset);
}
}  // namespace

PH_COMPONENT(UIClickable) { describeClickable(t); }

PH_COMPONENT(UITextButton) {
    describeClickable(t);
    t.field("txt", &UITextButton::txt);
    t.field("isCorrect", &UITextButton::isCorrect);
}

PH_COMPONENT(UILoading) {
    t.method("Show", &UILoading::Show);
    t.method("Hide", &UILoading::Hide);
}

PH_COMPONENT(UICrossPromoBanner) {}

PH_COMPONENT(UIIconCrossPromo) {
    describePicture(t);
    t.field("imgIcon", &UIIconCrossPromo::imgIcon);
    t.field("imgCheckMark", &UIIconCrossPromo::imgCheckMark);
    t.field("defaultImg", &UIIconCrossPromo::defaultImg);
    t.readOnly("devicePackageId", [](const UIIconCrossPromo& w) { return ph::json(w.DevicePackageId()); });
    t.method("OpenStoreLink", &UIIconCrossPromo::OpenStoreLink);
    t.method("WasUpdated", &UIIconCrossPromo::WasUpdated);
}

PH_COMPONENT(UIBannerCrossPromo) {
    describePicture(t);
    t.field("imgBanner", &UIBannerCrossPromo::imgBanner);
}

}  // namespace Zephlo
