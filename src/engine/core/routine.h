// Step routines: C++20 coroutines that a component starts by name and that
// resume once per frame, at the end of a frame or after some seconds.
//
//   Routine moveToDestination() {
//       while (far()) { step(); co_await nextFrame(); }
//   }
//   startRoutine("moveToDestination", moveToDestination());
//
// A routine runs synchronously up to its first wait when started. The world
// resumes it; stopping it destroys the coroutine frame.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace ph {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;  // for the timed waits: how long, counted from the suspension
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_{};
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame}; }
inline WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame}; }
// Scaled game time, as gameplay waits are.
inline WaitAwaiter waitSeconds(float s) { return {WaitKind::Seconds, s}; }
inline WaitAwaiter waitSecondsRealtime(float s) { return {WaitKind::SecondsRealtime, s}; }

}  // namespace ph
