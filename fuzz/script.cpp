// The script runner on any script text, played headless as `--script` plays
// it, from the game's first scene or the one a first line "#scene NAME" names
// (a comment to the runner). A bad line is a fine answer; a crash, a leak
// or a run that does not end is not. Each run gets a frame budget (a script
// may rightly ask for days of frames), and every file a script names is
// replaced by one in the scratch folder so no input writes anywhere else.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/io/settings.h"
#include "engine/core/world.h"

namespace playhouse {
void installGameHooks();
}

namespace {

constexpr int kFrameBudget = 240;

int g_framesLeft = 0;

void countFrame() {
    ph::World& world = ph::World::current();
    if (--g_framesLeft <= 0) world.quitRequested = true;
    world.atEndOfFrame(countFrame);
}

// Lines whose first word writes a file get a name in the scratch folder; the
// runner strips comments only from the end, so its first word is this one.
std::string confined(const std::string& script) {
    std::istringstream in(script);
    std::string out, line;
    const std::string sink = (fuzz::scratch() / "out").string();
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, rest;
        words >> first;
        bool hasMore = static_cast<bool>(words >> rest);
        if ((first == "dump" || first == "screenshot") && hasMore) line = first + " " + sink + (first == "dump" ? ".json" : ".png");
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    playhouse::installGameHooks();
    auto startup = ph::AppHooks::startup;
    ph::AppHooks::startup = [startup](const ph::AppOptions& options) {
        if (startup) startup(options);
        g_framesLeft = kFrameBudget;
        ph::World::current().atEndOfFrame(countFrame);
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzz::scratch();
    ph::Settings::close();
    fuzz::emptyDir(dir / "data");
    ph::Log::clear();
    fuzz::writeFile(dir / "script.txt", confined(std::string(reinterpret_cast<const char*>(data), size)));
    ph::AppOptions options;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.substr(0, 7) == "#scene ") options.scene = std::string(text.substr(7, text.find('\n') - 7));
    options.script = (dir / "script.txt").string();
    options.dataDir = (dir / "data").string();
    ph::runHeadless(options);
    return 0;
}
