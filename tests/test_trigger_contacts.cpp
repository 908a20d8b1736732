// Trigger contacts over several frames in a crowd: each begins and ends once,
// kept contacts stay silent, and the messages come in the colliders' order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

using ::testing::ElementsAre;

namespace {

constexpr float kDt = 1.0f / 60;

// Writes down every contact its object hears, with whom.
struct CrowdLog : ph::Component {
    std::vector<std::string> heard;
    void onTriggerEnter(ph::Collider2D& other) override { heard.push_back("enter " + other.name()); }
    void onTriggerExit(ph::Collider2D& other) override { heard.push_back("exit " + other.name()); }
};


PH_COMPONENT_NAMED(CrowdLog, "TriggerContactsCrowdLog") {}


class TriggerContacts : public ::testing::Test {
protected:
    ph::BoxCollider2D* box(const std::string& name, float x) {
        ph::GameObject* g = world.createObject(name);
        g->transform().setPosition({x, 0, 0});
        auto* b = g->addComponent<ph::BoxCollider2D>();
        b->size = {10, 10};
        b->refresh();
        return b;
    }
    static void moveTo(ph::Collider2D* c, float x) { c->transform().setPosition({x, 0, 0}); }
    ph::World world;
};

TEST_F(TriggerContacts, KeptContactsAreSilentAndOnlyChangesAreTold) {
    ph::BoxCollider2D* sensor = box("Sensor", 0);
    sensor->setTrigger(true);
    auto* log = sensor->gameObject().addComponent<CrowdLog>();
    std::vector<ph::BoxCollider2D*> crowd;
    for (const char* n : {"A", "B", "C", "D", "E"}) crowd.push_back(box(n, 1000));
    auto* wall = crowd[0]->gameObject().addComponent<CrowdLog>();  // a plain collider hears its side too

    struct Step {
        std::vector<float> positions;  // of A..E; 0 is inside the sensor
        std::vector<std::string> expected;
    };
    const std::vector<Step> steps = {
        {{0, 0, 1000, 0, 1000}, {"enter A", "enter B", "enter D"}},
        {{0, 0, 1000, 0, 1000}, {}},                                  // nothing changed: nothing told
        {{0, 1000, 0, 0, 0}, {"enter C", "enter E", "exit B"}},      // begun first, then ended
        {{1000, 1000, 0, 0, 0}, {"exit A"}},
        {{1000, 1000, 1000, 1000, 1000}, {"exit C", "exit D", "exit E"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        for (size_t k = 0; k < crowd.size(); ++k) moveTo(crowd[k], steps[i].positions[k]);
        log->heard.clear();
        world.step(kDt);
        EXPECT_EQ(log->heard, steps[i].expected) << "step " << i;
    }
    EXPECT_THAT(wall->heard, ElementsAre("enter Sensor", "exit Sensor"));

    // A collider that leaves the world and comes back begins a new contact.
    moveTo(crowd[1], 0);
    world.step(kDt);
    log->heard.clear();
    crowd[1]->gameObject().setActive(false);
    world.step(kDt);
    crowd[1]->gameObject().setActive(true);
    world.step(kDt);
    EXPECT_THAT(log->heard, ElementsAre("enter B"));
}

TEST_F(TriggerContacts, TwoTriggersEachHearTheirContactOnce) {
    ph::BoxCollider2D* left = box("Left", 0);
    ph::BoxCollider2D* right = box("Right", 1000);
    left->setTrigger(true);
    right->setTrigger(true);
    auto* leftLog = left->gameObject().addComponent<CrowdLog>();
    auto* rightLog = right->gameObject().addComponent<CrowdLog>();
    world.step(kDt);
    moveTo(right, 5);
    world.step(kDt);
    world.step(kDt);
    moveTo(right, 1000);
    world.step(kDt);
    EXPECT_THAT(leftLog->heard, ElementsAre("enter Right", "exit Right"));
    EXPECT_THAT(rightLog->heard, ElementsAre("enter Left", "exit Left"));
}

}  // namespace
