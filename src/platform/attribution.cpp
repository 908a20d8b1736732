/*
 * Keeps the key, app id and user id it is given, and delivers conversion data by message to an
 * object found by name. init and setAppId write the same field, so the later call wins. No call
 * order is enforced: conversion data can be requested before the key or app id is set.
 */
#include "platform/attribution.h"
#include "platform/service_slot.h"

#include "engine/io/files.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ph {

Attribution& Attribution::get() { return ServiceSlot<Attribution, DesktopAttribution>::get(); }

void Attribution::install(std::unique_ptr<Attribution> attribution) {
    ServiceSlot<Attribution, DesktopAttribution>::install(std::move(attribution));
}

void DesktopAttribution::setDeveloperKey(const std::string& key) {
    developerKey_ = key;
    // Logs only whether a key was given, not its value.
    Log::line(std::string("### ATTRIBUTION: developer key ") + (key.empty() ? "empty" : "set"));
}

void DesktopAttribution::init(const std::string& appId) {
    appId_ = appId;
    Log::line("### ATTRIBUTION: init " + appId);
}

void DesktopAttribution::setAppId(const std::string& appId) {
    appId_ = appId;
    Log::line("### ATTRIBUTION: app id " + appId);
}

void DesktopAttribution::loadConversionData(const std::string& callbackObject, const std::string& successMethod,
                                            const std::string& failureMethod) {
    (void)failureMethod;  // the desktop has no failures to report
    std::optional<std::string> data = conversionData_;
    // A value already in conversionData_ wins, even an empty string; the file is tried only when
    // none is set, and its text is not stored in the member.
    if (!data && Files::dataExists(kConversionFile)) data = Files::readData(kConversionFile);
    if (!data) {
        Log::line("### ATTRIBUTION: conversion data requested; none configured");
        return;
    }
    Log::line("### ATTRIBUTION: conversion data requested for " + callbackObject);
    if (!World::exists()) return;
    // As the real service does, the answer comes later, by message.
    World::current().atEndOfFrame([callbackObject, successMethod, text = *data] {
        if (!World::exists()) return;
        // The lookup waits until delivery, so an object created after the request can still be
        // found, and no pointer is held to one destroyed meanwhile.
        if (GameObject* target = World::current().find(callbackObject))
            target->sendMessage(successMethod, std::string(text));
        else
            Log::line("### ATTRIBUTION: no object " + callbackObject + " to deliver the conversion data to");
    });
}

void DesktopAttribution::setCustomerUserId(const std::string& id) {
    customerUserId_ = id;
    // The id names the device: it stays out of the log.
    Log::line(std::string("### ATTRIBUTION: customer user id ") + (id.empty() ? "empty" : "set"));
}

}  // namespace ph
