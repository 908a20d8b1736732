/*
 * Keeps the game's files on disk through POSIX calls: it picks and creates the data directory,
 * reads whole files and replaces them atomically. Bare names pass through dataPath, which checks
 * them and prefixes the directory; read, write, exists and remove then work on the resulting path.
 * The chosen directory is the state shared between threads, guarded by g_dirLock and settled on
 * the first dataDir call unless setDataDir came earlier. Failed writes and directory creations are
 * logged, while failed reads and removals are reported only through the return value.
 */
#include "engine/io/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace ph {

namespace {
std::mutex g_dirLock;
std::string g_dataDir;  // empty: not chosen yet

// A lone "/" survives, so the root stays a valid path; "/a//" becomes "/a".
std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// "saves/a.json" gives "saves", "/a" gives "/" and "a" gives ".".
std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The caller passes the error number by value, since later calls may change errno.
void logFailure(const std::string& what, const std::string& path, int err) {
    Log::line("### FILES: cannot " + what + " " + path + ": " + std::strerror(err));
}

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop advances by what was accepted.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

std::string Files::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is tried next.
    if (xdg && xdg[0] == '/') return withoutTrailingSlash(xdg) + "/playhouse";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return withoutTrailingSlash(home) + "/.local/share/playhouse";
    return "./playhouse-data";
}

void Files::setDataDir(std::string dir) {
    std::lock_guard lock(g_dirLock);
    // An empty dir clears the choice, and the next dataDir call picks the default again.
    g_dataDir = dir.empty() ? std::string() : withoutTrailingSlash(std::move(dir));
}

std::string Files::dataDir() {
    std::string dir;
    {
        std::lock_guard lock(g_dirLock);
        if (g_dataDir.empty()) g_dataDir = defaultDataDir();
        dir = g_dataDir;
    }
    // Runs on a copy, after the lock is released, so disk work does not hold up other threads.
    makeDirs(dir);
    return dir;
}

bool Files::makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = parentOf(dir);
    // "/" and "." are their own parents, which ends the recursion.
    if (parent != dir && !makeDirs(parent)) return false;
    // EEXIST means someone else made the directory after the stat above.
    if (::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST) return true;
    logFailure("create directory", dir, errno);
    return false;
}

bool Files::exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> Files::read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // Collects until end of file instead of relying on a size taken beforehand; an error
        // midway discards what was gathered.
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool Files::write(const std::string& path, std::string_view data) {
    static std::atomic<unsigned> counter{0};
    std::string dir = parentOf(path);
    // The process id separates running games and the counter separates threads, so two writers of
    // one path never share a temporary file.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        logFailure("write", path, errno);
        return false;
    }
    // The bytes must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno before it is logged.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        logFailure("write", path, err);
        return false;
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool Files::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool Files::isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    return true;
}

std::string Files::dataPath(std::string_view name) {
    // Names come from scene data and downloaded records: they must not reach
    // outside the data directory.
    if (!isPlainName(name)) throw FileError("not a plain file name: \"" + std::string(name) + "\"");
    // Even a lookup creates the data directory, through dataDir.
    return dataDir() + "/" + std::string(name);
}

// On a mismatch the last '*' swallows one more character and matching resumes behind it. With
// "a*b" and "axbb", the star first takes "x", then "xb" when a "b" is left over, and the match
// succeeds.
bool Files::matchesMask(std::string_view mask, std::string_view name) {
    // Iterative wildcard match with backtracking to the last '*'.
    size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::vector<std::string> Files::listData(std::string_view mask) {
    std::vector<std::string> out;
    std::string dir = dataDir();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!matchesMask(mask, name)) continue;
        if (!exists(dir + "/" + name)) continue;  // regular files only
        out.push_back(std::move(name));
    }
    ::closedir(d);
    // readdir gives no particular order, so sorting keeps the result stable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace ph
