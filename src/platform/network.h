// Whether the network is reachable, and fetching the bytes of an address.
//
// Reachability on the desktop is a setting ("platform.network_reachable", 1
// or 0; reachable when absent), so the offline paths can be played and tested.
//
// A fetch runs on a worker thread: "http" and "https" addresses through
// libcurl (redirects only to http or https), "file://" + an absolute path
// from disk. Every fetch has a time limit and a size limit; a transfer that
// exceeds either fails. `onDone` is called on the worker thread when the
// fetch ends (not when it was cancelled), before the job reads as done.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct SDL_Surface;

namespace ph {

struct FetchResult {
    bool ok = false;
    std::string bytes;
    std::string error;  // why it failed, for the log
};

struct FetchLimits {
    long timeoutMs = 10000;
    size_t maxBytes = 4u << 20;
};

class FetchJob {
public:
    bool done() const;
    // Blocks until the fetch has ended (its onDone has returned) or was cancelled.
    void wait();
    // The transfer stops soon; onDone is not called.
    void cancel();

    struct State;
    explicit FetchJob(std::shared_ptr<State> s) : state_(std::move(s)) {}

private:
    std::shared_ptr<State> state_;
};

// A picture fetched and decoded off the main thread, with its PNG encoding.
// Only PNG and JPEG pictures of at most kMaxSide pixels a side are decoded;
// the size is read from the header before any pixels are.
class DecodedPicture {
public:
    static constexpr int kMaxSide = 4096;
    DecodedPicture() = default;
    explicit DecodedPicture(SDL_Surface* s) : surface_(s) {}
    ~DecodedPicture();
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    SDL_Surface* get() const { return surface_; }
    SDL_Surface* release();  // the caller frees it
    int width() const;
    int height() const;

    // Decodes `bytes`; null with `error` set when they are not a picture we take.
    static std::unique_ptr<DecodedPicture> decode(const std::string& bytes, std::string& error);
    // The surface as a PNG file's bytes; empty when it cannot be encoded.
    std::string encodePng() const;

private:
    SDL_Surface* surface_ = nullptr;
};

struct FetchedPicture {
    bool ok = false;
    std::string error;
    std::shared_ptr<DecodedPicture> picture;
    std::string png;  // the picture encoded as PNG
};

class Network {
public:
    static constexpr const char* kReachableKey = "platform.network_reachable";
    static bool isReachable();
    static void setReachable(bool reachable);

    // `value` as it may stand in an address's query or path: every byte but
    // letters, digits and "-._~" percent-encoded.
    static std::string percentEncoded(const std::string& value);

    static std::shared_ptr<FetchJob> fetch(std::string url, std::function<void(FetchResult&&)> onDone,
                                           FetchLimits limits = {});

    // fetch(), then decoding and PNG encoding, all on the worker thread.
    static std::shared_ptr<FetchJob> fetchPicture(std::string url, std::function<void(FetchedPicture&&)> onDone,
                                                  FetchLimits limits = {});

    // Scripted runs are exact: whoever starts a fetch waits for it on the
    // next frame instead of taking it whenever the worker is done.
    static void setWaitForFetches(bool wait);
    static bool waitsForFetches();
};

}  // namespace ph
