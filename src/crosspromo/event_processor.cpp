#include "crosspromo/event_processor.h"

#include <exception>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace Zephlo {

namespace {
// Guards `instance` against a processor being made or destroyed while another
// thread posts to it.
std::mutex g_instanceLock;
// Static initialisation runs on the main thread; only it may write the log.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

void EventProcessor::QueueEvent(Action action) {
    std::lock_guard lock(m_queueLock);
    m_queuedEvents.push_back(std::move(action));
}

void EventProcessor::MoveQueuedEventsToExecuting() {
    std::lock_guard lock(m_queueLock);
    for (Action& a : m_queuedEvents) m_executingEvents.push_back(std::move(a));
    m_queuedEvents.clear();
}

bool EventProcessor::Post(Action action) {
    {
        std::lock_guard lock(g_instanceLock);
        if (instance) {
            instance->QueueEvent(std::move(action));
            return true;
        }
    }
    if (std::this_thread::get_id() == g_mainThread)
        ph::Log::line("### EventProcessor: no processor in the scene; the action was dropped");
    return false;
}

void EventProcessor::onCreate() {
    std::lock_guard lock(g_instanceLock);
    instance = this;
}

void EventProcessor::onUpdate() {
    MoveQueuedEventsToExecuting();
    while (!m_executingEvents.empty()) {
        // Taken off the list first, so a failing action is never retried.
        Action action = std::move(m_executingEvents.front());
        m_executingEvents.pop_front();
        try {
            if (action) action();
        } catch (const std::exception& e) {
            ph::Log::line(std::string("### EventProcessor: a queued action failed: ") + e.what());
            return;
        } catch (...) {
            ph::Log::line("### EventProcessor: a queued action failed");
            return;
        }
        // An action may destroy the processor; what it still holds goes with it.
        if (gameObject().destroyed()) return;
    }
}

void EventProcessor::release() {
    std::lock_guard lock(g_instanceLock);
    if (instance == this) instance = nullptr;
}

void EventProcessor::onDestroy() { release(); }

EventProcessor::~EventProcessor() { release(); }

EventsManager& EventsManager::Instance() {
    // Never destroyed: subscribers may still remove themselves while the game exits.
    static EventsManager* manager = new EventsManager();
    return *manager;
}

void EventsManager::TriggerGoToMainScreen(bool state) { OnGoToMainScreen.invoke(state); }

PH_COMPONENT(EventProcessor) {}

}  // namespace Zephlo
