// The game binary: with --script it plays the script headless, otherwise it
// opens the window.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"

namespace playhouse {
void installGameHooks();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ph::AppOptions options;
    std::string error;
    if (!ph::parseCommandLine(args, options, error)) {
        std::fprintf(stderr, "playhouse: %s\n", error.c_str());
        return ph::ExitBadCommandLine;
    }
    playhouse::installGameHooks();
    return options.script.empty() ? ph::runWindow(options) : ph::runHeadless(options);
}
