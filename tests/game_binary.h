// Where the game binary is for the tests that drive it through its script
// runner, and finding an object in one of its dumps.
#pragma once

#include <cstdlib>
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

// The dumped object at `path`, or null.
inline const nlohmann::json* dumpObject(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}
