// A data directory of a test's own for the cross-promo cache, and helpers to
// write records and pictures into it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "crosspromo/game_item.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/files.h"
#include "engine/io/settings.h"
#include "platform/network.h"
#include "platform/services_setup.h"

namespace crosspromo_test {

namespace fs = std::filesystem;

inline std::string testData(const std::string& name) {
    return std::string(PLAYHOUSE_SOURCE_ASSETS) + "/../tests/data/crosspromo/" + name;
}

// A file that is missing or can't be opened reads as empty text; pngSize and LocalServer's polling
// rely on this.
inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces old content. The stream is a temporary, closed at the end of the statement, so the file
// can be read straight after.
inline void writeAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline bool logHas(const std::string& part) {
    return std::any_of(ph::Log::lines().begin(), ph::Log::lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A record with every stored field set, texts that need escaping included.
inline Zephlo::CrossPromoGameItem sampleRecord(int gameID = 7) {
    // The same id goes into both halves of the record; the other values are fixed, so a record
    // read back can be compared field by field.
    Zephlo::CrossPromoGameItem r;
    auto& cm = r.crossMarketingData;
    cm.gameID = gameID;
    cm.localIconURL = "/somewhere/icon.png";
    // The ampersand and angle brackets have a meaning of their own in markup, so they show whether
    // escaping survives the round trip.
    cm.serverIconURL = "https://games.example.org/icon.png?a=1&b=<2>";
    cm.dateUpdate = "2026-12-01";
    cm.bannerPriorityColumn = "android_banner_priority";
    cm.serverBigBannerURL = "https://games.example.org/big.png";
    cm.localBigBannerURL = "/somewhere/big.png";
    cm.serverSmallBannerURL = "https://games.example.org/small.png";
    cm.localSmallBannerURL = "/somewhere/small.png";
    cm.updatedAt = "v1";
    auto& g = r.gamesIDData;
    g.gameID = gameID;
    g.schemeURL = "farm://open";
    g.appID = "  ";  // only blanks: must come back as they were
    g.typeUpdate = -3;
    g.versionUpdate = 1.1f;
    g.storeURL = "https://store.example.org/app?id=farm";
    g.bundleID = "org.example.farm";
    g.interstitialList = "1|2|3|";
    g.updatedAt = "\"quoted\" 'é' ✓";
    return r;
}

// Gives each test a fresh temporary tree and points the static services at it; what SetUp switches
// on for the whole process, TearDown has to undo.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ph::Time::reset();
        std::string tmpl = (fs::temp_directory_path() / "playhouse-crosspromo-XXXXXX").string();
        // mkdtemp fills in the six X's inside tmpl itself, so root is taken from it afterwards. On
        // failure the assertion leaves SetUp and the test body doesn't run.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        data = root / "data";
        fs::create_directories(data);
        ph::configureServices(data.string(), false);
        ph::Network::setWaitForFetches(true);
        // Comes last, so lines logged during the set-up can't satisfy a later logHas.
        ph::Log::clear();
    }
    void TearDown() override {
        ph::Network::setWaitForFetches(false);
        // Settings are closed and the data directory is let go before the tree is deleted, so
        // neither still refers to it.
        ph::Settings::close();
        ph::Files::setDataDir("");
        std::error_code ec;
        // With an error code given, a failed removal is ignored instead of throwing out of
        // TearDown.
        fs::remove_all(root, ec);
    }

    fs::path file(const std::string& name) const { return data / name; }
    void writeRecord(const std::string& id, const Zephlo::CrossPromoGameItem& r) const { r.SaveData(id); }

    fs::path root, data;
};

}  // namespace crosspromo_test

#include <SDL.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <thread>

namespace crosspromo_test {

// A PNG of w x h pixels in one colour (0xRRGGBB).
inline std::string pngOf(int w, int h, uint32_t rgb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // Each shift brings one channel to the low byte: 0xFF8000 gives 255, 128 and 0. Alpha is 255,
    // so the picture is opaque.
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255));
    ph::DecodedPicture picture(s);
    return picture.encodePng();
}

// The size of the PNG file at `path`, or 0x0.
inline std::pair<int, int> pngSize(const fs::path& path) {
    std::string error;
    auto p = ph::DecodedPicture::decode(readAll(path), error);
    return p ? std::pair{p->width(), p->height()} : std::pair{0, 0};
}

// A web server on 127.0.0.1 serving the files of `dir`, started and
// stopped by the test (Python's own http.server).
class LocalServer {
public:
    // Port 0 lets the system pick a free port, so servers running side by side don't clash; the
    // script writes the chosen one to .port once the socket is bound. The shell puts Python in the
    // background and stores its process id in .pid before it returns.
    explicit LocalServer(const fs::path& dir) {
        fs::path portFile = dir / ".port", pidFile = dir / ".pid";
        std::string cmd = "python3 -c \"import http.server as h, functools, sys\n"
                          "class Q(h.SimpleHTTPRequestHandler):\n"
                          "    def log_message(self, *a): pass\n"
                          "s = h.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Q, directory=sys.argv[1]))\n"
                          "open(sys.argv[1] + '/.port', 'w').write(str(s.server_address[1]))\n"
                          "s.serve_forever()\" '" +
                          dir.string() + "' >/dev/null 2>&1 & echo $! > '" + pidFile.string() + "'";
        // This is the status of the shell's last command, the echo, and says nothing of Python;
        // only the port file shows that the server came up.
        if (std::system(cmd.c_str()) != 0) return;
        pid_ = std::stoi(readAll(pidFile));
        // Waits up to 200 times 25 ms, about five seconds. If no port appears, port_ stays 0 and
        // running() is false.
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::string text = readAll(portFile);
            if (!text.empty()) port_ = std::stoi(text);
            else std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~LocalServer() { stop(); }
    void stop() {
        // The check matters because kill with pid 0 would signal the test's own process group.
        // Clearing pid_ makes a second stop(), such as the destructor's, do nothing.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        pid_ = 0;
    }
    bool running() const { return port_ != 0; }
    // stop() leaves port_ unchanged, so a test can still form the address of a server it has
    // stopped.
    std::string url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + file; }

private:
    int pid_ = 0;
    int port_ = 0;
};

}  // namespace crosspromo_test
