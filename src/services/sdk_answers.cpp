#include "services/sdk_answers.h"

#include <deque>
#include <optional>
#include <map>
#include <mutex>
#include <thread>

#include "crosspromo/event_processor.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace ph;

namespace {
struct Waiting {
    int objectId = 0;
    const Component* component = nullptr;  // compared, never read: the object may be gone
    std::string typeName;
    const World* world = nullptr;
    SdkAnswers::Handler handler;
};

constexpr size_t kMostWaiting = 16;  // per operation

std::mutex g_lock;
std::map<std::string, std::deque<Waiting>> g_waiting;
bool g_installed = false;
const std::thread::id g_mainThread = std::this_thread::get_id();

void log(const std::string& line) {
    if (std::this_thread::get_id() == g_mainThread) Log::line(line);
}

std::string describe(const SdkResult& r) { return r.operation + " " + sdkOutcomeName(r.outcome); }

// Main thread: the asker if its object still lives in this world with that component.
Component* find(const Waiting& w) {
    if (!World::exists() || &World::current() != w.world) return nullptr;
    GameObject* g = World::current().findById(w.objectId);
    if (!alive(g)) return nullptr;
    for (const auto& c : g->components())
        if (c.get() == w.component && !c->destroyed() && c->typeName() == w.typeName) return c.get();
    return nullptr;
}

void run(const SdkResult& result, Waiting w) {
    Component* asker = find(w);
    if (!asker) {
        Log::line("### SDK answer " + describe(result) + " came after its asker was gone; ignored");
        return;
    }
    if (w.handler) w.handler(*asker, result.outcome);
}
}  // namespace

void SdkAnswers::expect(const std::string& operation, Component& asker, Handler handler) {
    std::lock_guard lock(g_lock);
    if (!g_installed) {
        g_installed = true;
        Sdk::setResultReceiver(&SdkAnswers::receive);
    }
    auto& queue = g_waiting[operation];
    // An SDK that never answers must not make the list grow for the whole run.
    if (queue.size() >= kMostWaiting) queue.pop_front();
    queue.push_back({asker.gameObject().id(), &asker, asker.typeName(), &asker.world(), std::move(handler)});
}

void SdkAnswers::receive(const SdkResult& result) {
    std::optional<Waiting> w;
    {
        std::lock_guard lock(g_lock);
        auto it = g_waiting.find(result.operation);
        if (it != g_waiting.end() && !it->second.empty()) {
            w = std::move(it->second.front());
            it->second.pop_front();
        }
    }
    if (!w) {
        log("### SDK answer " + describe(result) + ": nothing waits for it");
        return;
    }
    // Even an answer given inside the call waits for the queue: the asker
    // then meets it in a frame of its own, never halfway through its call.
    bool queued = Zephlo::EventProcessor::Post([result, w = std::move(*w)]() mutable { run(result, std::move(w)); });
    if (!queued) log("### SDK answer " + describe(result) + " dropped: no event queue in the scene");
}

void SdkAnswers::reset() {
    std::lock_guard lock(g_lock);
    g_waiting.clear();
}

size_t SdkAnswers::waiting() {
    std::lock_guard lock(g_lock);
    size_t n = 0;
    for (auto& [op, q] : g_waiting) n += q.size();
    return n;
}
