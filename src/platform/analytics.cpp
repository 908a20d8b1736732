/*
 * Reaches the analytics service through a service slot and queues the desktop's ready callback on
 * the current world.
 */
#include "platform/analytics.h"
#include "platform/service_slot.h"

#include "engine/core/world.h"

namespace ph {

Analytics& Analytics::get() { return ServiceSlot<Analytics, DesktopAnalytics>::get(); }

void Analytics::install(std::unique_ptr<Analytics> analytics) {
    ServiceSlot<Analytics, DesktopAnalytics>::install(std::move(analytics));
}

void DesktopAnalytics::start(std::function<void()> onReady) {
    // Without a world, onReady is dropped and never called.
    if (!onReady || !World::exists()) return;
    World::current().atEndOfFrame(std::move(onReady));
}

}  // namespace ph
