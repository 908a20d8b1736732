// The main-thread event queue and the go-to-main-screen event.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crosspromo/event_processor.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using ph::Log;
using Zephlo::EventProcessor;
using Zephlo::EventsManager;

namespace {

// Steps a world frame by frame to show when queued actions run, in what order, and what becomes of
// them when an action throws or the processor goes away. The queue tests share a fixture that
// holds one processor and a list of strings; each action writes its letter there, so a lost,
// repeated or misplaced action shows in one comparison. QueueEvent speaks to a given processor,
// while the static Post goes through EventProcessor::instance, which the lifetime tests replace
// and clear. The last test needs no world: it uses the single EventsManager shared by the whole
// process.
constexpr float kFrame = 1 / 60.f;

bool logHas(const std::string& part) {
    return std::any_of(Log::lines().begin(), Log::lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock and the log are static and outlive a test's world, so both are cleared before
        // the processor is made.
        ph::Time::reset();
        Log::clear();
        processor = world.createObject("EventProcessor")->addComponent<EventProcessor>();
    }

    ph::World world;
    // Belongs to the world through its game object; once a test destroys that object, the pointer
    // must not be used.
    EventProcessor* processor = nullptr;
    std::vector<std::string> ran;
};

TEST_F(EventQueueTest, ActionsRunOnTheNextFrameInQueueOrder) {
    EXPECT_EQ(EventProcessor::instance, processor);
    processor->QueueEvent([&] { ran.push_back("A"); });
    processor->QueueEvent([&] { ran.push_back("B"); });
    EXPECT_TRUE(ran.empty());  // never run inside the call that queues
    world.step(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
    world.step(kFrame);
    EXPECT_EQ(ran.size(), 2u);  // each runs once
}

TEST_F(EventQueueTest, AnActionQueuedByAnActionRunsOneFrameLater) {
    processor->QueueEvent([&] {
        ran.push_back("A");
        // C is queued while the first frame's batch is running and still waits for the second
        // frame, so an action that queues itself again cannot hold one frame forever.
        processor->QueueEvent([&] { ran.push_back("C"); });
    });
    processor->QueueEvent([&] { ran.push_back("B"); });
    world.step(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
    world.step(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(EventQueueTest, AFailingActionIsNotRetriedAndDoesNotStopTheRest) {
    int failures = 0;
    processor->QueueEvent([&] { ran.push_back("A"); });
    processor->QueueEvent([&] {
        ++failures;
        throw std::runtime_error("picture gone");
    });
    processor->QueueEvent([&] { ran.push_back("B"); });
    processor->QueueEvent([&] { ran.push_back("C"); });
    world.step(kFrame);  // the frame itself goes on
    // The throw ends this frame's batch: B and C are not lost, only left waiting.
    EXPECT_EQ(ran, std::vector<std::string>{"A"});
    EXPECT_TRUE(logHas("picture gone"));
    processor->QueueEvent([&] { ran.push_back("D"); });
    world.step(kFrame);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C", "D"}));  // the leftovers first
    EXPECT_EQ(failures, 1);
    processor->QueueEvent([] { throw 7; });  // not even an exception type
    processor->QueueEvent([&] { ran.push_back("E"); });
    // Two frames are needed: the first is used up by the throw, the second reaches E.
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_EQ(ran.back(), "E");
}

TEST_F(EventQueueTest, QueueingFromManyThreadsLosesNothing) {
    constexpr int kThreads = 8;
    constexpr int kEach = 3000;
    std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the thread may not have started yet.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Half through the guarded static entry, half on the processor itself.
                if (i % 2)
                    EXPECT_TRUE(EventProcessor::Post([&seen, t, i] { seen[t].push_back(i); }));
                else
                    processor->QueueEvent([&seen, t, i] { seen[t].push_back(i); });
            }
            // Raised after the thread's last queuing, so a count of 8 means everything is queued,
            // though not that it has run.
            ++finished;
        });
    }
    while (finished < kThreads) world.step(kFrame);  // take-over races with the queuing
    for (auto& th : threads) th.join();
    // Picks up actions queued after the loop's last take-over.
    world.step(kFrame);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach)) << "thread " << t;
        // Order is checked within each thread, 0 to 2999; how the threads mix is left open.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST_F(EventQueueTest, TheLastCreatedProcessorWinsAndADestroyedOneIsForgotten) {
    auto* second = world.createObject("Second")->addComponent<EventProcessor>();
    EXPECT_EQ(EventProcessor::instance, second);
    EXPECT_TRUE(EventProcessor::Post([&] { ran.push_back("second"); }));
    second->QueueEvent([&] { ran.push_back("queued on second"); });
    // Takes effect at the end of the frame, so both actions still run in the step below.
    world.destroy(&second->gameObject());
    world.step(kFrame);  // the queue still runs in its last frame
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "queued on second"}));

    second = world.createObject("Third")->addComponent<EventProcessor>();
    second->QueueEvent([&] { ran.push_back("never"); });
    world.destroyImmediate(&second->gameObject());
    // The fixture's own processor is still alive, yet instance becomes null rather than falling
    // back to it.
    EXPECT_EQ(EventProcessor::instance, nullptr);
    world.step(kFrame);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EventQueueTest, PostingWithoutAProcessorDropsTheActionAndSaysSo) {
    world.destroyImmediate(&processor->gameObject());
    Log::clear();
    EXPECT_FALSE(EventProcessor::Post([&] { ran.push_back("dropped"); }));
    EXPECT_TRUE(logHas("### EventProcessor: no processor in the scene"));
    // A processor that arrives later must not find the action: it was dropped, not kept for the
    // next one.
    world.createObject("Late")->addComponent<EventProcessor>();
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_TRUE(ran.empty());
}

TEST_F(EventQueueTest, AnActionMayDestroyItsProcessor) {
    processor->QueueEvent([&] {
        ran.push_back("A");
        // Destroys the processor in the middle of its own batch; B, next in that batch, must then
        // not run in this frame or the next.
        world.destroyImmediate(&processor->gameObject());
    });
    processor->QueueEvent([&] { ran.push_back("B"); });
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_EQ(ran, std::vector<std::string>{"A"});
}

TEST(GoToMainScreen, SubscribersHearTheStateInOrder) {
    // The manager outlives this test and the subscribers write to a local list, so both are
    // removed before the end; one left behind would write to a dead vector.
    EventsManager& events = EventsManager::Instance();
    EXPECT_EQ(&events, &EventsManager::Instance());
    events.TriggerGoToMainScreen(true);  // nobody listening: nothing happens

    std::vector<std::string> heard;
    auto canvas = events.OnGoToMainScreen.add([&](bool s) { heard.push_back(std::string("canvas ") + (s ? "T" : "F")); });
    auto other = events.OnGoToMainScreen.add([&](bool s) { heard.push_back(std::string("other ") + (s ? "T" : "F")); });
    events.TriggerGoToMainScreen(false);
    events.TriggerGoToMainScreen(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"canvas F", "other F", "canvas T", "other T"}));
    EXPECT_TRUE(events.OnGoToMainScreen.remove(canvas));
    events.TriggerGoToMainScreen(true);
    EXPECT_EQ(heard.back(), "other T");
    // Two triggers with two listeners give 4 entries, and the one after the removal adds 1, so
    // canvas heard nothing more.
    EXPECT_EQ(heard.size(), 5u);
    events.OnGoToMainScreen.remove(other);
    EXPECT_TRUE(events.OnGoToMainScreen.empty());
}

}  // namespace
