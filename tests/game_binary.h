// Where the game binary is for the tests that drive it through its script
// runner, running it with a command line of a test's own, and finding an
// object in one of its dumps.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

inline std::string gameBinary() {
    if (const char* env = std::getenv("PLAYHOUSE_BIN")) return env;
#ifdef PLAYHOUSE_BIN_PATH
    return PLAYHOUSE_BIN_PATH;
#else
    return "build/playhouse";
#endif
}

// Quoted for the shell.
inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct GameRun {
    int exitCode = -1;  // -1: killed or not run
    std::string stderrText;
};

// Runs `shellPrefix` (environment settings, `cd DIR &&`, a wrapper) then the
// binary with `args`, at most a minute, with its errors in `errFile`.
inline GameRun runGame(const std::string& args, const std::string& errFile, const std::string& shellPrefix = "",
                       const std::string& binary = gameBinary()) {
    std::string cmd = shellPrefix + " timeout 60 " + shellQuoted(binary) + " " + args + " 2>" + shellQuoted(errFile);
    GameRun r;
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    r.stderrText.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

// The dumped object at `path`, or null.
inline const nlohmann::json* dumpObject(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}
