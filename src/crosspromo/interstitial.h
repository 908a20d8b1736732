// The scene-level side of cross-promotion: the in-game link to one promoted
// game, and the full-screen interstitial of a promoted game.
//
// OpenCrossMarketing: a tap asks the grown-ups gate; once the gate is passed
// the promoted game opens when it is installed, else its store page. The
// routine "OpenFacebook" waits a second and, while the player is still in the
// game and online, shows the gate (a low-end device) or the interstitial.
//
// InterstitialController: downloads one picture on a worker thread (the
// cross-promo fetch layer) and shows it as a full-screen button over a dark
// fade. Its button asks the gate on the way to the game; a failed download
// asks the gate at once.
//
// The gate is the table gate kept across scenes (ParentalControlStore). It
// opens nothing itself: a pass is seen after the answer button's message,
// when the gate has closed itself on a right answer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "crosspromo/game_item.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace ph {
class FetchJob;
}

class OpenCrossMarketing : public ph::Component {
public:
    bool IsBanner = false;  // not read
    // The promoted game; none: the cross-promo manager's first game that is
    // not installed, read when needed.
    std::optional<Zephlo::CrossPromoGameItem> game;

    // The installed mark: the first child of the button's object.
    bool ItWasInstalled() const;
    void setItWasInstalled(bool installed);

    // The engine's click on the button: the way out goes through the gate.
    void OnPointerClick();
    // After the gate: the game when installed, else its store page.
    void OpenGame();
    void OpenStoreLink();
    void launchAppAndroid() { OpenGame(); }
    bool checkPackageAppIsPresent(const std::string& package);
    // Launches devicePackageId; throws AndroidError when it cannot.
    void StartPackage();
    const std::string& DevicePackageId() const { return devicePackageId; }

    // The application was paused (true) or resumed (false).
    void OnApplicationPause(bool paused);
    void StartOpenFacebook();
    bool AppLeft() const { return mIsAppLeft; }

    // The game this link stands for, if any.
    std::optional<Zephlo::CrossPromoGameItem> promotedGame() const;
    // Shows the table gate for this link; false when there is none.
    bool AskGate();

    ~OpenCrossMarketing() override;

private:
    ph::Routine OpenFacebook();

    bool mIsAppLeft = false;
    bool isBannerLoaded = false;  // not read
    std::string devicePackageId;
};

class InterstitialController : public ph::Component {
public:
    static constexpr float kLoadingDegreesPerSecond = 100;
    static constexpr float kTweenSeconds = 0.5f;

    static inline InterstitialController* Instance = nullptr;
    static inline std::string LastImageName;
    ph::GameObject* Interstitial = nullptr;  // with a Button and an Image
    ph::GameObject* LoadingImage = nullptr;
    ph::GameObject* Fade = nullptr;

    bool IsVisible() const { return isVisible_; }
    bool Downloading() const { return downloading; }
    const std::string& PictureName() const { return interstitialImage; }
    OpenCrossMarketing* Current() const;

    // Remembers the link and downloads its game's interstitial picture.
    void ShowInterstitial(OpenCrossMarketing* current);
    // Starts the routine "DownloadInterstitial".
    void DownloadInterstitial(std::string url);
    void InstallClicked();
    void CloseInterstitial();
    void resetScaleInterstitial();
    void resetScaleParentalControl();
    void resetScaleInterstitialDone();
    void ReleaseMemory();
    void OnError();

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    ~InterstitialController() override;

private:
    ph::Routine download(std::string url);

    OpenCrossMarketing* currentCrossMarketing = nullptr;
    bool downloaded = false;  // not read
    std::string interstitialImage;  // the picture made from the download; ours
    bool downloading = false;
    bool isVisible_ = false;
    bool enabledOnce_ = false;
    bool givesWay_ = false;
    std::shared_ptr<ph::FetchJob> job_;
};

class ParseGetCrossMarketing : public ph::Component {};

// Put on the gate's object by the link that asked it. It hears the answer
// buttons' messages after the gate: a gate that closed itself on the answer
// was passed, and the link that asked opens its game. Any other showing or
// closing of the gate forgets the link.
class CrossMarketingGatePass : public ph::Component {
public:
    static inline OpenCrossMarketing* waiting = nullptr;     // asked the gate showing now
    static inline OpenCrossMarketing* justClosed = nullptr;  // asked the gate that just closed

    void ClickedButton1() { answered(); }
    void ClickedButton2() { answered(); }
    void ClickedButton3() { answered(); }
    void HideParentalControl() { justClosed = nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    void answered();
};
