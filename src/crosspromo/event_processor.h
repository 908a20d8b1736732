// Work handed to the frame loop, and the go-to-main-screen event.
//
// EventProcessor: a queue of parameterless actions run on the main thread
// during the processor's per-frame step, oldest first. Any thread may queue.
// An action queued while actions run waits for the next frame. A failing
// action (one that throws) is not run again: it is logged, the step ends
// there, and the actions after it run first on the next frame.
//
// Without a processor in the scene, Post() drops the action and says so
// (false; a log line when called on the main thread): a widget shown in a
// scene without a processor simply does not load its picture.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/object.h"
#include "services/callbacks.h"

namespace Zephlo {

class EventProcessor : public ph::Component {
public:
    using Action = std::function<void()>;

    // The processor created last; none once it is destroyed. Other threads
    // reach it through Post(), which guards the read.
    static inline EventProcessor* instance = nullptr;

    // Appends under the queue's lock; never runs the action directly.
    void QueueEvent(Action action);
    // Under the lock, moves every queued action, oldest first, to the end of
    // the executing list.
    void MoveQueuedEventsToExecuting();

    // Queues on the current processor; false (action dropped) when there is none.
    static bool Post(Action action);

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;
    ~EventProcessor() override;

private:
    void release();

    std::mutex m_queueLock;
    std::vector<Action> m_queuedEvents;
    std::deque<Action> m_executingEvents;  // main thread only
};

class EventsManager {
public:
    // Made on first use and kept for the life of the process.
    static EventsManager& Instance();

    ph::CallbackList<bool> OnGoToMainScreen;

    // Calls every subscriber with `state`, in subscription order.
    void TriggerGoToMainScreen(bool state);

private:
    EventsManager() = default;
};

}  // namespace Zephlo
