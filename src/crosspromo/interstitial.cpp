/*
 * Takes the player from an in-game link, through the grown-ups gate, to a promoted game or its
 * store page, either directly or by way of a downloaded full-screen picture. A link calls AskGate,
 * which shows the gate and records the link in static pointers on the gate pass; the pass calls
 * OpenGame once the gate has closed on an answer. The interstitial controller runs one download at
 * a time, shows the result, and sends its button or a failed download back through the same
 * AskGate. Links, the gate and the controller hold raw pointers to each other, so these are tested
 * with ph::alive before use and cleared in destructors. The routines and tween callbacks are
 * addressed by text names, which have to match where they are started, stopped and registered.
 */
#include "crosspromo/interstitial.h"

#include "crosspromo/parse_manager.h"
#include "crosspromo/widgets.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/pictures.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "platform/android.h"
#include "platform/network.h"
#include "scenes/gates.h"
#include "services/general.h"

using ph::Log;

namespace {
// Pictures of the interstitial get names of their own, counted over the run.
unsigned g_picturesMade = 0;

void logLine(const std::string& text) { Log::line("### CROSSPROMO: " + text); }

// Scale `obj` up from (0.4, 0.5) to full size with a spring, whatever the
// game's time scale.
void springOpen(ph::GameObject& obj) {
    // The start scale has to be set before the tween begins, as only the end scale is given to it.
    // Repeated calls therefore start from the same small size, whatever scale the object was left
    // at.
    obj.transform().setLocalScale({0.4f, 0.5f, 1});
    ph::Tween::scaleTo(obj, {1, 1, 1}, InterstitialController::kTweenSeconds)
        .ease(ph::Ease::OutElastic)
        .ignoreTimeScale();
}

// Null stands both for a gate that was never made and for one already destroyed, so callers need
// only one test.
ParentalControlStore* tableGate() {
    return ph::alive(ParentalControlStore::instance) ? ParentalControlStore::instance : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- OpenCrossMarketing

OpenCrossMarketing::~OpenCrossMarketing() {
    // The pass keeps raw static pointers that can outlive a link, for example when its scene is
    // unloaded while the gate is open. Only pointers to this link are cleared; another link's
    // request stays.
    if (CrossMarketingGatePass::waiting == this) CrossMarketingGatePass::waiting = nullptr;
    if (CrossMarketingGatePass::justClosed == this) CrossMarketingGatePass::justClosed = nullptr;
}

// A button without children has no mark and reads as not installed; the setter does nothing for
// it.
bool OpenCrossMarketing::ItWasInstalled() const {
    ph::Transform* mark = transform().childCount() > 0 ? transform().child(0) : nullptr;
    return mark && mark->gameObject().activeSelf();
}

void OpenCrossMarketing::setItWasInstalled(bool installed) {
    if (transform().childCount() > 0) transform().child(0)->gameObject().setActive(installed);
}

// A game set on the link itself wins over the manager's choice. The result is a copy worked out on
// each call, so two calls can differ if the manager's list changes in between.
std::optional<Zephlo::CrossPromoGameItem> OpenCrossMarketing::promotedGame() const {
    if (game) return game;
    if (Zephlo::ParseManager* manager = Zephlo::ParseManager::instance()) {
        // Before the manager was asked for its list, the cache has it.
        if (manager->games().empty()) manager->LoadLocalData();
        return manager->PromoGame();
    }
    return std::nullopt;
}

bool OpenCrossMarketing::checkPackageAppIsPresent(const std::string& package) {
    // The package found is kept, not the one asked for, because StartPackage launches
    // devicePackageId. When nothing is found the earlier value stays, so StartPackage should
    // follow only a true result.
    std::optional<std::string> found = Zephlo::UIIconCrossPromo::FindInstalledPackage(package);
    if (found) devicePackageId = *found;
    return found.has_value();
}

void OpenCrossMarketing::StartPackage() {
    ph::AndroidBridge& android = ph::AndroidBridge::get();
    std::optional<ph::LaunchIntent> intent = android.launchIntentForPackage(devicePackageId);
    if (!intent) throw ph::AndroidError("no launch intent for " + devicePackageId);
    android.startActivity(*intent);
}

void OpenCrossMarketing::OnPointerClick() {
    if (!AskGate()) logLine("no grown-ups gate to open for " + gameObject().name);
}

bool OpenCrossMarketing::AskGate() {
    ParentalControlStore* gate = tableGate();
    if (!gate) return false;
    // The pass must be on the gate before the gate is shown, so that it can follow this showing
    // from the start. It is added once and reused afterwards.
    if (!gate->getComponent<CrossMarketingGatePass>()) gate->gameObject().addComponent<CrossMarketingGatePass>();
    Log::line("SHOW parental control");
    ParentalControlStore::ShowParentalControl("InGame CrossMarketing");
    // Set after the gate is shown: showing it runs the pass's onEnable, which clears both pointers
    // and would forget this link if it were stored earlier.
    CrossMarketingGatePass::waiting = this;
    return true;
}

void OpenCrossMarketing::OpenGame() {
    std::optional<Zephlo::CrossPromoGameItem> promoted = promotedGame();
    if (!promoted) {
        logLine("no game to open for " + gameObject().name);
        return;
    }
    // A launch that throws is logged and ends here; the store page is opened only when the package
    // is not found, not when an installed game fails to start.
    try {
        if (checkPackageAppIsPresent(promoted->gamesIDData.bundleID)) {
            setItWasInstalled(true);
            StartPackage();
            return;
        }
    } catch (const ph::AndroidError& e) {
        logLine(std::string("the installed game could not be started: ") + e.what());
        return;
    }
    OpenStoreLink();
}

void OpenCrossMarketing::OpenStoreLink() {
    if (std::optional<Zephlo::CrossPromoGameItem> promoted = promotedGame())
        Zephlo::UIIconCrossPromo::OpenStoreLinkOf(promoted->gamesIDData);
}

// Both pausing and resuming set the flag, and only the OpenFacebook routine clears it. A pause
// also stops a routine that is still waiting, and resuming does not restart it.
void OpenCrossMarketing::OnApplicationPause(bool paused) {
    mIsAppLeft = true;
    if (paused) stopRoutine("OpenFacebook");
}

void OpenCrossMarketing::StartOpenFacebook() { startRoutine("OpenFacebook", OpenFacebook()); }

ph::Routine OpenCrossMarketing::OpenFacebook() {
    co_await ph::waitSeconds(1);
    // The flag is used up here: this run ends without showing anything, and the next one can go on
    // unless the flag is set again.
    if (mIsAppLeft) {
        mIsAppLeft = false;
        co_return;
    }
    if (!ph::Network::isReachable()) co_return;
    // A low-end device goes straight to the gate, without a picture being downloaded.
    if (General::IsLowEndDevice()) {
        AskGate();
        co_return;
    }
    if (ph::alive(InterstitialController::Instance)) InterstitialController::Instance->ShowInterstitial(this);
}

// ---------------------------------------------------------------- CrossMarketingGatePass

void CrossMarketingGatePass::onEnable() {
    // Shown again: whoever asks now is set after this.
    waiting = nullptr;
    justClosed = nullptr;
}

// Hands the link over because the gate closes before answered() runs. With link A, waiting is A
// while the gate shows; a right answer closes it, making justClosed A and waiting null, and
// answered() then takes A. After a wrong answer the gate is still active, so answered() returns
// early and waiting stays A for another try.
void CrossMarketingGatePass::onDisable() {
    justClosed = waiting;
    waiting = nullptr;
}

void CrossMarketingGatePass::answered() {
    // The gate heard the answer first: closed now means it was right.
    if (gameObject().activeSelf()) return;
    // Taking the pointer and clearing it in one step lets one pass of the gate open the game only
    // once, even if another button message follows.
    OpenCrossMarketing* link = std::exchange(justClosed, nullptr);
    if (ph::alive(link)) link->OpenGame();
}

// ---------------------------------------------------------------- InterstitialController

void InterstitialController::onCreate() {
    // A scene visited again brings a second controller; the kept one serves on.
    if (ph::alive(Instance) && Instance != this) {
        givesWay_ = true;
        return;
    }
    Instance = this;
}

InterstitialController::~InterstitialController() {
    // The fetch may still be running when the controller goes, so it is cancelled first. Instance
    // is cleared only by its owner, so destroying a surplus controller leaves the kept one
    // registered.
    if (job_) job_->cancel();
    if (!interstitialImage.empty()) ph::Pictures::drop(interstitialImage);
    if (Instance == this) Instance = nullptr;
}

void InterstitialController::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    ph::Transform* parent = transform().parent();
    // The parent is kept or destroyed as a whole when there is one, so whatever else lies under it
    // shares the controller's fate. This is decided on the first enable only.
    ph::GameObject* holder = parent ? &parent->gameObject() : &gameObject();
    if (givesWay_)
        world().destroy(holder);
    else
        ph::SceneManager::dontDestroyOnLoad(holder);
}

void InterstitialController::onUpdate() {
    if (!downloading || !ph::alive(LoadingImage)) return;
    ph::Transform& t = LoadingImage->transform();
    // The turn is scaled by frame time, so speed does not depend on frame rate: at 0.02 s a frame,
    // 100 degrees per second gives 2 degrees a frame.
    t.setLocalRotation(t.localRotation() + kLoadingDegreesPerSecond * ph::Time::deltaTime);
}

OpenCrossMarketing* InterstitialController::Current() const {
    return ph::alive(currentCrossMarketing) ? currentCrossMarketing : nullptr;
}

// A null link or one without a game still starts a download, with an empty URL.
void InterstitialController::ShowInterstitial(OpenCrossMarketing* current) {
    currentCrossMarketing = current;
    std::optional<Zephlo::CrossPromoGameItem> promoted = current ? current->promotedGame() : std::nullopt;
    DownloadInterstitial(promoted ? promoted->crossMarketingData.serverBigBannerURL : std::string());
}

void InterstitialController::DownloadInterstitial(std::string url) {
    // The old routine is stopped before its job is cancelled, so it cannot wake, take the
    // cancelled fetch for a failure and open the gate through OnError.
    stopRoutine("DownloadInterstitial");
    if (job_) job_->cancel();
    job_.reset();
    startRoutine("DownloadInterstitial", download(std::move(url)));
}

ph::Routine InterstitialController::download(std::string url) {
    downloading = true;
    if (ph::alive(LoadingImage)) LoadingImage->setActive(true);
    // The worker fills the slot; the frame loop looks once a frame.
    auto slot = std::make_shared<ph::FetchedPicture>();
    std::shared_ptr<ph::FetchJob> job =
        ph::Network::fetchPicture(url, [slot](ph::FetchedPicture&& got) { *slot = std::move(got); });
    job_ = job;
    if (ph::Network::waitsForFetches()) {
        // Scripted runs are exact: the picture always arrives on the next frame.
        co_await ph::nextFrame();
        job->wait();
    }
    while (!job->done()) co_await ph::nextFrame();
    job_.reset();

    bool shown = false;
    if (slot->ok && slot->picture) {
        // Each picture gets a new number, starting at 1, so it can be registered while the
        // previous one still exists under its own name.
        std::string name = "crosspromo/interstitial#" + std::to_string(++g_picturesMade);
        if (ph::Pictures::adopt(name, slot->picture->release())) {
            // Has to come before the new name is stored, since it drops whatever interstitialImage
            // names, and before isVisible_ is set, since it clears that flag.
            ReleaseMemory();
            interstitialImage = name;
            LastImageName = name;
            isVisible_ = true;
            if (ph::alive(Interstitial)) {
                if (auto* image = Interstitial->getComponent<ph::Image>()) image->sprite = name;
                Interstitial->setActive(true);
                resetScaleInterstitial();
                springOpen(*Interstitial);
            }
            if (ph::alive(Fade)) Fade->setActive(true);
            Log::line("SHOW interstitial");
            shown = true;
        }
    } else {
        logLine("the interstitial picture did not arrive: " + slot->error);
    }
    // Reached both when no picture arrived and when the picture could not be adopted; only the
    // first case logs the fetch error.
    if (!shown) OnError();
    downloading = false;
    if (ph::alive(LoadingImage)) LoadingImage->setActive(false);
}

void InterstitialController::InstallClicked() {
    OpenCrossMarketing* link = Current();
    CloseInterstitial();
    // Closing only starts a tween, so the gate opens while the interstitial is still shrinking.
    if (!link || !link->AskGate()) return;
    if (ParentalControlStore* gate = tableGate()) {
        resetScaleParentalControl();
        springOpen(gate->gameObject());
    }
}

void InterstitialController::CloseInterstitial() {
    if (!ph::alive(Interstitial) || !Interstitial->activeSelf()) return;
    // The object stays active and isVisible_ stays true until the tween ends. The handler is given
    // by name and matches the method registered for this component below.
    ph::Tween::scaleTo(*Interstitial, {-0.05f, 0.05f, 1}, kTweenSeconds)
        .ease(ph::Ease::InBack)
        .ignoreTimeScale()
        .onComplete(&gameObject(), "resetScaleInterstitialDone");
}

void InterstitialController::resetScaleInterstitial() {
    if (ph::alive(Interstitial)) Interstitial->transform().setLocalScale({1, 1, 1});
}

void InterstitialController::resetScaleParentalControl() {
    if (ParentalControlStore* gate = tableGate()) gate->transform().setLocalScale({1, 1, 1});
}

void InterstitialController::resetScaleInterstitialDone() {
    ReleaseMemory();
    if (ph::alive(Interstitial)) {
        // This scale is left on the hidden object only; the next showing resets it to full size
        // before the spring starts.
        Interstitial->transform().setLocalScale({0.75f, 0.75f, 1});
        Interstitial->setActive(false);
    }
    if (ph::alive(Fade)) Fade->setActive(false);
    Log::line("HIDE interstitial");
}

void InterstitialController::ReleaseMemory() {
    // The image lets go of the picture's name before the picture is dropped, so it is not left
    // naming one that is gone. With no picture held, the drop is skipped, so calling this again is
    // harmless to the stored name.
    if (ph::alive(Interstitial))
        if (auto* image = Interstitial->getComponent<ph::Image>()) image->sprite.clear();
    if (!interstitialImage.empty()) ph::Pictures::drop(interstitialImage);
    interstitialImage.clear();
    ph::Pictures::unloadUnused(world());
    isVisible_ = false;
}

// The gate takes the place of the missing picture, so the player can still reach the game.
// LastImageName is cleared here but not by ReleaseMemory, so after a normal close it still names
// the last picture shown.
void InterstitialController::OnError() {
    Log::line("HIDE interstitial");
    isVisible_ = false;
    Log::line("Error downloading Interstitial image. Opening parental control");
    OpenCrossMarketing* link = Current();
    if (!link || !link->AskGate()) logLine("no link or grown-ups gate for the interstitial");
    LastImageName.clear();
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(OpenCrossMarketing) {
    t.field("IsBanner", &OpenCrossMarketing::IsBanner);
    t.readOnly("ItWasInstalled", [](const OpenCrossMarketing& o) { return ph::json(o.ItWasInstalled()); });
    t.readOnly("devicePackageId", [](const OpenCrossMarketing& o) { return ph::json(o.DevicePackageId()); });
    t.method("OnPointerClick", &OpenCrossMarketing::OnPointerClick);
    t.method("OpenGame", &OpenCrossMarketing::OpenGame);
    t.method("OpenStoreLink", &OpenCrossMarketing::OpenStoreLink);
    t.method("launchAppAndroid", &OpenCrossMarketing::launchAppAndroid);
    t.method("OnApplicationPause", &OpenCrossMarketing::OnApplicationPause);
    t.method("StartOpenFacebook", &OpenCrossMarketing::StartOpenFacebook);
}

// The text names are what scenes, messages and tween callbacks can refer to, so renaming a method
// in C++ must leave its text here unchanged.
PH_COMPONENT(InterstitialController) {
    t.field("Interstitial", &InterstitialController::Interstitial);
    t.field("LoadingImage", &InterstitialController::LoadingImage);
    t.field("Fade", &InterstitialController::Fade);
    t.readOnly("IsVisible", [](const InterstitialController& c) { return ph::json(c.IsVisible()); });
    t.readOnly("downloading", [](const InterstitialController& c) { return ph::json(c.Downloading()); });
    t.method("DownloadInterstitial", &InterstitialController::DownloadInterstitial);
    t.method("InstallClicked", &InterstitialController::InstallClicked);
    t.method("CloseInterstitial", &InterstitialController::CloseInterstitial);
    t.method("resetScaleInterstitial", &InterstitialController::resetScaleInterstitial);
    t.method("resetScaleParentalControl", &InterstitialController::resetScaleParentalControl);
    t.method("resetScaleInterstitialDone", &InterstitialController::resetScaleInterstitialDone);
    t.method("ReleaseMemory", &InterstitialController::ReleaseMemory);
    t.method("OnError", &InterstitialController::OnError);
}

PH_COMPONENT(ParseGetCrossMarketing) {}

PH_COMPONENT(CrossMarketingGatePass) {
    // The three buttons share one handler because the pass does not judge answers; it looks only
    // at whether the gate is still open.
    t.method("ClickedButton1", &CrossMarketingGatePass::ClickedButton1);
    t.method("ClickedButton2", &CrossMarketingGatePass::ClickedButton2);
    t.method("ClickedButton3", &CrossMarketingGatePass::ClickedButton3);
    t.method("HideParentalControl", &CrossMarketingGatePass::HideParentalControl);
}
