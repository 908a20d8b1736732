// Running the game binary on a script: a fresh directory per test for the
// script, the dump and the data directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace scenario {

namespace fs = std::filesystem;
using nlohmann::json;

inline std::string binary() {
    if (const char* env = std::getenv("PLAYHOUSE_BIN")) return env;
#ifdef PLAYHOUSE_BIN_PATH
    return PLAYHOUSE_BIN_PATH;
#else
    return "build/playhouse";
#endif
}

struct PlayResult {
    int exitCode = -1;
    std::string stderrText;
    json dump;
};

class Scenario : public ::testing::Test {
protected:
    Scenario() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("playhouse-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Scenario() override { fs::remove_all(dir); }

    PlayResult play(const std::string& script, const std::string& extraArgs = "") {
        fs::path scriptFile = dir / "script.txt", dumpFile = dir / "dump.json", errFile = dir / "stderr.txt";
        std::ofstream(scriptFile) << script;
        std::string cmd = "'" + binary() + "' --script '" + scriptFile.string() + "' --dump '" + dumpFile.string() +
                          "' --data-dir '" + (dir / "data").string() + "' " + extraArgs + " 2>'" + errFile.string() + "'";
        PlayResult r;
        int status = std::system(cmd.c_str());
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errFile);
        r.stderrText.assign(std::istreambuf_iterator<char>(err), {});
        std::ifstream in(dumpFile);
        if (in) r.dump = json::parse(in);
        return r;
    }

    static const json* object(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }

    fs::path dir;
};

}  // namespace scenario

using scenario::Scenario;
using scenario::PlayResult;
