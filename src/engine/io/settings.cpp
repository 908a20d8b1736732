#include "engine/io/settings.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "engine/io/files.h"
#include "engine/core/log.h"

namespace ph {

namespace {

using Value = std::variant<std::monostate, long long, double, std::string>;

struct Row {
    std::string key;
    Value value;
};

struct Store {
    sqlite3* db = nullptr;
    std::string file;  // empty when the store lives in memory
    // The file could only be read: its values were copied into a store in
    // memory, which takes this run's writes; they are reported as failed.
    bool readOnly = false;
    bool toldReadOnly = false;  // the first failed write said why; later ones are quiet
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
};

std::mutex g_lock;
Store g_store;

enum class Outcome { Ok, Damaged, Unusable };

struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

// Damage is about the file's content; anything else (permissions, a full
// disk, a lock held by another process) must not cost the player the file.
Outcome classify(int rc) {
    int primary = rc & 0xff;
    return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? Outcome::Damaged : Outcome::Unusable;
}

void finalizeAll(Store& s) {
    for (sqlite3_stmt** st : {&s.get, &s.put, &s.del, &s.delAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.file.clear();
    s.readOnly = false;
    s.toldReadOnly = false;
}

Attempt failure(sqlite3* db, int rc, Outcome forced = Outcome::Ok) {
    Attempt a;
    a.outcome = forced == Outcome::Ok ? classify(rc) : forced;
    a.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return a;
}

// Opens `file` (":memory:" for a store in memory) into `s`, checks it and
// prepares the statements. On failure `s` keeps the handle open when the file
// is damaged (so its readable rows can be salvaged) and is closed otherwise.
Attempt openInto(Store& s, const std::string& file) {
    finalizeAll(s);
    int rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Attempt a = failure(s.db, rc);
        finalizeAll(s);
        return a;
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 2000);

    auto exec = [&](const char* sql) { return sqlite3_exec(s.db, sql, nullptr, nullptr, nullptr); };

    // Checked before anything is written, so a file that turns out damaged is
    // set aside exactly as it was found.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(s.db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failure(s.db, rc);
    std::string verdict;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(check, 0);
        if (!verdict.empty()) verdict += "; ";
        verdict += t ? reinterpret_cast<const char*>(t) : "";
        if (verdict.size() > 300) break;
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return failure(s.db, rc);
    if (verdict != "ok") return {Outcome::Damaged, "integrity check: " + verdict};
    // A file open for reading only (known once it has been read) would fail
    // every write. When we may write it, its own header forbids writing (a
    // later format): that is damage.
    if (sqlite3_db_readonly(s.db, "main") == 1) {
        if (::access(file.c_str(), W_OK) == 0) return {Outcome::Damaged, "the file does not allow writing"};
        finalizeAll(s);
        return {Outcome::Unusable, "the file is write-protected"};
    }

    rc = exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    if (rc != SQLITE_OK) return failure(s.db, rc);

    struct {
        sqlite3_stmt** st;
        const char* sql;
    } statements[] = {
        {&s.get, "SELECT value FROM settings WHERE key = ?1"},
        {&s.put, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&s.del, "DELETE FROM settings WHERE key = ?1"},
        {&s.delAll, "DELETE FROM settings"},
    };
    for (auto& st : statements) {
        rc = sqlite3_prepare_v2(s.db, st.sql, -1, st.st, nullptr);
        // A "settings" table of another layout: not ours to write into.
        if (rc != SQLITE_OK) return failure(s.db, rc, (rc & 0xff) == SQLITE_ERROR ? Outcome::Damaged : Outcome::Ok);
    }
    // WAL with a full sync per commit: a returned write is on disk, and a
    // torn commit is simply not replayed.
    if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return failure(s.db, rc);
    if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return failure(s.db, rc);
    s.file = file == ":memory:" ? std::string() : file;
    return {};
}

// Every row that can still be read, up to the first unreadable page.
std::vector<Row> salvage(sqlite3* db) {
    std::vector<Row> rows;
    if (!db) return rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) != SQLITE_OK) return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
        Row r;
        // Keys are bound with their length and may hold any byte.
        r.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                     static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: r.value = static_cast<long long>(sqlite3_column_int64(st, 1)); break;
            case SQLITE_FLOAT: r.value = sqlite3_column_double(st, 1); break;
            case SQLITE_TEXT: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                r.value = std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, 1)));
                break;
            }
            default: continue;
        }
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
}

bool fileExists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::string asideName(const std::string& file) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = file + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; fileExists(name) || fileExists(name + "-wal"); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Moves the damaged file (and its journals, which belong to it) aside.
bool setAside(const std::string& file, std::string& aside) {
    aside = asideName(file);
    if (::rename(file.c_str(), aside.c_str()) != 0) return false;
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string j = file + suffix;
        if (fileExists(j)) ::rename(j.c_str(), (aside + suffix).c_str());
    }
    ::unlink((file + "-shm").c_str());  // only an index of the WAL, rebuilt on open
    return true;
}

// A file name as an SQLite URI path.
std::string uriOf(const std::string& file) {
    std::string out = "file:";
    for (unsigned char c : file) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", c);
            out += esc;
        }
    }
    return out;
}

// The values of a store that cannot be opened for writing (a read-only data
// directory, say), read without writing anything beside it. A store in WAL
// mode needs its index file to be read, which a read-only folder cannot get;
// with no journal beside it the file alone holds every committed value, so it
// is then read as unchangeable. Empty when even that fails.
std::optional<std::vector<Row>> readOnlyRows(const std::string& file) {
    if (!fileExists(file)) return std::nullopt;
    bool journals = fileExists(file + "-wal") || fileExists(file + "-journal");
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        if (std::string(query) == "?immutable=1" && journals) break;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2((uriOf(file) + query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::optional<std::vector<Row>> rows;
        if (rc == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // A first read shows whether the file can be read this way at all.
            rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr);
            if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) rows = salvage(db);
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(db);
        if (rows) return rows;
    }
    return std::nullopt;
}

bool stepDone(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

void bindKey(sqlite3_stmt* st, std::string_view key) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

bool putLocked(std::string_view key, const Value& v) {
    Store& s = g_store;
    bindKey(s.put, key);
    if (auto* i = std::get_if<long long>(&v))
        sqlite3_bind_int64(s.put, 2, *i);
    else if (auto* d = std::get_if<double>(&v))
        sqlite3_bind_double(s.put, 2, *d);
    else if (auto* t = std::get_if<std::string>(&v))
        sqlite3_bind_text(s.put, 2, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(s.put, 2);
    return stepDone(s.put);
}

bool openLocked(const std::string& dataDir) {
    Files::makeDirs(dataDir);
    std::string file = dataDir + "/" + Settings::kFileName;
    Attempt a = openInto(g_store, file);
    if (a.outcome == Outcome::Ok) return true;

    // Whatever could be read from the file is kept, wherever the store ends up.
    std::vector<Row> rows;
    bool readable = false;
    if (a.outcome == Outcome::Damaged) {
        rows = salvage(g_store.db);
        readable = true;
        finalizeAll(g_store);
        std::string aside;
        if (setAside(file, aside)) {
            Attempt fresh = openInto(g_store, file);
            if (fresh.outcome == Outcome::Ok) {
                size_t kept = 0;
                sqlite3_exec(g_store.db, "BEGIN", nullptr, nullptr, nullptr);
                for (const Row& r : rows) kept += putLocked(r.key, r.value) ? 1 : 0;
                sqlite3_exec(g_store.db, "COMMIT", nullptr, nullptr, nullptr);
                std::string shortAside = aside.substr(aside.rfind('/') + 1);
                Log::line("### SETTINGS: the settings store was damaged (" + a.reason + "); kept it as " + shortAside +
                          " and started a new store with " + std::to_string(kept) + " recovered values");
                return true;
            }
            a = fresh;
        } else {
            a.reason += "; it could not be set aside";
        }
    } else {
        finalizeAll(g_store);
        if (auto found = readOnlyRows(file)) {
            rows = std::move(*found);
            readable = true;
        }
    }
    openInto(g_store, ":memory:");
    if (readable && g_store.db) {
        sqlite3_exec(g_store.db, "BEGIN", nullptr, nullptr, nullptr);
        for (const Row& r : rows) putLocked(r.key, r.value);
        sqlite3_exec(g_store.db, "COMMIT", nullptr, nullptr, nullptr);
        g_store.readOnly = true;
        g_store.file = file;
        Log::line("### SETTINGS: " + file + " can only be read (" + a.reason + "); its " + std::to_string(rows.size()) +
                  " values are used and changes are kept in memory for this run");
        return true;
    }
    Log::line("### SETTINGS: cannot use " + file + " (" + a.reason + "); settings are kept in memory for this run");
    return false;
}

// A write that went into a read-only store's memory: kept for the run, but
// not stored, which the first such write logs.
bool notStoredLocked(std::string_view key) {
    if (!g_store.toldReadOnly)
        Log::line("### SETTINGS: cannot store \"" + std::string(key) + "\": " + g_store.file +
                  " can only be read; changes are kept in memory for this run");
    g_store.toldReadOnly = true;
    return false;
}

bool ensureOpenLocked() {
    if (!g_store.db) openLocked(Files::dataDir());
    return g_store.db != nullptr;
}

Value getLocked(std::string_view key) {
    if (!ensureOpenLocked()) return {};
    sqlite3_stmt* st = g_store.get;
    bindKey(st, key);
    Value out;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER: out = static_cast<long long>(sqlite3_column_int64(st, 0)); break;
            case SQLITE_FLOAT: out = sqlite3_column_double(st, 0); break;
            case SQLITE_TEXT:
                out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(st, 0)));
                break;
            default: out = std::monostate{}; break;
        }
    } else if (rc != SQLITE_DONE) {
        Log::line("### SETTINGS: cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(g_store.db));
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
}

bool writeLocked(std::string_view key, const Value& v) {
    if (!ensureOpenLocked()) return false;
    if (putLocked(key, v)) return g_store.readOnly ? notStoredLocked(key) : true;
    Log::line("### SETTINGS: cannot write \"" + std::string(key) + "\": " + sqlite3_errmsg(g_store.db));
    return false;
}

}  // namespace

bool Settings::open(const std::string& dataDir) {
    std::lock_guard lock(g_lock);
    return openLocked(dataDir);
}

void Settings::close() {
    std::lock_guard lock(g_lock);
    finalizeAll(g_store);
}

bool Settings::isOpen() {
    std::lock_guard lock(g_lock);
    return g_store.db != nullptr;
}

std::string Settings::path() {
    std::lock_guard lock(g_lock);
    return g_store.file;
}

int Settings::getInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(g_lock);
    Value v = getLocked(key);
    auto* i = std::get_if<long long>(&v);
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(*i);
}

float Settings::getFloat(std::string_view key, float defaultValue) {
    std::lock_guard lock(g_lock);
    Value v = getLocked(key);
    auto* d = std::get_if<double>(&v);
    return d ? static_cast<float>(*d) : defaultValue;
}

std::string Settings::getString(std::string_view key, std::string_view defaultValue) {
    std::lock_guard lock(g_lock);
    Value v = getLocked(key);
    auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string(defaultValue);
}

bool Settings::hasKey(std::string_view key) {
    std::lock_guard lock(g_lock);
    if (!ensureOpenLocked()) return false;
    sqlite3_stmt* st = g_store.get;
    bindKey(st, key);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return found;
}

bool Settings::setInt(std::string_view key, int value) {
    std::lock_guard lock(g_lock);
    return writeLocked(key, static_cast<long long>(value));
}

bool Settings::setFloat(std::string_view key, float value) {
    std::lock_guard lock(g_lock);
    // The database would keep NaN as "no value"; refuse it and keep the old one.
    if (std::isnan(value)) {
        Log::line("### SETTINGS: refused to write \"" + std::string(key) + "\": not a number");
        return false;
    }
    return writeLocked(key, static_cast<double>(value));
}

bool Settings::setString(std::string_view key, std::string_view value) {
    std::lock_guard lock(g_lock);
    return writeLocked(key, std::string(value));
}

bool Settings::deleteKey(std::string_view key) {
    std::lock_guard lock(g_lock);
    if (!ensureOpenLocked()) return false;
    bindKey(g_store.del, key);
    if (stepDone(g_store.del)) return g_store.readOnly ? notStoredLocked(key) : true;
    Log::line("### SETTINGS: cannot delete \"" + std::string(key) + "\": " + sqlite3_errmsg(g_store.db));
    return false;
}

bool Settings::deleteAll() {
    std::lock_guard lock(g_lock);
    if (!ensureOpenLocked()) return false;
    if (stepDone(g_store.delAll)) return g_store.readOnly ? notStoredLocked("*") : true;
    Log::line(std::string("### SETTINGS: cannot delete all settings: ") + sqlite3_errmsg(g_store.db));
    return false;
}

}  // namespace ph
