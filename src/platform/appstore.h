// The native app-store page: shows the store page of an app id inside the
// game. The desktop has no store; it writes "### APPSTORE: show page " + the
// app id to the log.
#pragma once

#include <memory>
#include <string>

namespace ph {

class AppStorePage {
public:
    virtual ~AppStorePage() = default;
    virtual void showStorePage(const std::string& appId) = 0;

    static AppStorePage& get();
    static void install(std::unique_ptr<AppStorePage> page);
};

class DesktopAppStorePage : public AppStorePage {
public:
    void showStorePage(const std::string& appId) override;
};

}  // namespace ph
