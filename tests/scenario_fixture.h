// Runs the game binary headless on a script and reads back its dump: the
// fixture for scenarios played through the real scenes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "game_binary.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace scenario {

// Plays a script in the real game as a child process and hands back its exit code, error text and
// final dump as JSON. Scenario gives each test a temporary folder for the script, the outputs and
// the player's data. Because the data folder stays the same between play() calls, a later run in
// one test starts from what an earlier one saved. The remaining helpers find objects, points and
// sound counts in a dump.
inline std::string binary() { return gameBinary(); }

struct PlayResult {
    int exitCode = -1;
    std::string stderrText;
    // Stays a null JSON value if the run left no dump file to read.
    json dump;
};

class Scenario : public ::testing::Test {
protected:
    // The test's name and the process id together keep tests that run at the same time out of each
    // other's folders.
    Scenario() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("playhouse-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Scenario() override { fs::remove_all(dir); }

    PlayResult play(const std::string& script, const std::string& extraArgs = "") {
        fs::path scriptFile = dir / "script.txt", dumpFile = dir / "dump.json", errFile = dir / "stderr.txt";
        // The temporary stream closes at the end of the statement, so the script is fully on disk
        // before the game starts.
        std::ofstream(scriptFile) << script;
        if (const char* keep = std::getenv("PLAYHOUSE_KEEP_SCRIPT")) std::ofstream(keep, std::ios::app) << script << "#----\n";
        // The scene option is left out when `scene` is empty or the extra arguments already name
        // one, so it is not given twice. The extra arguments go in unquoted, so one string can
        // carry several options.
        std::string cmd = "'" + binary() + "' --script '" + scriptFile.string() + "' --dump '" + dumpFile.string() +
                          "' --data-dir '" + (dir / "data").string() + "' " +
                          (scene.empty() || extraArgs.find("--scene") != std::string::npos ? "" : "--scene " + scene + " ") + extraArgs + " 2>'" + errFile.string() + "'";
        PlayResult r;
        int status = std::system(cmd.c_str());
        // std::system() returns a wait status, not the exit code: exit code 3 comes back as 768 on
        // Linux. A run ended by a signal gives -1.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errFile);
        r.stderrText.assign(std::istreambuf_iterator<char>(err), {});
        std::ifstream in(dumpFile);
        if (in) r.dump = json::parse(in);
        return r;
    }

    // Returns the first match in the dump's order; where names repeat, object() tells them apart
    // by path. The pointer is into `dump` and lasts only as long as it.
    static const json* named(const json& dump, const std::string& name) {
        for (const json& o : dump["objects"])
            if (o["name"] == name) return &o;
        return nullptr;
    }
    static const json* object(const json& dump, const std::string& path) { return dumpObject(dump, path); }

    fs::path dir;
    // The game opens at the agreement; scenarios play in the house unless told otherwise.
    std::string scene = "GamePlay";
};

// Points and counts read from a dump, shared by the scenarios.
struct Point {
    float x = 0, y = 0;
};
inline Point positionOf(const json& o) { return {o["position"][0].get<float>(), o["position"][1].get<float>()}; }
inline Point centreOf(const json& box) {
    return {(box["min"][0].get<float>() + box["max"][0].get<float>()) / 2,
            (box["min"][1].get<float>() + box["max"][1].get<float>()) / 2};
}
inline int played(const json& dump, const std::string& clip) {
    return static_cast<int>(std::count(dump["sounds"].begin(), dump["sounds"].end(), clip));
}

}  // namespace scenario

using scenario::PlayResult;
using scenario::Scenario;
