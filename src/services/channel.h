// The publishing channel and the service buttons it shows.
//
// AutoTester holds the SDK's publishing channel (from the scene, or from the
// build settings when they name one) and hands it to the SDK; the SDK's test
// tool may change it with a message. APKManager shows the privacy policy,
// customer service, more games and clear-data buttons the channel asks for.
// Each of those leaves the game or wipes its data, so each asks a grown-up
// first through the store gate; without a gate nothing is opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "platform/sdk.h"

class APKManager : public ph::Component {
public:
    static constexpr int kPrivacy = 8, kService = 4, kMore = 2, kClean = 1;

    ph::GameObject* privacy = nullptr;
    ph::GameObject* service = nullptr;
    ph::GameObject* more = nullptr;
    ph::GameObject* clean = nullptr;

    // The buttons a channel shows, as bits of kPrivacy ... kClean; nullopt for a
    // channel whose buttons are left as they are.
    static std::optional<int> MaskFor(ph::SdkChannel channel, bool isRongYao);

    void Set(int b);
    static void Refresh();
    // The SDK calls behind the buttons, each after the grown-ups gate.
    static void Privacy();
    static void Service();
    static void More();
    static void CleanPackage();

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void chooseButtons();
};

class AutoTester : public ph::Component {
public:
    static AutoTester* Instance() { return ph::alive(instance_) ? instance_ : nullptr; }

    bool 模拟激励 = false;  // not read
    ph::SdkChannel platform = ph::SdkChannel::Google;
    bool isRongYao = false;

    // False once the build settings named a channel the game does not know:
    // the service buttons then stay as the scene made them.
    bool channelKnown() const { return channelKnown_; }

    void Init();
    void SetData(ph::SdkChannel pf, bool rongYao);
    void Refresh();
    // "Name#True": the channel's member name and the Honor flag. A bad
    // message changes nothing and answers false.
    bool Receiver(const std::string& msg);
    void ReceiveMessage(std::string msg) { Receiver(msg); }  // for messages sent by name
    static std::string MakeMsg(const std::vector<std::string>& objects);
    // The channel and flag of a message; nullopt when it is not one.
    static std::optional<std::pair<ph::SdkChannel, bool>> ParseMsg(const std::string& msg);

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    ~AutoTester() override;

private:
    static inline AutoTester* instance_ = nullptr;
    bool channelKnown_ = true;
    bool enabledOnce_ = false;
    bool spare_ = false;
};
