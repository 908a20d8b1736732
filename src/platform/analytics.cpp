#include "platform/analytics.h"
#include "platform/service_slot.h"

namespace ph {

Analytics& Analytics::get() { return ServiceSlot<Analytics, DesktopAnalytics>::get(); }

void Analytics::install(std::unique_ptr<Analytics> analytics) {
    ServiceSlot<Analytics, DesktopAnalytics>::install(std::move(analytics));
}

}  // namespace ph
