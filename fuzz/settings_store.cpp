// The settings store opened on any file as its settings.db: it must open
// (setting a damaged file aside), keep every value that could still be read
// from the file, and take writes afterwards.
#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "fuzz_support.h"
#include "engine/core/log.h"
#include "engine/io/settings.h"

namespace {

using Value = std::variant<long long, double, std::string>;

// The values a plain reader gets from the file, read without touching it.
std::map<std::string, Value> readable(const std::string& file) {
    std::map<std::string, Value> out;
    sqlite3* db = nullptr;
    // With immutable=1 SQLite takes no locks and ignores any journal or WAL beside the file, so
    // this look leaves the bytes as they were for the store to open.
    std::string uri = "file:" + file + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when the open fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) == SQLITE_OK) {
        // The loop ends on an error as well as at the end, so rows read before a damaged page
        // still count.
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER: out[key] = static_cast<long long>(sqlite3_column_int64(st, 1)); break;
                case SQLITE_FLOAT: out[key] = sqlite3_column_double(st, 1); break;
                case SQLITE_TEXT:
                    out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                           static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                    break;
                // The file may repeat a key. The last row wins, so a later blob or null drops an
                // earlier value for that key.
                default: out.erase(key); break;
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzz::scratch() / "data";
    ph::Settings::close();
    fuzz::emptyDir(dir);
    ph::Log::clear();
    const std::string file = (dir / ph::Settings::kFileName).string();
    fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    // Must come before open, which may repair or set aside the file.
    const auto before = readable(file);

    ph::Settings::open(dir.string());
    for (const auto& [key, value] : before) {
        if (auto* i = std::get_if<long long>(&value)) {
            if (*i < INT32_MIN || *i > INT32_MAX) continue;  // not an int the game wrote
            // The fallback differs from the expected value in every bit (5 gives -6), so a missing
            // key cannot pass as found.
            if (ph::Settings::getInt(key, static_cast<int>(~*i)) != *i) fuzz::broken("lost an integer: " + key);
        } else if (auto* d = std::get_if<double>(&value)) {
            float f = ph::Settings::getFloat(key, NAN);
            // NAN equals nothing, so a missing key fails this test. The stored double is narrowed
            // first because getFloat returns a float.
            if (!(f == static_cast<float>(*d))) fuzz::broken("lost a number: " + key);
        } else if (ph::Settings::getString(key, "\x01missing") != std::get<std::string>(value)) {
            fuzz::broken("lost a text: " + key);
        }
    }
    // Comes after the loop because the file may itself hold HeartsCount, and this write would
    // replace the value being checked.
    if (!ph::Settings::setInt("HeartsCount", 5) || ph::Settings::getInt("HeartsCount") != 5)
        fuzz::broken("a write after opening did not hold");
    ph::Settings::close();
    return 0;
}
