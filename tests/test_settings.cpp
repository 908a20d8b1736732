// The settings store and the data-directory files: values survive restarts
// and kills, damaged stores never stop the game, file writes are atomic.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.h"
#include "engine/core/log.h"
#include "engine/io/settings.h"
#include "engine/core/time.h"

namespace fs = std::filesystem;
using ph::Files;
using ph::Log;
using ph::Settings;

namespace {

// mkdtemp fills in the six X characters inside tmpl itself and creates the directory, so each call
// yields a new one. The returned pointer points into tmpl, and the conversion to std::string
// copies the path before tmpl goes away. Removing the directory is left to the caller.
std::string makeTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "playhouse-settings-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    return made;
}

// A plain substring search over the log lines gathered since the last Log::clear(). Tests clear
// the log just before the step they check, so that a line from an earlier step cannot satisfy the
// search.
bool logHas(const std::string& part) {
    return std::any_of(Log::lines().begin(), Log::lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Binary mode keeps the bytes exact, which the before-and-after comparisons of whole database
// files need. A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// PRAGMA integrity_check straight on the file, bypassing the store's repair.
std::string integrityOf(const std::string& file) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is reported as a failed open instead of becoming a
    // new, empty database that would pass the check. Read-write access also lets SQLite recover a
    // journal left behind by a killed writer.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite normally hands out a connection even when opening fails. The message belongs to
        // it, so it is copied first, and the connection still has to be closed.
        std::string err = sqlite3_errmsg(db);
        sqlite3_close(db);
        return "open failed: " + err;
    }
    sqlite3_stmt* st = nullptr;
    std::string out;
    // A sound file gives the single row "ok"; a damaged one gives rows describing problems, joined
    // here without a separator. Callers therefore compare with exactly "ok", and an empty result
    // from a failing step counts as damage too.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
        out = std::string("prepare failed: ") + sqlite3_errmsg(db);
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is still alive. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

std::vector<std::string> asideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        // rfind with position 0 is a prefix test. Names containing "-wal" are passed over, so a
        // store set aside together with its journal counts once.
        if (n.rfind("settings.db.damaged-", 0) == 0 && n.find("-wal") == std::string::npos) out.push_back(n);
    }
    return out;
}

// Gives each test its own directory and points both Files and Settings at it. Both are used
// through static calls and keep their state between tests, so SetUp and TearDown must set and undo
// it in pairs.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ph::Time::reset();
        // Cleared before the store is opened, so the log holds only lines from this test,
        // including those written while opening.
        Log::clear();
        dir_ = makeTempDir();
        Files::setDataDir(dir_);
        ASSERT_TRUE(Settings::open(dir_));
    }
    void TearDown() override {
        // The store is closed while its files still exist; only then is the directory deleted. The
        // error_code overload keeps a failed removal from throwing out of TearDown.
        Settings::close();
        Files::setDataDir("");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string db() const { return dir_ + "/settings.db"; }
    // Drops the connection, so values read afterwards must come from the file. A failed ASSERT
    // here leaves only this helper; the calling test goes on.
    void reopen() {
        Settings::close();
        ASSERT_TRUE(Settings::open(dir_));
    }

    std::string dir_;
};

// ---------------------------------------------------------------- values

TEST_F(SettingsTest, ValuesOfEachTypeSurviveAReopen) {
    // The explicit length keeps the zero byte and the "b" after it; built from the literal alone
    // the string would end after "a".
    const std::string nul("a\0b", 3);
    struct Case {
        std::string key;
        int i;
        float f;
        std::string s;
    } cases[] = {
        {"HeartsCount", 7, 0.25f, "x"},
        {"Gift_on_plank", INT_MIN, -1e30f, ""},
        {"'; DROP TABLE settings; --", INT_MAX, 3.5f, "'); DELETE FROM settings; --"},
        {"ключ 🎁", 0, 0.0f, "Ünïcode ✓"},
        {nul, -1, 1e-7f, nul},
    };
    // The suffixes give each case three separate keys, so the three types do not overwrite each
    // other. The keys and texts include SQL quotes, non-ASCII text and a zero byte, all of which
    // must come back as plain data.
    for (const auto& c : cases) {
        ASSERT_TRUE(Settings::setInt(c.key + "_i", c.i));
        ASSERT_TRUE(Settings::setFloat(c.key + "_f", c.f));
        ASSERT_TRUE(Settings::setString(c.key + "_s", c.s));
    }
    reopen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The default 99 differs from each stored number, so a lost value cannot pass for a stored
        // one. The floats are compared exactly, so even 1e-7f and -1e30f may not lose precision on
        // the way.
        EXPECT_EQ(Settings::getInt(c.key + "_i", 99), c.i);
        EXPECT_EQ(Settings::getFloat(c.key + "_f", 99), c.f);
        EXPECT_EQ(Settings::getString(c.key + "_s", "default"), c.s);
        EXPECT_TRUE(Settings::hasKey(c.key + "_s"));
    }
    EXPECT_EQ(integrityOf(db()), "ok");
}

TEST_F(SettingsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    Settings::setInt("n", 5);
    Settings::setString("s", "5");
    Settings::setFloat("f", 5.0f);
    EXPECT_EQ(Settings::getInt("absent", 42), 42);
    EXPECT_EQ(Settings::getFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(Settings::getString("absent", "none"), "none");
    EXPECT_FALSE(Settings::hasKey("absent"));
    // A value keeps the type it was written with.
    EXPECT_EQ(Settings::getInt("s", -1), -1);
    // No conversion happens even where it would lose nothing: 5.0f is a whole number, yet it is
    // not readable as an int, just as the text "5" is not.
    EXPECT_EQ(Settings::getInt("f", -1), -1);
    EXPECT_EQ(Settings::getFloat("n", -1), -1);
    EXPECT_EQ(Settings::getString("n", "d"), "d");
    // Writing another type replaces the value.
    Settings::setString("n", "now text");
    EXPECT_EQ(Settings::getInt("n", -1), -1);
    EXPECT_EQ(Settings::getString("n"), "now text");
}

TEST_F(SettingsTest, DeleteKeyAndDeleteAll) {
    Settings::setInt("a", 1);
    Settings::setInt("b", 2);
    EXPECT_TRUE(Settings::deleteKey("a"));
    // Deleting a key that does not exist still returns true, so the result does not tell whether
    // the key was there.
    EXPECT_TRUE(Settings::deleteKey("never there"));
    EXPECT_FALSE(Settings::hasKey("a"));
    EXPECT_EQ(Settings::getInt("b"), 2);
    EXPECT_TRUE(Settings::deleteAll());
    // Reading through a new connection shows that the wipe reached the file and not just the open
    // store.
    reopen();
    EXPECT_FALSE(Settings::hasKey("b"));
    Settings::setInt("c", 3);  // still writable after wiping
    EXPECT_EQ(Settings::getInt("c"), 3);
}

TEST_F(SettingsTest, NotANumberIsRefusedAndKeepsTheOldValue) {
    Settings::setFloat("volume", 0.75f);
    // SQLite stores a NaN as NULL, which could not be read back as a float. The refusal must come
    // before the old row is touched, as the next check expects 0.75 to be still there. Infinity
    // has no such problem and is accepted below.
    EXPECT_FALSE(Settings::setFloat("volume", std::nanf("")));
    EXPECT_EQ(Settings::getFloat("volume"), 0.75f);
    EXPECT_TRUE(logHas("not a number"));
    EXPECT_TRUE(Settings::setFloat("volume", INFINITY));
    EXPECT_EQ(Settings::getFloat("volume"), INFINITY);
}

TEST_F(SettingsTest, AnUnopenedStoreOpensInTheDataDirectory) {
    Settings::setInt("HeartsCount", 4);
    Settings::close();
    EXPECT_EQ(Settings::getInt("HeartsCount"), 4);  // opened on demand in Files::dataDir()
    EXPECT_EQ(Settings::path(), db());
}

// ---------------------------------------------------------------- damage

TEST_F(SettingsTest, DamagedStoreIsSetAsideAndReplacedByAnEmptyOne) {
    // Each damage function receives the path of a closed store holding 300 values and changes the
    // file in its own way. All must end the same: old file moved aside unchanged, empty store in
    // its place.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"garbage", [](const std::string& f) { spit(f, std::string(5000, '\x5a') + "not a database"); }},
        {"truncated",
         [](const std::string& f) {
             std::string bytes = slurp(f);
             // Keeps the first third of the file: the header is intact but describes pages that
             // are gone.
             spit(f, bytes.substr(0, bytes.size() / 3));
         }},
        {"header only", [](const std::string& f) { spit(f, slurp(f).substr(0, 40)); }},
        {"foreign table", [](const std::string& f) {
             // The result is a valid database in SQLite's eyes, but its settings table has the
             // wrong columns. The old file is removed first, since otherwise CREATE TABLE would
             // meet the existing table and fail.
             fs::remove(f);
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE settings (a INTEGER)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::close();
        // Empties the directory between cases, so that files set aside by the previous case do not
        // upset the count of exactly one below. The paths are collected first so the directory
        // does not change while it is being walked.
        std::vector<fs::path> old;
        for (auto& e : fs::directory_iterator(dir_)) old.push_back(e.path());
        for (auto& p : old) fs::remove(p);
        ASSERT_TRUE(Settings::open(dir_));
        for (int i = 0; i < 300; ++i) Settings::setString("k" + std::to_string(i), std::string(100, 'v'));
        Settings::close();
        c.damage(db());
        // Taken after the damage and before the store is opened, as the reference for the file
        // that is set aside.
        std::string damagedBytes = slurp(db());
        Log::clear();

        EXPECT_TRUE(Settings::open(dir_));
        EXPECT_TRUE(logHas("### SETTINGS: the settings store was damaged"));
        auto aside = asideFiles(dir_);
        // Fatal, because aside[0] is used right after it.
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of the failure message.
        EXPECT_TRUE(slurp(dir_ + "/" + aside[0]) == damagedBytes) << "the damaged file was changed";
        EXPECT_TRUE(logHas(aside[0]));
        // A working, empty store.
        EXPECT_FALSE(Settings::hasKey("k0"));
        EXPECT_TRUE(Settings::setInt("HeartsCount", 3));
        EXPECT_EQ(Settings::getInt("HeartsCount"), 3);
        Settings::close();
        EXPECT_EQ(integrityOf(db()), "ok");
    }
}

TEST_F(SettingsTest, ValuesStillReadableInADamagedStoreAreKept) {
    // Starting at 10000 gives all keys five digits, so they sort in number order. The values alone
    // take 2000 * 60 = 120000 bytes, well over the eight pages required below.
    for (int i = 0; i < 2000; ++i) Settings::setString("gift" + std::to_string(10000 + i), std::string(60, 'g'));
    Settings::setInt("HeartsCount", 6);  // sorts first: on the first leaf page
    const std::string nulKey("Heart\0s", 7);
    Settings::setInt(nulKey, 9);
    Settings::close();
    {
        // Garbage over one page near the end of the file.
        std::fstream f(db(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0, std::ios::end);
        auto size = static_cast<long>(f.tellp());
        ASSERT_GT(size, 8 * 4096);
        // Overwrites the third page from the end: in a file of 40 pages that is page 38, from byte
        // 37 * 4096. The early pages with the header and the first keys stay intact.
        f.seekp(size - 3 * 4096);
        // The fixed seed writes the same garbage on each run.
        std::mt19937 rng(7);
        for (int i = 0; i < 4096; ++i) f.put(static_cast<char>(rng()));
    }
    // Makes sure the garbage hit a page in use; otherwise the checks below would say nothing about
    // recovery.
    ASSERT_NE(integrityOf(db()), "ok");

    EXPECT_TRUE(Settings::open(dir_));
    EXPECT_TRUE(logHas("damaged"));
    EXPECT_EQ(Settings::getInt("HeartsCount"), 6);
    EXPECT_EQ(Settings::getInt(nulKey), 9) << "a key is kept whole, whatever bytes it holds";
    int kept = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string v = Settings::getString("gift" + std::to_string(10000 + i), "missing");
        // Values on the lost page may be missing, but one that is found must be whole. The count
        // must end strictly between 0 and 2000: some rows were rescued and some were really lost.
        if (v == "missing") continue;
        EXPECT_EQ(v, std::string(60, 'g'));
        ++kept;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 2000);
    EXPECT_EQ(asideFiles(dir_).size(), 1u);
    Settings::close();
    EXPECT_EQ(integrityOf(db()), "ok");
}

TEST_F(SettingsTest, AStoreWhoseHeaderForbidsWritingIsSetAsideWithItsValues) {
    Settings::setInt("HeartsCount", 6);
    Settings::setString("gift.teddy", "1");
    Settings::close();
    {
        // The format's write version, as a later release of the format would set it.
        std::fstream f(db(), std::ios::in | std::ios::out | std::ios::binary);
        // Byte 18 of the header holds the write version and byte 19 the read version. Only the
        // first is changed, so SQLite can still read the values but refuses to write. That is why
        // both values are expected in the new store.
        f.seekp(18);
        f.put('\x03');
    }
    Log::clear();
    EXPECT_TRUE(Settings::open(dir_));
    EXPECT_TRUE(logHas("### SETTINGS: the settings store was damaged"));
    EXPECT_EQ(asideFiles(dir_).size(), 1u);
    EXPECT_EQ(Settings::getInt("HeartsCount"), 6);
    EXPECT_EQ(Settings::getString("gift.teddy"), "1");
    EXPECT_TRUE(Settings::setInt("HeartsCount", 7)) << "the new store takes writes";
    reopen();
    EXPECT_EQ(Settings::getInt("HeartsCount"), 7);
}

TEST_F(SettingsTest, AStoreThatCannotBeOpenedIsNotSetAside) {
    Settings::close();
    fs::remove(db());
    fs::create_directory(db());  // something in the way that is not a damaged database
    Log::clear();
    EXPECT_FALSE(Settings::open(dir_));
    EXPECT_TRUE(logHas("kept in memory for this run"));
    EXPECT_TRUE(asideFiles(dir_).empty());
    EXPECT_TRUE(fs::is_directory(db()));
    // The game still runs on a store in memory.
    EXPECT_TRUE(Settings::setInt("HeartsCount", 2));
    EXPECT_EQ(Settings::getInt("HeartsCount"), 2);
    // An empty path marks a store that lives only in memory.
    EXPECT_EQ(Settings::path(), "");
}

// ---------------------------------------------------------------- read-only

// Runs `body` in a child that cannot write the data directory (made
// read-only, and as root the child gives up root, which ignores that); the
// child's lines "name=value" come back as a map. Empty when the child could
// not give up root.
std::map<std::string, std::string> inReadOnlyChild(const std::string& dir,
                                                   const std::function<void(std::map<std::string, std::string>&)>& body) {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir)) files.push_back(e.path().string());
    // The files lose write permission and the directory does too. The latter stops the child from
    // creating journals or renaming the store, which file permissions alone would not.
    for (const auto& f : files) ::chmod(f.c_str(), 0444);
    ::chmod(dir.c_str(), 0555);
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The group is changed first, because a process that has given up root may no longer
        // change it. Exit code 77 leads to the empty map described above.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        std::map<std::string, std::string> out;
        // The child has its own copy of memory, so what the body puts in the map reaches the
        // parent only through the pipe. _exit then ends the child without running the rest of the
        // test program.
        body(out);
        std::string text;
        for (const auto& [k, v] : out) text += k + "=" + v + "\n";
        if (::write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(4);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    // Reads until every write end is closed, which is why the parent closes its own first. Reading
    // before waitpid keeps a child with much to say from blocking on a full pipe.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(dir.c_str(), 0700);
    // Write permission is restored so that later cases and TearDown can remove the files.
    for (const auto& f : files) ::chmod(f.c_str(), 0644);
    std::map<std::string, std::string> out;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out;
    std::istringstream lines(text);
    // Splits at the first "=", so a value may contain further ones. A line break inside a name or
    // value would split the entry; the callers' entries have none.
    for (std::string line; std::getline(lines, line);)
        if (size_t eq = line.find('='); eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    return out;
}

TEST_F(SettingsTest, AStoreThatCanOnlyBeReadGivesItsValuesAndKeepsWritesForTheRun) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> alter;  // null: a sound store, closed
    } cases[] = {
        {"sound", nullptr},
        {"its last writes still in the journal", [this](const std::string&) {
             // A run that ended without closing the store leaves its journal.
             pid_t pid = ::fork();
             // The child opens its own connection and exits without closing it, so the value 3
             // stays in the -wal file instead of being moved into the database.
             if (pid == 0) {
                 Settings::open(dir_);
                 ::_exit(Settings::setInt("HeartsCount", 3) ? 0 : 1);
             }
             int status = 0;
             ::waitpid(pid, &status, 0);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             ASSERT_TRUE(fs::exists(db() + "-wal"));
         }},
        {"damaged past its first page", [](const std::string& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(0, std::ios::end);
             auto size = static_cast<long>(io.tellp());
             io.seekp(size - 3 * 4096);
             std::mt19937 rng(11);
             for (int i = 0; i < 4096; ++i) io.put(static_cast<char>(rng()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::close();
        for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        ASSERT_TRUE(Settings::open(dir_));
        ASSERT_TRUE(Settings::setInt("Agreed", 1));  // sorts before the gifts: on the first leaf page
        ASSERT_TRUE(Settings::setString("DeviceId", "7c1e"));
        ASSERT_TRUE(Settings::setFloat("Volume", 0.25f));
        // 300 values of 200 bytes make 60000 bytes, over the eight pages (32768 bytes) asserted
        // below, so garbage three pages from the end stays clear of the first keys.
        for (int i = 0; i < 300; ++i) Settings::setString("gift" + std::to_string(10000 + i), std::string(200, 'g'));
        Settings::close();
        ASSERT_GT(fs::file_size(db()), 8u * 4096);
        // A clean close leaves no journal. After this only the second case has a -wal file, which
        // the expected HeartsCount further down relies on.
        ASSERT_FALSE(fs::exists(db() + "-wal"));
        ASSERT_FALSE(fs::exists(db() + "-journal"));
        if (c.alter) c.alter(db());
        // Taken after the alteration, so the final comparison covers only what the read-only run
        // did.
        const std::string before = slurp(db());

        auto got = inReadOnlyChild(dir_, [&](std::map<std::string, std::string>& out) {
            Log::clear();
            out["open"] = std::to_string(Settings::open(dir_));
            out["path"] = Settings::path();
            out["Agreed"] = std::to_string(Settings::getInt("Agreed", -1));
            out["DeviceId"] = Settings::getString("DeviceId", "none");
            out["Volume"] = std::to_string(Settings::getFloat("Volume", -1));
            out["HeartsCount before"] = std::to_string(Settings::getInt("HeartsCount", -1));
            out["write"] = std::to_string(Settings::setInt("HeartsCount", 4));
            out["write again"] = std::to_string(Settings::setInt("HeartsCount", 5));
            out["delete"] = std::to_string(Settings::deleteKey("DeviceId"));
            out["HeartsCount"] = std::to_string(Settings::getInt("HeartsCount", -1));
            out["deleted"] = std::to_string(Settings::hasKey("DeviceId"));
            int told = 0;
            // Each matching line adds 1. Two sets and one delete fail, yet the expected total is
            // 1.
            for (const auto& l : Log::lines()) told += l.find("cannot store") != std::string::npos;
            out["told"] = std::to_string(told);
        });
        if (got.empty()) GTEST_SKIP() << "the child could not give up root";
        EXPECT_EQ(got["open"], "1");
        EXPECT_EQ(got["path"], db());
        EXPECT_EQ(got["Agreed"], "1") << "the player who agreed is not asked again";
        EXPECT_EQ(got["DeviceId"], "7c1e") << "the device keeps its id";
        EXPECT_EQ(got["Volume"], std::to_string(0.25f));
        // Read before the child writes anything. Only the journal case has a stored value, so 3
        // shows that the journal is read even when nothing can be written; the other cases give
        // the default -1.
        EXPECT_EQ(got["HeartsCount before"], fs::exists(db() + "-wal") ? "3" : "-1");
        EXPECT_EQ(got["write"], "0") << "a write that cannot be stored says so";
        EXPECT_EQ(got["write again"], "0");
        EXPECT_EQ(got["delete"], "0");
        EXPECT_EQ(got["HeartsCount"], "5") << "writes hold for the run";
        EXPECT_EQ(got["deleted"], "0");
        EXPECT_EQ(got["told"], "1") << "one line for all the writes";
        EXPECT_TRUE(slurp(db()) == before) << "the file was changed";
        // Holds for the damaged case as well: in a directory that cannot be written the store
        // stays where it is.
        EXPECT_TRUE(asideFiles(dir_).empty());
    }
}

// ---------------------------------------------------------------- kills

// A child writes numbered values and reports each write that returned; it is
// killed at random moments. Every reported value must be there afterwards
// and the file must pass its integrity check.
TEST_F(SettingsTest, ReturnedWritesSurviveSigkill) {
    constexpr int kRounds = 40;
    std::mt19937 rng(20261222);
    // The child inherits this number through fork and starts writing from it.
    int next = 0;
    int confirmed = -1;  // highest number known written
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Settings::close();  // a connection must not cross a fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Settings::open(dir_);
            for (int i = next;; ++i) {
                if (!Settings::setInt("n" + std::to_string(i), i)) ::_exit(3);
                if (!Settings::setString("last", std::to_string(i))) ::_exit(3);
                // The number is sent only after both writes have returned, so what the parent
                // reads is a promise that they are stored. Such small pipe writes are atomic, so a
                // kill cannot leave half a number.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(fds[1]);
        // Between 0.5 and 30 milliseconds, so a kill may land while the store is still opening as
        // well as in the middle of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, 30000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that ended through _exit(3) or _exit(4) had a failing write, which must not be
        // mistaken for a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
        // Numbers already in the pipe outlive the child. The loop keeps the last one, or -1 when
        // the child was killed before reporting.
        int reported = -1, value = 0;
        while (::read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        ::close(fds[0]);
        // A round that reports nothing must not lower what earlier rounds have confirmed.
        confirmed = std::max(confirmed, reported);

        // Checked before Settings::open, whose repair could otherwise hide the damage.
        ASSERT_EQ(integrityOf(db()), "ok");
        Log::clear();
        ASSERT_TRUE(Settings::open(dir_));
        ASSERT_FALSE(logHas("damaged"));
        for (int j = 0; j <= confirmed; ++j) ASSERT_EQ(Settings::getInt("n" + std::to_string(j), -1), j);
        if (confirmed >= 0) {
            // The child may have stored more than it managed to report: killed after storing
            // "last" as 8 but before sending 8, it leaves reported at 7, so anything from 7 up is
            // right.
            EXPECT_GE(std::stoi(Settings::getString("last", "-1")), reported);
        }
        // With 7 confirmed the next child starts at 8. If 8 was already stored but not reported,
        // it is written again with the same value.
        next = confirmed + 1;
    }
    EXPECT_GT(confirmed, 0) << "no write ever returned before a kill";
    EXPECT_TRUE(asideFiles(dir_).empty());
    // The sleeps add up to at most 40 * 30 ms = 1.2 seconds, so the limit mostly bounds the time
    // spent opening, writing and checking the store.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// ---------------------------------------------------------------- files

class FilesTest : public SettingsTest {};

TEST_F(FilesTest, WriteReplacesWholeFilesAndLeavesNoTemporaries) {
    // A missing file gives no value, while the empty file below gives a value that is an empty
    // string; callers can tell them apart.
    EXPECT_FALSE(Files::readData("kvp_game_icon_0.xml").has_value());
    ASSERT_TRUE(Files::writeData("kvp_game_icon_0.xml", "<first/>"));
    ASSERT_TRUE(Files::writeData("kvp_game_icon_0.xml", "<second/>"));
    EXPECT_EQ(Files::readData("kvp_game_icon_0.xml").value(), "<second/>");
    ASSERT_TRUE(Files::writeData("empty.png", ""));
    EXPECT_EQ(Files::readData("empty.png").value(), "");
    auto all = Files::listData("*.tmp*");
    EXPECT_TRUE(all.empty());
}

TEST_F(FilesTest, AReaderNeverSeesHalfAFile) {
    // Different letters and lengths make a cut or mixed file differ from both texts.
    const std::string a(300000, 'a'), b(200000, 'b');
    ASSERT_TRUE(Files::writeData("record.xml", a));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            auto text = Files::readData("record.xml");
            // A failed read counts as torn too, so the file may not vanish even briefly while it
            // is being replaced.
            if (!text || (*text != a && *text != b)) ++torn;
        }
    });
    // The file starts as a, so writing b on even and a on odd turns changes the content each time.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Files::writeData("record.xml", i % 2 ? a : b));
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    ASSERT_TRUE(Files::writeData("keep.xml", "old"));
    fs::create_directory(dir_ + "/blocked.xml");  // a directory cannot be replaced by a file
    Log::clear();
    EXPECT_FALSE(Files::writeData("blocked.xml", "new"));
    EXPECT_TRUE(logHas("### FILES: cannot write"));
    // A missing parent directory is not created by the write; the call returns false.
    EXPECT_FALSE(Files::write(dir_ + "/no/such/dir/file.xml", "x"));
    EXPECT_EQ(Files::readData("keep.xml").value(), "old");
    EXPECT_TRUE(Files::listData("*.tmp*").empty());
}

TEST_F(FilesTest, DataNamesMayNotLeaveTheDataDirectory) {
    for (const char* bad : {"", ".", "..", "../settings.db", "a/b", "/etc/passwd", "..\\x"}) {
        SCOPED_TRACE(bad);
        // A bad name throws instead of returning false as a failed write does. The backslash is
        // refused as well, although it is an ordinary character in Linux file names.
        EXPECT_THROW(Files::dataPath(bad), ph::FileError);
        EXPECT_THROW(Files::writeData(bad, "x"), ph::FileError);
    }
    // The length of 3 keeps the zero byte; a C file call would end the name there and use "a".
    EXPECT_THROW(Files::dataPath(std::string("a\0b", 3)), ph::FileError);
    EXPECT_EQ(Files::dataPath("..kvp"), dir_ + "/..kvp");  // dots inside a name are fine
}

TEST_F(FilesTest, ListingByMask) {
    for (const char* n : {"kvp_game_icon_0.xml", "kvp_game_icon_12.xml", "kvp_game_icon_0.png", "kvp_banner.xml",
                          "xkvp_game_icon_1.xml", "kvp_game_icon_.xml"})
        ASSERT_TRUE(Files::writeData(n, "x"));
    fs::create_directory(dir_ + "/kvp_game_icon_9.xml");  // directories are not listed
    // The expected order is sorted by name, "." before digits. The star may stand for nothing, as
    // in kvp_game_icon_.xml, but the mask must match from the first character, which rules out the
    // xkvp file.
    EXPECT_EQ(Files::listData("kvp_game_icon_*.xml"),
              (std::vector<std::string>{"kvp_game_icon_.xml", "kvp_game_icon_0.xml", "kvp_game_icon_12.xml"}));
    // The question mark takes exactly one character, so neither the name with 12 nor the one
    // without a number matches.
    EXPECT_EQ(Files::listData("kvp_game_icon_?.*"),
              (std::vector<std::string>{"kvp_game_icon_0.png", "kvp_game_icon_0.xml"}));
    EXPECT_TRUE(Files::listData("nothing*").empty());
}

// The name ending in .xmlx.xml needs a star that can try again: stopping at the first ".xml" would
// leave "x.xml" unmatched. "*.*" requires a real dot, and an empty mask does not match a name with
// characters in it.
TEST(FilesMask, Matching) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"kvp_game_icon_*.xml", "kvp_game_icon_3.xml", true},
        {"kvp_game_icon_*.xml", "kvp_game_icon_3.xml.bak", false},
        {"kvp_game_icon_*.xml", "kvp_game_icon_3.xmlx.xml", true},
        {"*", "", true},
        {"*.*", "noext", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"?", "", false},
        {"", "x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Files::matchesMask(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

TEST(FilesDataDir, DefaultFollowsTheUsersDataDirectory) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards oldXdg only tells
    // whether the variable was set, so that an unset one is unset again and not left empty.
    std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data/", 1);
    EXPECT_EQ(Files::defaultDataDir(), "/srv/data/playhouse");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    // A relative XDG_DATA_HOME is ignored, and the path falls back to the one under HOME.
    EXPECT_EQ(Files::defaultDataDir(), std::string(std::getenv("HOME")) + "/.local/share/playhouse");
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(FilesDataDir, IsCreatedOnDemand) {
    std::string base = makeTempDir();
    Files::setDataDir(base + "/deep/er/");
    // The trailing slash is dropped, and by the time this call returns both missing levels, deep
    // and er, must exist.
    EXPECT_EQ(Files::dataDir(), base + "/deep/er");
    EXPECT_TRUE(fs::is_directory(base + "/deep/er"));
    // Files keeps its directory between tests, so it is pointed away before the directory is
    // removed.
    Files::setDataDir("");
    fs::remove_all(base);
}

}  // namespace
