// The key-value settings store: integer, float and string values by string
// key, kept across runs in "settings.db" (SQLite) in the data directory.
//
// Every write is its own transaction, committed with a full sync before the
// call returns: a value whose write returned true survives the process being
// killed at any later moment, and a kill during a write leaves the store
// readable. A store found damaged at open (not a database, failing its
// integrity check, a foreign table layout, a header that forbids writing) is
// renamed aside to "settings.db.damaged-<time>", logged, and replaced by a new
// store holding whatever values could still be read from the old one, so the
// game always starts. A store that can be read but not written (a read-only data
// directory) gives its values, and this run's writes are kept in memory and
// return false, the first of them logging why.
//
// A value has the type it was written with; reading it as another type gives
// the default, as does a missing key. Each call holds the store's lock.
#pragma once

#include <string>
#include <string_view>

namespace ph {

class Settings {
public:
    static constexpr const char* kFileName = "settings.db";

    // Opens (or creates) the store in `dataDir`, closing any open one. When the
    // file cannot be used at all (no permission, disk full), the store lives in
    // memory for this run and false is returned; the reason is logged. A file
    // that can only be read opens (true) with what it holds.
    static bool open(const std::string& dataDir);
    static void close();
    static bool isOpen();
    // The database file in use (also one only read); empty while closed or in
    // memory.
    static std::string path();

    // Reads; an unopened store opens in Files::dataDir() first.
    static int getInt(std::string_view key, int defaultValue = 0);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static bool hasKey(std::string_view key);

    // Writes; true once the value is durably stored.
    static bool setInt(std::string_view key, int value);
    static bool setFloat(std::string_view key, float value);
    static bool setString(std::string_view key, std::string_view value);
    static bool deleteKey(std::string_view key);
    static bool deleteAll();
};

}  // namespace ph
