/*
 * Fetches bytes from web and file addresses on background threads, and turns pictures into RGBA
 * surfaces with a PNG copy. A fetch becomes a shared State that queues until a worker takes it;
 * the worker reads, calls onDone on its own thread and then marks the job finished, which releases
 * wait(). Cancelling only sets a flag, which the worker and the transfer's progress callback look
 * at. A picture fetch is a plain fetch whose callback decodes, so that work also happens on the
 * worker.
 */
#include "platform/network.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/io/settings.h"

namespace ph {

// Counts as reachable until the setting is stored as 0.
bool Network::isReachable() { return Settings::getInt(kReachableKey, 1) != 0; }

void Network::setReachable(bool reachable) { Settings::setInt(kReachableKey, reachable ? 1 : 0); }

std::string Network::percentEncoded(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned, since a negative char would index outside hex. Each byte is escaped
    // alone: a space gives "%20", and the UTF-8 pair C3 A9 gives "%C3%A9".
    for (unsigned char c : value) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' || c == '-' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {
// fetch() and the workers do not consult this flag; acting on it is left to callers of
// waitsForFetches().
std::atomic<bool> g_waitForFetches{false};
}

void Network::setWaitForFetches(bool wait) { g_waitForFetches = wait; }
bool Network::waitsForFetches() { return g_waitForFetches; }

// ---------------------------------------------------------------- jobs

struct FetchJob::State {
    std::string url;
    FetchLimits limits;
    // Runs on a worker thread, at most once, and is dropped before the job is marked finished.
    std::function<void(FetchResult&&)> onDone;
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    std::condition_variable ended;
    // Guarded by lock, unlike cancelled, which is atomic so that it can be set and read without
    // it.
    bool finished = false;

    // Setting the flag under the lock keeps a waiter from checking it, missing the change and then
    // sleeping through the notification.
    void finish() {
        {
            std::lock_guard g(lock);
            finished = true;
        }
        ended.notify_all();
    }
};

bool FetchJob::done() const {
    std::lock_guard g(state_->lock);
    return state_->finished;
}

// Returns after onDone has returned, so calling this from inside the job's own onDone would block
// for good. A cancelled job is marked finished too.
void FetchJob::wait() {
    std::unique_lock g(state_->lock);
    state_->ended.wait(g, [&] { return state_->finished; });
}

// Does not wait. A queued job is skipped when its turn comes, but a callback already past the
// worker's last check still runs; call wait() afterwards if what it uses is about to go away.
void FetchJob::cancel() { state_->cancelled = true; }

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

FetchResult readFile(const std::string& url, const FetchLimits& limits) {
    FetchResult r;
    std::string path = url.substr(7);
    // Ten characters are matched but nine cut, which keeps the leading slash: "localhost/tmp/a"
    // becomes "/tmp/a".
    if (startsWithNoCase(path, "localhost/")) path = path.substr(9);
    if (path.empty() || path[0] != '/') {
        r.error = "not an absolute file address: " + url;
        return r;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        r.error = "no such file: " + path;
        return r;
    }
    auto size = std::filesystem::file_size(path, ec);
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (ec || size > limits.maxBytes) {
        r.error = ec ? "cannot read " + path : "larger than " + std::to_string(limits.maxBytes) + " bytes: " + path;
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    r.bytes.resize(size);
    if (!in.read(r.bytes.data(), static_cast<std::streamsize>(size))) {
        r.error = "cannot read " + path;
        r.bytes.clear();
        return r;
    }
    r.ok = true;
    return r;
}

// What the two curl callbacks share; it lives on readWeb's stack while the transfer runs.
struct Transfer {
    FetchJob::State* job;
    const std::atomic<bool>* stopping;
    FetchResult result;
    bool tooLarge = false;
};

size_t onBytes(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Tested before appending, so the body never exceeds the limit. With a limit of 100 and 90
    // bytes held, a chunk of 10 fits and one of 16 stops the transfer.
    if (t->result.bytes.size() + n > t->job->limits.maxBytes) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->result.bytes.append(data, n);
    return n;
}

// A nonzero result makes curl abort. Curl also calls this while no data arrives, so a stalled
// transfer can still be cancelled or stopped at exit.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->job->cancelled || *t->stopping ? 1 : 0;
}

FetchResult readWeb(FetchJob::State& job, const std::atomic<bool>& stopping) {
    Transfer t{&job, &stopping, {}};
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.result.error = "the HTTP client could not start";
        return t.result;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own list, because a web address may redirect to another scheme.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.limits.timeoutMs);
    // Keeps curl from using signals for timeouts, which does not work with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above becomes an error instead of delivering the server's error page as
    // the data.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Refuses early when the server announces the size; onBytes covers bodies of unannounced
    // length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default, and without them onProgress would not run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) {
        t.result.ok = true;
    } else {
        t.result.bytes.clear();
        // A stop by onBytes looks like a write error to curl, so tooLarge is what gives it the
        // right message.
        t.result.error = t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED
                             ? "larger than " + std::to_string(job.limits.maxBytes) + " bytes"
                             : std::string(errorText[0] ? errorText : curl_easy_strerror(rc));
        t.result.error += " (" + job.url + ")";
    }
    return t.result;
}

// Two workers take fetches in the order they were asked for. At exit running
// transfers are stopped and the workers joined.
class Workers {
public:
    static Workers& get() {
        static Workers w;
        return w;
    }

    void add(std::shared_ptr<FetchJob::State> job) {
        {
            std::lock_guard g(lock_);
            queue_.push_back(std::move(job));
            // Threads start on demand, one per added job until the limit. A new one blocks on
            // lock_ in run() until this block ends.
            if (threads_.size() < kThreads) threads_.emplace_back([this] { run(); });
        }
        wake_.notify_one();
    }

    ~Workers() {
        {
            std::lock_guard g(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        // After the joins nothing else touches queue_, so the jobs left over are finished without
        // the lock and without their callbacks, which frees anyone in wait(). Curl's cleanup comes
        // last because running transfers need it.
        for (std::thread& t : threads_) t.join();
        for (auto& job : queue_) job->finish();
        curl_global_cleanup();
    }

private:
    static constexpr size_t kThreads = 2;
    Workers() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    void run() {
        for (;;) {
            std::shared_ptr<FetchJob::State> job;
            {
                std::unique_lock g(lock_);
                wake_.wait(g, [&] { return stopping_ || !queue_.empty(); });
                // Tested before the queue is, so jobs still waiting at exit are left to the
                // destructor.
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!job->cancelled) {
                FetchResult r;
                if (startsWithNoCase(job->url, "file://"))
                    r = readFile(job->url, job->limits);
                else if (startsWithNoCase(job->url, "http://") || startsWithNoCase(job->url, "https://"))
                    r = readWeb(*job, stopping_);
                else
                    r.error = "not a web or file address: " + job->url;
                // Checked again because cancel() or the exit may have come during the read. Failed
                // results are delivered too, with ok false.
                if (!job->cancelled && !stopping_ && job->onDone) job->onDone(std::move(r));
            }
            // Must come before finish(), so that a caller returning from wait() finds the captured
            // objects already released.
            job->onDone = nullptr;  // what it holds goes on this thread, now
            job->finish();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<FetchJob::State>> queue_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
};

}  // namespace

std::shared_ptr<FetchJob> Network::fetch(std::string url, std::function<void(FetchResult&&)> onDone,
                                         FetchLimits limits) {
    auto state = std::make_shared<FetchJob::State>();
    state->url = std::move(url);
    state->limits = limits;
    state->onDone = std::move(onDone);
    // The queue and the returned handle share the state, so it lives until both have let go.
    Workers::get().add(state);
    return std::make_shared<FetchJob>(state);
}

// ---------------------------------------------------------------- pictures

DecodedPicture::~DecodedPicture() {
    if (surface_) SDL_FreeSurface(surface_);
}

// The caller now owns the surface and must free it; width() and height() then give 0, and
// encodePng() an empty string.
SDL_Surface* DecodedPicture::release() { return std::exchange(surface_, nullptr); }
int DecodedPicture::width() const { return surface_ ? surface_->w : 0; }
int DecodedPicture::height() const { return surface_ ? surface_->h : 0; }

namespace {

// The caller checks that the bytes exist. 0x01 0x02 gives 258.
uint32_t bigEndian(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return v;
}

// The picture's size from its header: PNG's IHDR, or JPEG's start-of-frame
// marker. False when the bytes are neither.
bool headerSize(const std::string& b, uint32_t& w, uint32_t& h) {
    static const char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // The 24 bytes are the signature (8), the chunk's length and type (4 each), then width at 16
    // and height at 20.
    if (b.size() >= 24 && b.compare(0, 8, kPng, 8) == 0 && b.compare(12, 4, "IHDR") == 0) {
        w = bigEndian(b, 16, 4);
        h = bigEndian(b, 20, 4);
        return true;
    }
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers carry no length field, so only their own two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        uint32_t length = bigEndian(b, at + 2, 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return false;
        // C4, C8 and CC lie in the range but do not start a frame, so they are skipped like other
        // segments.
        bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > b.size()) return false;
            // The marker, the length and one precision byte come first, then height before width.
            h = bigEndian(b, at + 5, 2);
            w = bigEndian(b, at + 7, 2);
            return true;
        }
        // The length leaves out the marker: a segment at 2 with length 16 puts the next marker at
        // 20.
        at += 2 + length;
    }
    return false;
}

// A write-only stream that appends to a string.
Sint64 growSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }
Sint64 growSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    return offset == 0 && whence != RW_SEEK_SET ? growSize(rw) : -1;  // only "where am I"
}
size_t growRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t growWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    // SDL expects the number of items written, not bytes.
    return count;
}
int growClose(SDL_RWops* rw) {
    // Frees the stream only; the string belongs to encodePng().
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::unique_ptr<DecodedPicture> DecodedPicture::decode(const std::string& bytes, std::string& error) {
    uint32_t w = 0, h = 0;
    if (!headerSize(bytes, w, h)) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    // Judged from the header before SDL_image allocates pixels, since a small file can declare a
    // huge picture.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is not taken";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream over, so it is closed even when loading fails.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        error = std::string("the picture does not decode: ") + IMG_GetError();
        return nullptr;
    }
    // This makes a new surface, so the loaded one is freed whether or not the conversion worked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "the picture could not be converted";
        return nullptr;
    }
    return std::make_unique<DecodedPicture>(rgba);
}

std::string DecodedPicture::encodePng() const {
    std::string out;
    if (!surface_) return out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return out;
    rw->size = growSize;
    rw->seek = growSeek;
    rw->read = growRead;
    rw->write = growWrite;
    rw->close = growClose;
    rw->hidden.unknown.data1 = &out;
    // The 1 closes the stream here as well. Partial output is dropped, so an empty string means
    // failure.
    if (IMG_SavePNG_RW(surface_, rw, 1) != 0) out.clear();
    return out;
}

std::shared_ptr<FetchJob> Network::fetchPicture(std::string url, std::function<void(FetchedPicture&&)> onDone,
                                                FetchLimits limits) {
    return fetch(
        std::move(url),
        [onDone = std::move(onDone)](FetchResult&& r) {
            FetchedPicture p;
            if (!r.ok) {
                p.error = std::move(r.error);
            } else if (auto decoded = DecodedPicture::decode(r.bytes, p.error)) {
                p.png = decoded->encodePng();
                // Success needs both forms: if encoding fails, the decoded picture is not passed
                // on either.
                if (p.png.empty()) {
                    p.error = "the picture could not be encoded as PNG";
                } else {
                    p.picture = std::move(decoded);
                    p.ok = true;
                }
            }
            onDone(std::move(p));
        },
        limits);
}

}  // namespace ph
