/*
 * Runs the game in two ways: headless from a script with a fixed time step, or in a window with
 * real time and real input. Both locate the assets, reset time and input, create a World, call the
 * startup hook and load the first scene, and both step the world after passing input to Input.
 * `runHeadless` feeds script lines to a ScriptRunner and stops at the first error; `runWindow`
 * polls SDL events, draws between the two halves of a step and paces itself with FramePacer.
 * Results come back as exit codes, with the reason on stderr.
 */
#include "engine/app/app.h"

#include <SDL.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/io/assets.h"
#include "engine/scene/dump.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/app/frame_renderer.h"
#include "engine/scene/scene.h"
#include "engine/core/world.h"

namespace ph {

namespace fs = std::filesystem;

namespace {

// The whole string must be a number: stoll stops at the first foreign character, so "12x" leaves
// used = 2 of 3 and is refused. Empty or out-of-range text throws and gives false. `out` may have
// been written even when the result is false.
bool parseInt(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool parseFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        // stof also accepts "inf" and "nan"; neither may get into times or positions.
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// The game's key names: lower-case, with the device back key as "escape".
std::string keyName(SDL_Keycode k) {
    // The back key of a phone and Escape share one name, so game code handles a single key.
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return "escape";
    std::string name = SDL_GetKeyName(k);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 are where char is signed.
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

// Picks the first listed scene that has a file. If none has one, the last name is returned anyway
// and the load has to deal with it; an empty list gives an empty name.
std::string firstScene() {
    const auto& list = SceneManager::sceneList();
    for (const std::string& s : list)
        if (Assets::exists("scenes/" + s + ".json")) return s;
    return list.empty() ? std::string() : list.back();
}

// Runs the world one frame at a time with the pointer the script dictates.
class ScriptRunner {
public:
    // A fixed step makes a script play the same number of frames on any machine. The command line
    // limits fps to 1-1000, so the division is sound.
    ScriptRunner(World& world, const AppOptions& opt) : world_(world), dt_(1.0f / static_cast<float>(opt.fps)) {}

    void frame() {
        if (world_.quitRequested) return;  // the game has closed; nothing runs any more
        // Pointer and key changes are made before this call, so that the coming step sees them.
        Input::beginFrame();
        world_.step(dt_);
    }
    void frames(long long n) {
        for (long long i = 0; i < n && !world_.quitRequested; ++i) frame();
    }
    // Frames until no background scene load has work left (a held one that
    // waits for activation counts as settled), then two more so what watches
    // the load sees it. Real time passes meanwhile; false after `limit` seconds.
    bool waitForLoads(float limit) {
        auto start = std::chrono::steady_clock::now();
        while (SceneManager::backgroundLoadBusy() && !world_.quitRequested) {
            // The limit is in real seconds, not in frames, and is tested before each frame.
            if (std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count() > limit) return false;
            frame();
            // Gives the loading work time to proceed instead of burning through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        frames(2);
        return true;
    }
    // Only called with checked times (at most a day), so the count fits.
    long long framesFor(double seconds) const {
        // Rounds to the nearest frame: at 60 fps, 0.5 s is 30 frames, 0.01 s (0.6 of a frame) is 1
        // and 0.005 s (0.3) is 0.
        return std::max(0LL, static_cast<long long>(std::llround(seconds / static_cast<double>(dt_))));
    }
    static bool withinADay(float seconds) { return seconds >= 0 && seconds <= kLongestScriptWait; }

    // Runs one line; returns "" or the reason it is bad.
    std::string run(const std::string& line) {
        // Words are split at white space, so a path or file name in a script is a single word.
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        if (w.empty()) return "";
        const std::string& cmd = w[0];
        // Index of the next unread word. `point` moves it past what it used, and `done` complains
        // if words are left over.
        size_t at = 1;
        auto point = [&](Vec2& p) -> std::string {
            if (at >= w.size()) return "expects X Y or @PATH";
            if (w[at][0] == '@') {
                std::string path = w[at].substr(1);
                GameObject* g = world_.resolvePath(path);
                if (!g) return "no object \"" + path + "\"";
                // The object's position is taken when the line runs; if it moves afterwards, the
                // pointer does not follow.
                p = screenPointOf(*g);
                ++at;
                return "";
            }
            // Both coordinates must be present and valid before `at` moves on.
            if (at + 1 >= w.size() || !parseFloat(w[at], p.x) || !parseFloat(w[at + 1], p.y))
                return "expects X Y or @PATH";
            at += 2;
            return "";
        };
        auto done = [&]() -> std::string { return at == w.size() ? "" : "unexpected \"" + w[at] + "\""; };
        // Must be tested before the plain "wait", which would try to read "load" as a number of
        // seconds.
        if (cmd == "wait" && w.size() >= 2 && w[1] == "load") {
            float limit = 30;
            if (w.size() > 3 || (w.size() == 3 && (!parseFloat(w[2], limit) || !withinADay(limit) || limit <= 0)))
                return "wait load expects [SECONDS], more than 0 and at most a day (86400)";
            if (!waitForLoads(limit))
                return "a background scene load is still working after " + std::to_string(static_cast<int>(limit)) + " s";
        } else if (cmd == "wait") {
            float s = 0;
            if (w.size() != 2 || !parseFloat(w[1], s) || !withinADay(s))
                return "wait expects SECONDS from 0 to a day (86400)";
            frames(framesFor(s));
        } else if (cmd == "frames") {
            long long n = 0;
            // The upper bound is as many frames as the longest wait: at 60 fps, 86400 * 60 =
            // 5184000.
            if (w.size() != 2 || !parseInt(w[1], n) || n < 0 || n > framesFor(kLongestScriptWait))
                return "frames expects N from 0 to a day of frames (" + std::to_string(framesFor(kLongestScriptWait)) +
                       ")";
            frames(n);
        } else if (cmd == "press") {
            Vec2 p;
            // The line is checked in full before the pointer changes, so a bad line leaves the
            // input as it was.
            if (auto e = point(p); !e.empty()) return e;
            if (auto e = done(); !e.empty()) return e;
            pointer_ = p;
            Input::setPointer(p, true);
            down_ = true;
            frame();
        } else if (cmd == "move") {
            Vec2 p;
            if (auto e = point(p); !e.empty()) return e;
            float secs = 0;
            if (at < w.size()) {
                if (!parseFloat(w[at], secs) || !withinADay(secs))
                    return "move expects X Y [SECONDS], SECONDS from 0 to a day (86400)";
                ++at;
            }
            if (auto e = done(); !e.empty()) return e;
            // At least one frame, so that a move without a time still gets the pointer to its
            // goal.
            long long n = std::max(1LL, framesFor(secs));
            Vec2 from = pointer_;
            // Starts at 1, so the last step has t = 1. Moving from x = 0 to 60 in 0.1 s at 60 fps
            // takes 6 frames at x = 10, 20, up to 60.
            for (long long i = 1; i <= n; ++i) {
                float t = static_cast<float>(i) / static_cast<float>(n);
                pointer_ = from + (p - from) * t;
                // The pointer is held down all the way, so a move is a drag even without a press
                // before it.
                Input::setPointer(pointer_, true);
                down_ = true;
                frame();
            }
        } else if (cmd == "release") {
            if (w.size() != 1) return "release takes nothing";
            // Lets go where the last press, move or tap left the pointer.
            Input::setPointer(pointer_, false);
            down_ = false;
            frame();
        } else if (cmd == "tap") {
            Vec2 p;
            if (auto e = point(p); !e.empty()) return e;
            if (auto e = done(); !e.empty()) return e;
            pointer_ = p;
            // One frame with the pointer down and one with it up, so the game sees both changes;
            // in a single frame the press would be overwritten.
            Input::setPointer(p, true);
            frame();
            Input::setPointer(p, false);
            down_ = false;
            frame();
        } else if (cmd == "key") {
            if (w.size() != 2) return "key expects NAME";
            Input::pressKey(w[1]);
            // The key is held for exactly one frame; the release is passed on afterwards and gets
            // no frame of its own.
            frame();
            Input::releaseKey(w[1]);
        } else if (cmd == "dump") {
            if (w.size() != 2) return "dump expects FILE";
            // Dumps and screenshots show the world as the previous line left it, as no frame runs
            // here.
            if (!writeDump(w[1])) return "cannot write " + w[1];
        } else if (cmd == "screenshot") {
            if (w.size() != 2) return "screenshot expects FILE";
            std::string err;
            if (!saveScreenshot(world_, w[1], err)) return "cannot write " + w[1] + ": " + err;
        } else {
            return "unknown command \"" + cmd + "\"";
        }
        return "";
    }

    bool writeDump(const std::string& path) {
        std::ofstream out(path);
        if (!out) return false;
        out << dumpWorld(world_).dump(1) << "\n";
        return static_cast<bool>(out);
    }

private:
    World& world_;
    float dt_;
    // Where the last command left the pointer; `move` starts from it and `release` uses it.
    Vec2 pointer_{};
    bool down_ = false;
};

bool holdsScenes(const fs::path& dir) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder a plain false instead of an
    // exception.
    return fs::is_directory(dir / "scenes", ec);
}

// The game's files: the folder named by --assets, else the one beside the
// binary, which is assets/ in a build tree (baked pictures and sounds, and
// links to the source tree's scenes, templates and data) and
// ../share/playhouse/ in an installed tree.
int locateAssets(const AppOptions& opt) {
    std::vector<fs::path> beside;
    // May be null when SDL cannot tell the folder; `beside` then stays empty. The string belongs
    // to the caller and is freed once copied.
    if (char* base = SDL_GetBasePath()) {
        fs::path dir(base);
        SDL_free(base);
        beside = {dir / "assets", dir / ".." / "share" / "playhouse"};
    }
    fs::path found;
    for (const fs::path& dir : beside)
        if (holdsScenes(dir)) {
            // Resolves the ".." of the installed layout, and links as well.
            found = fs::weakly_canonical(dir);
            break;
        }
    if (!opt.assets.empty()) {
        std::error_code ec;
        fs::path dir = fs::absolute(opt.assets, ec);
        // A folder named by the user must hold scenes; there is no quiet fallback to the one
        // beside the binary.
        if (ec || !holdsScenes(dir)) {
            std::fprintf(stderr, "playhouse: --assets %s: not a folder of the game's assets (it has no scenes/)\n",
                         opt.assets.c_str());
            return ExitBadCommandLine;
        }
        // A copy of the scenes alone still shows the pictures and plays the
        // sounds baked beside the binary.
        bool baked = fs::exists(dir / "art" / "manifest.json", ec);
        // The first folder is the one asked for, the second supplies the baked files. With scenes
        // alone in DIR and assets/ found beside the binary, the second is that assets/; with a
        // manifest in DIR, or nothing beside the binary, both are DIR.
        Assets::setDirs(dir.string(), (baked || found.empty() ? dir : found).string());
        return ExitOk;
    }
    if (found.empty()) {
        std::string looked;
        for (const fs::path& dir : beside) looked += (looked.empty() ? "" : ", ") + dir.lexically_normal().string();
        std::fprintf(stderr, "playhouse: cannot find the game's assets beside the binary (looked in %s); name them with --assets DIR\n",
                     looked.empty() ? "no folder: the binary's own folder is unknown" : looked.c_str());
        return ExitLoadFailed;
    }
    Assets::setDirs(found.string(), found.string());
    return ExitOk;
}

// The whole script, read before anything runs so that an unreadable one
// stops the run at once.
bool readScript(const std::string& path, std::string& text) {
    std::error_code ec;
    // Checked separately because on some systems a folder opens like a file and then fails to
    // read, which would give a less clear message.
    if (fs::is_directory(path, ec)) {
        std::fprintf(stderr, "playhouse: cannot read script %s: it is a folder\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) text.assign(std::istreambuf_iterator<char>(in), {});
    // Reaching the end of the file does not set the bad bit, so an empty script is accepted.
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "playhouse: cannot read script %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

int loadFirstScene(World& world, const AppOptions& opt) {
    // Set ahead of the load, so code that runs while the scene is built already finds the right
    // screen size.
    world.screenWidth = opt.width;
    world.screenHeight = opt.height;
    // A damaged picture list would leave every picture unknown: said, not played through.
    if (std::string problem = Assets::artProblem(); !problem.empty()) {
        std::fprintf(stderr, "playhouse: %s\n", problem.c_str());
        return ExitLoadFailed;
    }
    try {
        SceneManager::loadSceneNow(opt.scene.empty() ? firstScene() : opt.scene);
    } catch (const LoadError& e) {
        std::fprintf(stderr, "playhouse: %s\n", e.what());
        return ExitLoadFailed;
    }
    return ExitOk;
}

}  // namespace

// Writes into `o` as it goes, so after a failure some options may already have changed. When an
// option is repeated the last one counts.
bool parseCommandLine(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like and advances the loop's index, so it
            // is not read again as an option.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--dump") {
            if (!value(o.dump)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assets)) return false;
        } else if (a == "--low-end") {
            o.lowEnd = true;
        } else if (a == "--seed") {
            long long n = 0;
            // The upper limit is the largest 32-bit unsigned value, so the cast below loses
            // nothing.
            if (!value(v) || !parseInt(v, n) || n < 0 || n > 0xFFFFFFFFLL) {
                // `value` may already have set "needs a value"; that more exact message is kept.
                if (error.empty()) error = "--seed expects a whole number";
                return false;
            }
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--fps") {
            long long n = 0;
            if (!value(v) || !parseInt(v, n) || n < 1 || n > 1000) {
                if (error.empty()) error = "--fps expects a number of frames per second (1-1000)";
                return false;
            }
            o.fps = static_cast<int>(n);
        } else if (a == "--screen") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            // Split at the first 'x': "1280x720" gives 1280 and 720, while "1x2x3" fails because
            // "2x3" is not a whole number.
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "--screen expects WIDTHxHEIGHT";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    return true;
}

int runHeadless(const AppOptions& opt) {
    std::string text;
    // Script and assets come first, so a wrong path is reported before a world exists or the
    // startup hook has run.
    if (!readScript(opt.script, text)) return ExitBadCommandLine;
    if (int rc = locateAssets(opt); rc != ExitOk) return rc;
    // Background loads advance with the frames, not with the machine's speed.
    SceneManager::setSteppedLoads(true);
    // Seeded before the world and the startup hook, so that random numbers drawn there repeat from
    // run to run too.
    Random::seed(opt.seed);
    Time::reset();
    Input::reset();
    World world;
    if (AppHooks::startup) AppHooks::startup(opt);
    if (int rc = loadFirstScene(world, opt); rc != ExitOk) return rc;
    ScriptRunner runner(world, opt);
    runner.frame();  // the first frame starts every component
    std::istringstream script(text);
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) {
            // '#' starts a comment, except in "@#ID" object references.
            size_t at = hash;
            while (at != std::string::npos && at > 0 && line[at - 1] == '@') at = line.find('#', at + 1);
            if (at != std::string::npos) line = line.substr(0, at);
        }
        // Empty and comment-only lines go through as well; `run` returns at once for them, and
        // they still count in the line number.
        std::string err = runner.run(line);
        if (!err.empty()) {
            std::fprintf(stderr, "playhouse: %s:%d: %s\n", opt.script.c_str(), number, err.c_str());
            return ExitBadScript;
        }
        // A scene switch that failed stops the run: a test must not go on in the old scene.
        if (std::string failure = SceneManager::takeLoadFailure(); !failure.empty()) {
            std::fprintf(stderr, "playhouse: %s:%d: %s\n", opt.script.c_str(), number, failure.c_str());
            return ExitLoadFailed;
        }
        if (world.quitRequested) break;  // the rest of the script is not played
    }
    // Reached after a script that ended or that closed the game; a failed line has returned above
    // without writing these files.
    if (!opt.dump.empty() && !runner.writeDump(opt.dump)) {
        std::fprintf(stderr, "playhouse: cannot write dump %s\n", opt.dump.c_str());
        return ExitBadCommandLine;
    }
    if (!opt.screenshot.empty()) {
        std::string err;
        if (!saveScreenshot(world, opt.screenshot, err)) {
            std::fprintf(stderr, "playhouse: cannot write screenshot %s: %s\n", opt.screenshot.c_str(), err.c_str());
            return ExitBadCommandLine;
        }
    }
    // Called while the world still exists; it is destroyed when the function returns.
    if (AppHooks::shutdown) AppHooks::shutdown();
    return ExitOk;
}

// Takes the time in seconds and returns how long to sleep before the next frame is due. With a
// period of 1/60 and a first call at 10.000, a call at 10.005 is due at 10.0167 and gives 11 ms,
// while one at 10.020 is late and gives 0.
unsigned FramePacer::sleepMs(double now) {
    if (!started_) {
        started_ = true;
        next_ = now;
        return 0;
    }
    // Counts from the previous due time rather than from now, so the part of a millisecond cut off
    // below does not add up over the frames.
    next_ += period_;
    if (now >= next_) {
        next_ = now;  // behind: go on from now rather than race to catch up
        return 0;
    }
    return static_cast<unsigned>((next_ - now) * 1000);
}

namespace {
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return v && *v;
}

// A window nobody can see must not run: without a display SDL would fall
// back to a driver that draws off screen, as fast as it can, until killed.
bool displayUsable(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
    // A driver named in SDL_VIDEODRIVER passes this test, but the check of the driver actually
    // chosen still applies to it.
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("SDL_VIDEODRIVER")) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL can start successfully with a driver that has no visible output, so success of the call
    // above is not enough.
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        why = std::string("the video driver \"") + (driver ? driver : "none") + "\" shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Video stays initialised on success, for the window that is opened next.
    return true;
}

// The loop's shortest frame: the display's refresh where vsync paces
// presenting, else 60 Hz.
double framePeriod(SDL_Window* win, SDL_Renderer* ren) {
    SDL_RendererInfo info{};
    bool vsync = SDL_GetRendererInfo(ren, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(win);
    // A rate of 0 means that SDL does not know it. At 144 Hz the period is about 6.9 ms.
    if (vsync && display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}
}  // namespace

int runWindow(const AppOptions& opt) {
    std::string err;
    if (!displayUsable(err)) {
        std::fprintf(stderr, "playhouse: no display to open the window on (%s); --script plays headless\n", err.c_str());
        SDL_Quit();
        return ExitBadCommandLine;
    }
    if (int rc = locateAssets(opt); rc != ExitOk) {
        SDL_Quit();
        return rc;
    }
    if (!initGraphics(true, err)) {
        std::fprintf(stderr, "playhouse: cannot start graphics: %s\n", err.c_str());
        return ExitLoadFailed;
    }
    // A window run plays differently each time; the seed option is used by `runHeadless`.
    Random::seed(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Linear filtering. SDL applies the hint to textures when they are created, so it is set
    // before there are any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Window* win = SDL_CreateWindow("playhouse", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        std::fprintf(stderr, "playhouse: cannot open a window: %s\n", SDL_GetError());
        return ExitLoadFailed;
    }
    SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The software renderer is not asked for vsync, so pacing then rests on FramePacer.
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!ren) {
        std::fprintf(stderr, "playhouse: cannot draw: %s\n", SDL_GetError());
        SDL_DestroyWindow(win);
        return ExitLoadFailed;
    }
    // Letterboxed to the game's screen; mouse positions arrive in its pixels.
    SDL_RenderSetLogicalSize(ren, opt.width, opt.height);

    Time::reset();
    Input::reset();
    int rc = ExitOk;
    {
        // This scope makes the world and the FrameRenderer go away before the SDL renderer and
        // window they may depend on are destroyed below.
        World world;
        if (AppHooks::startup) AppHooks::startup(opt);
        rc = loadFirstScene(world, opt);
        if (rc == ExitOk) {
            FrameRenderer drawer(ren);
            FramePacer pacer(framePeriod(win, ren));
            bool running = true, down = false;
            Vec2 pointer{};
            auto last = std::chrono::steady_clock::now();
            while (running) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    switch (e.type) {
                        case SDL_QUIT: running = false; break;
                        case SDL_MOUSEBUTTONDOWN:
                        case SDL_MOUSEBUTTONUP:
                            // Touches arrive here too, as the first finger's mouse events.
                            if (e.button.button == SDL_BUTTON_LEFT) {
                                down = e.type == SDL_MOUSEBUTTONDOWN;
                                // SDL counts y downwards from the top, the game upwards from the
                                // bottom: on a screen 720 high, y = 20 becomes 700.
                                pointer = {static_cast<float>(e.button.x), static_cast<float>(opt.height - e.button.y)};
                                Input::setPointer(pointer, down);
                            }
                            break;
                        case SDL_MOUSEMOTION:
                            pointer = {static_cast<float>(e.motion.x), static_cast<float>(opt.height - e.motion.y)};
                            // Motion events pass on the remembered button state, so a drag stays a
                            // drag.
                            Input::setPointer(pointer, down);
                            break;
                        case SDL_KEYDOWN:
                            // A held key sends repeated events; just the first counts as a press.
                            if (!e.key.repeat) Input::pressKey(keyName(e.key.keysym.sym));
                            break;
                        case SDL_KEYUP: Input::releaseKey(keyName(e.key.keysym.sym)); break;
                        default: break;
                    }
                }
                auto now = std::chrono::steady_clock::now();
                float dt = std::chrono::duration<float>(now - last).count();
                // Set to the unclamped time, so what the clamp cuts off is dropped and not made up
                // in the next frame.
                last = now;
                // After a stall of 2 s the world advances by 1/15 s, so objects do not jump; the
                // lower bound keeps the step above zero.
                dt = std::clamp(dt, 1.0f / 240.0f, 1.0f / 15.0f);
                Input::beginFrame();
                world.beginStep(dt);
                // Drawing and presenting sit between the halves of the step, so whatever endStep
                // changes is first seen in the next picture.
                drawer.draw(world);
                SDL_RenderPresent(ren);
                world.endStep();
                // Measured after presenting, so time spent waiting for vsync counts towards the
                // frame and is not slept a second time.
                double presented =
                    std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
                if (unsigned ms = pacer.sleepMs(presented)) SDL_Delay(ms);
                // Reported, but play goes on in the window, whereas a script run stops here.
                if (std::string failure = SceneManager::takeLoadFailure(); !failure.empty())
                    std::fprintf(stderr, "playhouse: %s\n", failure.c_str());
                if (world.quitRequested) running = false;
            }
        }
        // Runs while the world still exists, and also when the first scene failed to load.
        if (AppHooks::shutdown) AppHooks::shutdown();
    }
    // Taken down in reverse order of creation: the renderer belongs to the window, and SDL itself
    // goes last.
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    shutdownGraphics();
    SDL_Quit();
    return rc;
}

}  // namespace ph
