// Opening an address outside the game (the device's browser or store app).
//
// The desktop opener passes only http and https addresses to the system's
// opener program ("xdg-open"), started directly with the address as its one
// argument (no shell is involved); anything else is refused and logged.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ph {

class Browser {
public:
    virtual ~Browser() = default;
    // True when the address was handed on.
    virtual bool openURL(const std::string& url) = 0;

    static Browser& get();
    static void install(std::unique_ptr<Browser> browser);

    // An http or https address (scheme in any case) with a host part and no
    // spaces or control characters.
    static bool isWebAddress(std::string_view url);
};

class DesktopBrowser : public Browser {
public:
    explicit DesktopBrowser(std::string program = "xdg-open") : program_(std::move(program)) {}
    bool openURL(const std::string& url) override;

private:
    std::string program_;
};

}  // namespace ph
