#include "platform/appstore.h"

#include "platform/log.h"

namespace ph {

namespace {
std::unique_ptr<AppStorePage>& slot() {
    static std::unique_ptr<AppStorePage> s = std::make_unique<DesktopAppStorePage>();
    return s;
}
}  // namespace

AppStorePage& AppStorePage::get() { return *slot(); }

void AppStorePage::install(std::unique_ptr<AppStorePage> page) {
    slot() = page ? std::move(page) : std::make_unique<DesktopAppStorePage>();
}

void DesktopAppStorePage::showStorePage(const std::string& appId) { Log::line("### APPSTORE: show page " + appId); }

}  // namespace ph
