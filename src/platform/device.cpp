/*
 * Answers questions about the machine from cached values, the settings store and system calls. The
 * module state sits behind one non-recursive mutex, so systemMemoryMB() must call lowEnd(), which
 * locks it too, before taking the lock itself. Memory is settled in order: low-end mode, override,
 * then a measurement taken once and kept until reset(). The identifier lives in the settings
 * store, with a copy in memory for this run.
 */
#include "platform/device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <mutex>
#include <random>

#include "engine/io/files.h"
#include "engine/io/settings.h"

namespace ph {

namespace {
std::mutex g_lock;
bool g_lowEndFlag = false;
std::optional<int> g_memoryOverride;
std::optional<int> g_measuredMemory;
int g_screenWidth = 1920;
int g_screenHeight = 1080;
std::string g_deviceId;  // the identifier of this run, once known

// Falls back to page count times page size when /proc/meminfo gives no figure, and to 0 when
// neither source does.
int measureMemoryMB() {
    if (auto text = Files::read("/proc/meminfo"))
        if (auto mb = Device::parseMeminfoMB(*text)) return *mb;
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long size = ::sysconf(_SC_PAGE_SIZE);
    // Multiplied in 64 bits before dividing: 4194304 pages of 4096 bytes make 16384 MB.
    if (pages > 0 && size > 0) return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
    return 0;
}

// Checks the shape only: dashes at four fixed places and hex digits of either case elsewhere. The
// version and variant bits are not looked at.
bool looksLikeId(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// A random (version 4) UUID.
std::string makeId() {
    std::random_device rd;
    unsigned char b[16];
    for (int i = 0; i < 16; i += 4) {
        unsigned v = rd();
        for (int k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10. So 0xAB turns into 0x4B here, and 0xFF into 0xBF on the next line.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 15];
    }
    return out;
}
}  // namespace

std::optional<int> Device::parseMeminfoMB(std::string_view meminfo) {
    size_t pos = 0;
    while (pos < meminfo.size()) {
        size_t end = meminfo.find('\n', pos);
        std::string_view line = meminfo.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? meminfo.size() : end + 1;
        if (line.substr(0, 9) != "MemTotal:") continue;
        std::string_view rest = line.substr(9);
        size_t digits = rest.find_first_of("0123456789");
        if (digits == std::string_view::npos) return std::nullopt;
        long long kb = 0;
        // Parsing stops at the first non-digit, so the unit is ignored: "MemTotal: 16384000 kB"
        // gives 16384000, and 16000 MB after the division. A number too large for kb ends in
        // nullopt.
        auto [p, ec] = std::from_chars(rest.data() + digits, rest.data() + rest.size(), kb);
        if (ec != std::errc()) return std::nullopt;
        (void)p;
        return static_cast<int>(kb / 1024);
    }
    return std::nullopt;
}

void Device::setLowEnd(bool on) {
    std::lock_guard lock(g_lock);
    g_lowEndFlag = on;
}

bool Device::lowEnd() {
    {
        std::lock_guard lock(g_lock);
        if (g_lowEndFlag) return true;
    }
    return Settings::getInt(kLowEndKey, 0) == 1;
}

void Device::overrideMemoryMB(std::optional<int> mb) {
    std::lock_guard lock(g_lock);
    g_memoryOverride = mb;
}

int Device::systemMemoryMB() {
    if (lowEnd()) return kLowEndMemoryMB;
    std::lock_guard lock(g_lock);
    if (g_memoryOverride) return *g_memoryOverride;
    if (!g_measuredMemory) g_measuredMemory = measureMemoryMB();
    return *g_measuredMemory;
}

std::string Device::operatingSystem() {
    struct utsname u {};
    if (::uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

void Device::setScreenSize(int width, int height) {
    std::lock_guard lock(g_lock);
    g_screenWidth = width;
    g_screenHeight = height;
}

int Device::screenWidth() {
    std::lock_guard lock(g_lock);
    return g_screenWidth;
}

int Device::screenHeight() {
    std::lock_guard lock(g_lock);
    return g_screenHeight;
}

std::string Device::uniqueIdentifier() {
    std::lock_guard lock(g_lock);
    std::string stored = Settings::getString(kDeviceIdKey);
    // A stored value of the wrong shape counts as missing and is overwritten below.
    if (looksLikeId(stored)) {
        g_deviceId = stored;
        return stored;
    }
    // Missing (first run, or the settings were wiped during this run): keep
    // the identifier this run already handed out, else make one.
    if (g_deviceId.empty()) g_deviceId = makeId();
    Settings::setString(kDeviceIdKey, g_deviceId);
    return g_deviceId;
}

// The settings store is left alone, so a stored low-end setting still applies afterwards and a
// stored identifier comes back.
void Device::reset() {
    std::lock_guard lock(g_lock);
    g_lowEndFlag = false;
    g_memoryOverride.reset();
    g_measuredMemory.reset();
    g_screenWidth = 1920;
    g_screenHeight = 1080;
    g_deviceId.clear();
}

}  // namespace ph
