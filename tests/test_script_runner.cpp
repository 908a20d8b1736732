// The game binary as a tool: exact scripted runs, the script lines and
// command lines it refuses, the window it will not open without a display,
// and running from a copy of the assets or an installed tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/app/app.h"
#include "scenario_fixture.h"

using ::testing::HasSubstr;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return in ? json::parse(in) : json();
}

float menuProgress(const json& dump) {
    for (const json& o : dump["objects"])
        if (o["fields"].contains("MainMenu")) return o["fields"]["MainMenu"]["loadProgress"].get<float>();
    return -1;
}

// Pinned to one core, the worker that prepares a scene and the frames take
// turns: the slowest machine a test can make.
const char* kOneCore = "taskset -c 0";

}  // namespace

// Agreeing and waiting out the three-second notice opens the menu, without
// waiting for the load by hand, however slowly the worker runs.
TEST_F(Scenario, AgreeingAndWaitingOutTheNoticeOpensTheMenuOnASlowMachineToo) {
    fs::path script = dir / "agree.txt";
    std::ofstream(script) << "wait 0.5\ntap @AgreementHealth/Agreement/Agree\nwait 3.5\n";
    GameRun r = runGame("--script " + shellQuoted(script) + " --dump " + shellQuoted(dir / "dump.json") +
                            " --data-dir " + shellQuoted(dir / "data"),
                        dir / "err.txt", kOneCore);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(readJson(dir / "dump.json")["scene"], "MainMenu");
}

// The whole way from the agreement through the menu into the house, twice:
// once as fast as the machine goes, once on one core. Every dump on the way,
// one in the middle of the menu's load included, is the same to the byte.
TEST_F(Scenario, TheSameScriptGivesTheSameDumpsHoweverFastTheMachine) {
    const std::vector<std::string> dumps = {"agreed", "loading", "menu", "house", "end"};
    auto run = [&](const std::string& tag, const std::string& prefix) {
        fs::path at = dir / tag;
        fs::create_directories(at);
        auto d = [&](const std::string& name) { return "dump " + (at / (name + ".json")).string() + "\n"; };
        std::ofstream(at / "script.txt") << "wait 0.5\ntap @AgreementHealth/Agreement/Agree\nwait 3.5\n" + d("agreed") +
                                                "wait 1\n" + d("loading") + "wait load\n" + d("menu") +
                                                "tap @UI/Play\nwait 1\n" + d("house") +
                                                "press 1500 1000\nmove 500 1000 0.5\nrelease\nwait 2\n";
        GameRun r = runGame("--script " + shellQuoted(at / "script.txt") + " --dump " + shellQuoted(at / "end.json") +
                                " --data-dir " + shellQuoted(at / "data"),
                            at / "err.txt", prefix);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    };
    run("fast", "");
    run("slow", kOneCore);
    for (const std::string& name : dumps) {
        std::string fast = readAll(dir / "fast" / (name + ".json")), slow = readAll(dir / "slow" / (name + ".json"));
        ASSERT_FALSE(fast.empty()) << name;
        EXPECT_TRUE(fast == slow) << name << ".json differs between the two runs";
    }
    json agreed = readJson(dir / "fast" / "agreed.json"), loading = readJson(dir / "fast" / "loading.json"),
         menu = readJson(dir / "fast" / "menu.json"), house = readJson(dir / "fast" / "house.json");
    EXPECT_EQ(agreed["scene"], "MainMenu");
    EXPECT_GT(menuProgress(loading), 0.0f);
    EXPECT_LT(menuProgress(loading), 0.9f) << "a dump in the middle of the load";
    EXPECT_FLOAT_EQ(menuProgress(menu), 0.9f);
    EXPECT_EQ(house["scene"], "GamePlay");
    // An item's look and an animator's state are in the dump.
    const json* cup = dumpObject(house, "Kitchen/Shelf/Shelf Top/Cup");
    const json* rocker = dumpObject(house, "Living Room/Places/Rocking Chair/Rocker");
    ASSERT_TRUE(cup && rocker);
    EXPECT_EQ((*cup)["state"], "Empty");
    EXPECT_EQ((*rocker)["animator"], "Still");
}

// A line that asks for too much or for nothing sensible stops the run and is named.
TEST_F(Scenario, ScriptLinesBeyondADayOrNotANumberAreBadLines) {
    for (const char* line : {"wait 1e17", "wait 1e30", "wait 86400.5", "wait -1", "wait nan", "wait inf",
                             "frames 99999999999", "frames 1e30", "frames -2", "move 10 10 1e17",
                             "wait load 1e30", "wait load -1"}) {
        PlayResult r = play(std::string("wait 0\n") + line + "\n");
        EXPECT_EQ(r.exitCode, 4) << line << ": " << r.stderrText;
        EXPECT_THAT(r.stderrText, HasSubstr("script.txt:2:")) << line;
    }
    PlayResult fine = play("frames 0\nwait 0\nmove 10 10 0.1\nwait load 1\n");
    EXPECT_EQ(fine.exitCode, 0) << fine.stderrText;
}

TEST_F(Scenario, AScriptOrAssetsFolderThatCannotBeReadIsABadCommandLine) {
    fs::create_directories(dir / "folder");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--script " + shellQuoted(dir / "folder"), "is a folder"},
        {"--script " + shellQuoted(dir / "missing.txt"), "cannot read script"},
        {"--script /dev/null --assets " + shellQuoted(dir / "folder"), "no scenes/"},
        {"--script /dev/null --assets " + shellQuoted(dir / "missing"), "no scenes/"},
    };
    for (const Case& c : cases) {
        GameRun r = runGame(c.args + " --data-dir " + shellQuoted(dir / "data"), dir / "err.txt");
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_THAT(r.stderrText, HasSubstr(c.message)) << c.args;
    }
}

// Without a display the window build says so and stops, rather than drawing
// off screen as fast as it can.
TEST_F(Scenario, TheWindowWithoutADisplaySaysSoAndStops) {
    for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen",
                            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy"}) {
        GameRun r = runGame("--data-dir " + shellQuoted(dir / "data"), dir / "err.txt", env);
        EXPECT_EQ(r.exitCode, 2) << env;
        EXPECT_THAT(r.stderrText, HasSubstr("no display")) << env;
    }
}

// The window loop sleeps what vsync does not wait, and never bursts to catch up.
TEST(FramePacer, KeepsFramesAPeriodApartOnAverageWithoutBursts) {
    const double period = 1.0 / 60;
    struct Case {
        const char* what;
        double work;      // seconds each frame takes up to presenting (vsync: the whole period)
        bool stall;       // one frame at half a second takes a whole second
        int fewest, most;  // frames in the third simulated second
    } cases[] = {
        {"a frame with nothing to do", 0, false, 59, 61},
        {"a frame of half a period", period / 2, false, 59, 61},
        {"vsync waits the whole period", period, false, 59, 61},
        {"a machine too slow for the rate", period * 2, false, 29, 31},
        {"a stall, then frames with nothing to do", 0, true, 59, 61},
    };
    for (const Case& c : cases) {
        ph::FramePacer pacer(period);
        std::vector<double> starts;
        for (double now = 0; now < 3;) {
            now += c.work;
            if (c.stall && starts.size() == 30) now += 1;
            now += pacer.sleepMs(now) / 1000.0;
            starts.push_back(now);
        }
        int third = 0, busiest = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (starts[i] >= 2 && starts[i] < 3) ++third;
            int inWindow = 0;
            for (size_t k = i; k < starts.size() && starts[k] < starts[i] + 0.1; ++k) ++inWindow;
            busiest = std::max(busiest, inWindow);
        }
        EXPECT_GE(third, c.fewest) << c.what;
        EXPECT_LE(third, c.most) << c.what;
        EXPECT_LE(busiest, 7) << c.what << ": no tenth of a second holds more than six frames and a bit";
    }
}

// A changed copy of the scenes runs with --assets; the pictures still come
// from beside the binary.
TEST_F(Scenario, AChangedCopyOfTheScenesRunsFromAnAssetsFolder) {
    fs::create_directories(dir / "copy" / "scenes");
    std::ofstream(dir / "copy" / "scenes" / "Tiny.json")
        << R"({"objects": [{"name": "Only Cup", "components": [{"type": "SpriteRenderer", "sprite": "kitchen/cup_empty"}]}]})";
    PlayResult r = play("wait 0.1\n", "--scene Tiny --assets " + shellQuoted(dir / "copy"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* cup = dumpObject(r.dump, "Only Cup");
    ASSERT_TRUE(cup);
    EXPECT_GT((*cup)["bounds"]["max"][0].get<float>(), (*cup)["bounds"]["min"][0].get<float>())
        << "the baked picture's size is known";
}

// `cmake --install` gives a tree that runs from anywhere on its own files.
TEST_F(Scenario, AnInstalledTreeRunsFromAnotherFolderOnItsOwnAssets) {
    fs::path buildDir = fs::absolute(gameBinary()).parent_path(), prefix = dir / "prefix";
    std::string install = "cmake --install " + shellQuoted(buildDir) + " --prefix " + shellQuoted(prefix) + " >" +
                          shellQuoted(dir / "install.txt") + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << readAll(dir / "install.txt");
    fs::path share = prefix / "share" / "playhouse";
    for (const char* part : {"scenes/Start.json", "templates/Cup.json", "data", "build_settings.json",
                             "art/manifest.json", "art/kitchen/cup_empty.png", "sounds/click.wav"})
        EXPECT_TRUE(fs::exists(share / part)) << part;
    // A scene only the installed tree has shows that it reads its own files.
    std::ofstream(share / "scenes" / "Installed.json")
        << R"({"objects": [{"name": "Only Cup", "components": [{"type": "SpriteRenderer", "sprite": "kitchen/cup_empty"}]}]})";
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "s.txt") << "wait 0.1\n";
    auto run = [&](const std::string& scene) {
        return runGame(scene + " --script s.txt --dump d.json --data-dir data", dir / "err.txt",
                       "cd " + shellQuoted(dir / "elsewhere") + " &&", (prefix / "bin" / "playhouse").string());
    };
    GameRun installed = run("--scene Installed");
    ASSERT_EQ(installed.exitCode, 0) << installed.stderrText;
    json dump = readJson(dir / "elsewhere" / "d.json");
    const json* cup = dumpObject(dump, "Only Cup");
    ASSERT_TRUE(cup);
    EXPECT_GT((*cup)["bounds"]["max"][0].get<float>(), (*cup)["bounds"]["min"][0].get<float>());
    GameRun start = run("");
    ASSERT_EQ(start.exitCode, 0) << start.stderrText;
    EXPECT_EQ(readJson(dir / "elsewhere" / "d.json")["scene"], "Start");
}
