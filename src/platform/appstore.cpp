/*
 * Hands out the store page through a service slot; the desktop version logs the app id unchecked,
 * so an empty id still writes a line.
 */
#include "platform/appstore.h"
#include "platform/service_slot.h"

#include "engine/core/log.h"

namespace ph {

AppStorePage& AppStorePage::get() { return ServiceSlot<AppStorePage, DesktopAppStorePage>::get(); }

void AppStorePage::install(std::unique_ptr<AppStorePage> page) {
    ServiceSlot<AppStorePage, DesktopAppStorePage>::install(std::move(page));
}

void DesktopAppStorePage::showStorePage(const std::string& appId) { Log::line("### APPSTORE: show page " + appId); }

}  // namespace ph
