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

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline bool logHas(const std::string& part) {
    return std::any_of(ph::Log::lines().begin(), ph::Log::lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A record with every stored field set, texts that need escaping included.
inline Zephlo::CrossPromoGameItem sampleRecord(int gameID = 7) {
    Zephlo::CrossPromoGameItem r;
    auto& cm = r.crossMarketingData;
    cm.gameID = gameID;
    cm.localIconURL = "/somewhere/icon.png";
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

class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ph::Time::reset();
        std::string tmpl = (fs::temp_directory_path() / "playhouse-crosspromo-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        data = root / "data";
        fs::create_directories(data);
        ph::configureServices(data.string(), false);
        ph::Network::setWaitForFetches(true);
        ph::Log::clear();
    }
    void TearDown() override {
        ph::Network::setWaitForFetches(false);
        ph::Settings::close();
        ph::Files::setDataDir("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path file(const std::string& name) const { return data / name; }
    void writeRecord(const std::string& id, const Zephlo::CrossPromoGameItem& r) const { r.SaveData(id); }

    fs::path root, data;
};

}  // namespace crosspromo_test
