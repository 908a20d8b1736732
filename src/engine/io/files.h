// The persistent data directory and whole-file reads and writes.
//
// A write replaces the file atomically: the bytes go to a temporary file in
// the same directory, are flushed to disk and the temporary file is renamed
// over the old one, so a reader sees either the old or the new file, never
// half of one, even when the game is killed mid-write.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ph {

// A bad file name handed to the data-directory helpers.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Files {
public:
    // The data directory. Until one is set, the user's data directory:
    // $XDG_DATA_HOME/playhouse, else ~/.local/share/playhouse.
    static void setDataDir(std::string dir);
    // Created on demand (with its parents); the path has no trailing '/'.
    static std::string dataDir();
    static std::string defaultDataDir();

    // Any path.
    static bool exists(const std::string& path);
    // The whole file; nullopt when it is missing or cannot be read.
    static std::optional<std::string> read(const std::string& path);
    // Atomic replace. False (and a log line naming the reason) on failure;
    // the old file is then untouched.
    static bool write(const std::string& path, std::string_view data);
    static bool remove(const std::string& path);
    // mkdir -p; false when the directory could not be made.
    static bool makeDirs(const std::string& dir);

    // Files directly in the data directory, by bare name. A name that is empty,
    // holds a path separator or a NUL, or is "." or "..", throws FileError.
    static std::string dataPath(std::string_view name);
    static bool dataExists(std::string_view name) { return exists(dataPath(name)); }
    static std::optional<std::string> readData(std::string_view name) { return read(dataPath(name)); }
    static bool writeData(std::string_view name, std::string_view data) { return write(dataPath(name), data); }
    static bool removeData(std::string_view name) { return remove(dataPath(name)); }
    // Names of the regular files of the data directory (no subdirectories)
    // matching `mask` ('*' any run, '?' one character), sorted.
    static std::vector<std::string> listData(std::string_view mask);

    static bool matchesMask(std::string_view mask, std::string_view name);
    static bool isPlainName(std::string_view name);
};

}  // namespace ph
