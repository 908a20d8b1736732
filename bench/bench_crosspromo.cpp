// What the cross-promo cache costs: writing and reading one record, rebuilding
// the games list from 50 cached records, and decoding a fetched 512x512
// picture with its PNG encoding and cache write.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "crosspromo/game_item.h"
#include "crosspromo/parse_manager.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/settings.h"
#include "platform/network.h"
#include "platform/services_setup.h"

using namespace Zephlo;
namespace fs = std::filesystem;

namespace {

// A data directory of the benchmark's own for as long as it runs.
struct DataDir {
    // Runs before the code after it in each benchmark, so the services already point at this
    // directory when records or pictures are written. The process id in the name keeps two runs at
    // the same time apart.
    DataDir() {
        dir = fs::temp_directory_path() / ("playhouse-bench-crosspromo-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ph::configureServices(dir.string(), false);
    }
    // Settings are closed before the directory they were configured with is deleted. The error
    // code overload of remove_all reports a failed delete through ec instead of throwing, which
    // inside a destructor would end the program.
    ~DataDir() {
        ph::Settings::close();
        ph::Files::setDataDir("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Both halves of the record carry the same id and date, and the id also goes into the addresses
// and the bundle name, so records with different ids differ in their text as well.
CrossPromoGameItem benchRecord(int id) {
    CrossPromoGameItem r;
    r.crossMarketingData.gameID = r.gamesIDData.gameID = id;
    r.crossMarketingData.serverIconURL = "https://games.example.org/icons/" + std::to_string(id) + ".png";
    r.crossMarketingData.serverBigBannerURL = "https://games.example.org/big/" + std::to_string(id) + ".png";
    r.crossMarketingData.updatedAt = r.gamesIDData.updatedAt = "2026-12-23T10:00:00Z";
    r.gamesIDData.storeURL = "https://store.example.org/app?id=" + std::to_string(id);
    r.gamesIDData.bundleID = "org.example.game" + std::to_string(id);
    r.gamesIDData.versionUpdate = 1.5f;
    return r;
}

void BM_RecordWriteAndRead(benchmark::State& state) {
    DataDir data;
    CrossPromoGameItem r = benchRecord(7), back;
    for (auto _ : state) {
        // The key is the same in each pass, so the read asks for the record written just before
        // it.
        r.SaveData("game_icon_0");
        back.LoadData("game_icon_0");
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_RecordWriteAndRead)->Unit(benchmark::kMicrosecond);

void BM_RecordXmlOnly(benchmark::State& state) {
    // Built once outside the loop: the timing covers only the text conversion both ways. No
    // DataDir is needed, since nothing here calls SaveData or LoadData.
    Save save = benchRecord(7).toSave();
    for (auto _ : state) {
        std::string text = Utils::Serialize(save);
        benchmark::DoNotOptimize(Utils::Deserialize<Save>(text));
    }
}
BENCHMARK(BM_RecordXmlOnly)->Unit(benchmark::kMicrosecond);

void BM_LoadFiftyCachedRecords(benchmark::State& state) {
    DataDir data;
    for (int i = 0; i < 50; ++i) benchRecord(i).SaveData("game_icon_" + std::to_string(i));
    // Declared after data and so destroyed before it: the manager is gone by the time the
    // directory is removed.
    ph::World world;
    auto* manager = world.createObject("Parse")->addComponent<ParseManager>();
    for (auto _ : state) {
        manager->LoadLocalData();
        benchmark::DoNotOptimize(manager->games().data());
    }
}
BENCHMARK(BM_LoadFiftyCachedRecords)->Unit(benchmark::kMillisecond);

void BM_DecodeEncodeAndCache512Picture(benchmark::State& state) {
    DataDir data;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
    // Some detail, so the encoder has work like a real icon's.
    for (int y = 0; y < 512; ++y) {
        // The pitch counts bytes and may exceed 512 * 4, so the row offset is added to a byte
        // pointer before the cast to pixels.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        // Each channel has to fit 0 to 255: halving does it for x and y, the mask for their XOR.
        // The pixel at x 300, y 100 gets red 150, green 50 and blue 328 & 255 = 72.
        for (int x = 0; x < 512; ++x) row[x] = SDL_MapRGBA(s->format, x / 2, y / 2, (x ^ y) & 255, 255);
    }
    // Encoded once before timing, so each pass decodes the same bytes.
    std::string fetched = ph::DecodedPicture(s).encodePng();
    std::string path = ph::Files::dataPath("kvp_game_icon_0.png");
    for (auto _ : state) {
        std::string error;
        auto picture = ph::DecodedPicture::decode(fetched, error);
        std::string png = picture->encodePng();
        ph::Files::write(path, png);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_DecodeEncodeAndCache512Picture)->Unit(benchmark::kMillisecond);

}  // namespace
