/*
 * Hands web addresses to an external opener program and refuses everything else. ServiceSlot holds
 * the current instance, and openURL runs the static address check before it starts a process. It
 * returns as soon as that process is started, so true means the opener was launched, not that a
 * page appeared; a detached thread then collects its exit status.
 */
#include "platform/browser.h"
#include "platform/service_slot.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace ph {

namespace {
// The prefix must be given in lower case, since only the characters of s are lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// For the log: control characters would break the line apart.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}
}  // namespace

Browser& Browser::get() { return ServiceSlot<Browser, DesktopBrowser>::get(); }

void Browser::install(std::unique_ptr<Browser> browser) {
    ServiceSlot<Browser, DesktopBrowser>::install(std::move(browser));
}

bool Browser::isWebAddress(std::string_view url) {
    size_t rest;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool DesktopBrowser::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::line("### OPEN URL: refused " + printable(url));
        return false;
    }
    // The address is one argument of the program; no shell ever sees it.
    std::string arg0 = program_;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below.
    int rc = ::posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::line("### OPEN URL: cannot start " + program_ + ": " + std::strerror(rc));
        return false;
    }
    Log::line("### OPEN URL: " + url);
    // Reap the opener without holding up the frame loop.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, and only then is it repeated.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace ph
