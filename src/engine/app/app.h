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
    std::string assets;  // empty: the assets folder found beside the binary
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

// Keeps a frame loop from running faster than one frame a period. Where vsync
// paces the loop already the answer is 0; where it does not (no vsync, a
// hidden window) the rest of the period is slept. Frames that fall behind
// are not caught up with a burst.
class FramePacer {
public:
    explicit FramePacer(double periodSeconds) : period_(periodSeconds) {}
    // Called once a frame after presenting, with the time now in seconds:
    // whole milliseconds to sleep before the next frame.
    unsigned sleepMs(double now);

private:
    double period_;
    double next_ = 0;  // when the frame just presented was due: the next is due a period later
    bool started_ = false;
};

// The longest stretch of game time one script line may ask for: a day.
constexpr double kLongestScriptWait = 86400;

int runHeadless(const AppOptions& options);
int runWindow(const AppOptions& options);

}  // namespace ph
