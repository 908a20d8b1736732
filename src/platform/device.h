// Facts about the device the game runs on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ph {

class Device {
public:
    // What a low-end device reports, so the low-end paths can be played here.
    static constexpr int kLowEndMemoryMB = 512;
    // Settings keys of the device facts.
    static constexpr const char* kLowEndKey = "platform.low_end_device";  // 1: report a low-end device
    static constexpr const char* kDeviceIdKey = "platform.device_id";

    // System memory in MB: kLowEndMemoryMB when the low-end flag or setting is
    // on, else what the system reports.
    static int systemMemoryMB();
    // The command-line flag (--low-end); not kept across runs.
    static void setLowEnd(bool on);
    static bool lowEnd();  // the flag or the setting
    // Replaces the measured memory (tools and tests); nullopt measures again.
    static void overrideMemoryMB(std::optional<int> mb);
    // MemTotal of a /proc/meminfo text, in MB; nullopt when absent.
    static std::optional<int> parseMeminfoMB(std::string_view meminfo);

    // "Linux 6.1.0-18-amd64 x86_64": system name, release and machine.
    static std::string operatingSystem();

    // Screen size in pixels, as the front end reports it.
    static void setScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();

    // A random identifier made once and kept in the settings store; it is not
    // derived from the hardware.
    static std::string uniqueIdentifier();

    // Forgets the flags, overrides and cached facts (a fresh start-up).
    static void reset();
};

}  // namespace ph
