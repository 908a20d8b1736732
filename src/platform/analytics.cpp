#include "platform/analytics.h"

namespace ph {

namespace {
std::unique_ptr<Analytics>& slot() {
    static std::unique_ptr<Analytics> s = std::make_unique<DesktopAnalytics>();
    return s;
}
}  // namespace

Analytics& Analytics::get() { return *slot(); }

void Analytics::install(std::unique_ptr<Analytics> analytics) {
    slot() = analytics ? std::move(analytics) : std::make_unique<DesktopAnalytics>();
}

}  // namespace ph
