// The two front ends on one loop: a window (mouse and touch, letterboxed to
// the design resolution) and a headless runner that plays a script with a
// fixed frame time and can write dumps and screenshots.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ph {

struct AppOptions {
    std::string scene;  // empty: the first scene of the game that exists
    std::string script, dump, screenshot, dataDir;
    unsigned seed = 1;
    int fps = 60;
    int width = 1920, height = 1080;
    bool lowEnd = false;
};

// Exit codes of the game binary.
enum ExitCode { ExitOk = 0, ExitBadCommandLine = 2, ExitLoadFailed = 3, ExitBadScript = 4 };

// Parses the command line; on failure returns false and sets `error`.
bool parseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error);

// Game-wide start-up that the front ends run before the first scene (services,
// dump hooks). The game installs it; the engine only calls it.
struct AppHooks {
    static inline std::function<void(const AppOptions&)> startup;
    static inline std::function<void()> shutdown;
};

int runHeadless(const AppOptions& options);
int runWindow(const AppOptions& options);

}  // namespace ph
