// Scene documents: building objects from JSON, references between them,
// copying a built object, and how a bad document is reported and undone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using json = nlohmann::json;

namespace {

// Feeds JSON documents to the scene loader and compares the objects, fields and references that
// come out with what the text asked for, then does the same for copies and for documents that must
// be refused. A reflected probe component appears throughout the documents and notes in its
// wake-up hook what it could already see. The fixture clears process-wide state and owns the
// world; the loader is called without being handed that world, so one must be alive first.
// Wake-ups are counted in this global, which lets the failure table prove that a refused document
// woke nothing.
int probesCreated = 0;

// Carries the value kinds a document can write: numbers, text, a switch, a vector, a colour, an
// enum, a list, and references to an object, a transform or another component. A new kind needs a
// member here and a line in the registration below, or no document can reach it.
struct SceneFileProbe : ph::Component {
    enum class Mood { Calm = 0, Happy = 1, Sleepy = 2 };
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    ph::Vec2 spot{};
    ph::Color tint{};
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    ph::GameObject* buddy = nullptr;
    ph::Transform* anchor = nullptr;
    SceneFileProbe* partner = nullptr;
    std::vector<ph::GameObject*> crowd;

    // What the probe saw when it woke: a file's values must already be there.
    int countAtCreate = -1;
    // Written by the hook and left out of the registration, as are countAtCreate and wiggles, so a
    // document cannot set them and a match can come only from the probe's own code.
    ph::GameObject* buddyAtCreate = nullptr;
    int wiggles = 0;
    void wiggle() { ++wiggles; }
    // Copies the fields at the moment of waking. If the loader woke an object before filling it
    // in, countAtCreate would be 0 and buddyAtCreate null, even though the fields themselves
    // looked right later.
    void onCreate() override {
        ++probesCreated;
        countAtCreate = count;
        buddyAtCreate = buddy;
    }
};
// Gives the number of Mood values, which sets the accepted range: 3 means 0 to 2, the range the
// NegativeEnum case expects in its message. It must grow together with the enum.
constexpr int enumCount(SceneFileProbe::Mood) { return 3; }


// The strings are the keys a document uses, and they also appear in error text as
// "SceneFileProbe.count", so renaming one changes both the documents and the expected messages.
PH_COMPONENT_NAMED(SceneFileProbe, "SceneFileProbe") {
    t.field("count", &SceneFileProbe::count);
    t.field("speed", &SceneFileProbe::speed);
    t.field("label", &SceneFileProbe::label);
    t.field("flag", &SceneFileProbe::flag);
    t.field("spot", &SceneFileProbe::spot);
    t.field("tint", &SceneFileProbe::tint);
    t.field("mood", &SceneFileProbe::mood);
    t.field("numbers", &SceneFileProbe::numbers);
    t.field("buddy", &SceneFileProbe::buddy);
    t.field("anchor", &SceneFileProbe::anchor);
    t.field("partner", &SceneFileProbe::partner);
    t.field("crowd", &SceneFileProbe::crowd);
    // Scenes bind the text "Wiggle", not the C++ name wiggle. Buttons and animation events look up
    // this spelling.
    t.method("Wiggle", &SceneFileProbe::wiggle);
}


class SceneFiles : public ::testing::Test {
protected:
    // The world member is already built when this body runs. Time, input, the log and the counter
    // outlive a single test, so without the reset a test would depend on which ones ran before it.
    SceneFiles() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        probesCreated = 0;
    }
    // Gives null both for a null object and for one without a probe, so a failed lookup can be
    // compared as a value. Callers that go on to dereference the result need an object known to
    // carry a probe.
    static SceneFileProbe* probe(ph::GameObject* g) { return g ? g->getComponent<SceneFileProbe>() : nullptr; }
    ph::World world;
};

// Uses the form with an "objects" key; the other tests pass the bare list, and both are accepted.
// The "comment" key on Room is allowed as well, while the failure table shows that other unknown
// keys are refused.
TEST_F(SceneFiles, BuildsObjectsWithPoseComponentsAndFields) {
    json doc = json::parse(R"({"objects": [
      {"name": "Room", "tag": "Player", "layer": "Items", "position": [1, 2, 3], "rotation": 45, "scale": [2, 3],
       "comment": "the test room",
       "components": [
         {"type": "SceneFileProbe", "count": 3, "speed": 1.5, "label": "hi", "flag": true, "spot": [4, 5],
          "tint": "#ff000080", "mood": 2, "numbers": [1, 2, 3]},
         {"type": "SceneFileProbe", "enabled": false, "tint": [0, 0.5, 1]},
         {"type": "Button", "target": ".", "method": "Wiggle"},
         {"type": "Animator", "states": [{"name": "Wave", "length": 1, "event": "Wiggle"}]}
       ],
       "children": [{"name": "Shelf", "active": false, "scale": 0.5}]},
      {"name": "Hall"}
    ]})");
    auto built = ph::SceneLoader::loadObjects(doc, "rooms/test.json");
    ASSERT_EQ(built.size(), 2u);
    ph::GameObject* room = built[0];
    EXPECT_EQ(room->name, "Room");
    EXPECT_EQ(built[1]->name, "Hall");
    EXPECT_EQ(room->tag, "Player");
    EXPECT_EQ(room->layer, ph::Layers::nameToLayer("Items"));
    EXPECT_EQ(room->transform().localPosition(), (ph::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(room->transform().localRotation(), 45);
    // Two numbers set x and y and leave z at 1.
    EXPECT_EQ(room->transform().localScale(), (ph::Vec3{2, 3, 1}));

    auto probes = room->getComponents<SceneFileProbe>();
    ASSERT_EQ(probes.size(), 2u);
    const SceneFileProbe& p = *probes[0];
    EXPECT_EQ(p.count, 3);
    EXPECT_FLOAT_EQ(p.speed, 1.5f);
    EXPECT_EQ(p.label, "hi");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.spot, (ph::Vec2{4, 5}));
    EXPECT_FLOAT_EQ(p.tint.r, 1);
    EXPECT_FLOAT_EQ(p.tint.g, 0);
    // The last two digits of "#ff000080" are the alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p.tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(p.mood, SceneFileProbe::Mood::Sleepy);
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p.countAtCreate, 3) << "fields are set before the object wakes";
    EXPECT_FALSE(probes[1]->enabled());
    // The button's target "." is the object it sits on, so the click finds the probe on Room
    // itself.
    room->getComponent<ph::Button>()->click();
    EXPECT_EQ(p.wiggles, 1) << "a bound name its target answers";
    // Three numbers give red, green and blue; alpha is filled in as 1.
    EXPECT_EQ(probes[1]->tint, (ph::Color{0, 0.5f, 1, 1}));

    ph::Transform* shelf = room->transform().find("Shelf");
    ASSERT_NE(shelf, nullptr);
    EXPECT_FALSE(shelf->gameObject().activeSelf());
    // A single number scales x and y alike: 0.5 becomes (0.5, 0.5, 1), with z again left at 1.
    EXPECT_EQ(shelf->localScale(), (ph::Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(world.find("Hall"), built[1]);
}

// One document mixes relative, absolute, "." and "~" paths. House refers to children listed after
// its own components, so references can be settled only once the whole tree exists, yet still
// before anything wakes.
TEST_F(SceneFiles, ResolvesReferencesOfEveryForm) {
    json doc = json::parse(R"([
      {"name": "House", "components": [
         {"type": "SceneFileProbe", "buddy": "./Kitchen", "anchor": "./Kitchen/Shelf", "partner": "./Kitchen/Shelf",
          "crowd": ["House/Garden", "/House", null, "."]}],
       "children": [
         {"name": "Kitchen", "children": [
            {"name": "Shelf", "components": [
               {"type": "SceneFileProbe", "buddy": "../../Garden", "partner": "House", "anchor": "~/Garden"}]}]},
         {"name": "Garden"}]},
      {"name": "Later", "components": [{"type": "SceneFileProbe", "buddy": "House/Kitchen/Shelf"}]}
    ])");
    auto built = ph::SceneLoader::loadObjects(doc, "rooms/refs.json");
    ASSERT_EQ(built.size(), 2u);
    ph::GameObject* house = built[0];
    ph::GameObject* kitchen = &house->transform().find("Kitchen")->gameObject();
    ph::GameObject* shelf = &house->transform().find("Kitchen/Shelf")->gameObject();
    ph::GameObject* garden = &house->transform().find("Garden")->gameObject();

    SceneFileProbe* top = probe(house);
    EXPECT_EQ(top->buddy, kitchen) << "./Child";
    EXPECT_EQ(top->anchor, &shelf->transform()) << "./Child/Grandchild";
    EXPECT_EQ(top->partner, probe(shelf)) << "a component by its object's path";
    // Order and gaps are kept: "House/Garden" and "/House" are both absolute, null stays as an
    // empty entry instead of being dropped, and "." is House again.
    EXPECT_EQ(top->crowd, (std::vector<ph::GameObject*>{garden, house, nullptr, house}));
    EXPECT_EQ(top->buddyAtCreate, kitchen) << "references are resolved before the object wakes";

    SceneFileProbe* inner = probe(shelf);
    // Counted from Shelf, the first ".." is Kitchen and the second is House, whose child Garden is
    // then found.
    EXPECT_EQ(inner->buddy, garden) << "../..";
    EXPECT_EQ(inner->partner, top) << "absolute";
    EXPECT_EQ(inner->anchor, &garden->transform()) << "~ is the root of the document object";

    EXPECT_EQ(probe(built[1])->buddy, shelf) << "an object defined earlier in the same document";
}

// Absolute paths start at the world's root, not at the document's: Prop names itself as
// "Stage/Prop" because it is loaded beneath Stage. The single root shows that it never stays at
// the top.
TEST_F(SceneFiles, LoadsUnderAGivenParent) {
    ph::GameObject* stage = world.createObject("Stage");
    json doc = json::parse(R"([{"name": "Prop", "components": [{"type": "SceneFileProbe", "buddy": "Stage/Prop"}]}])");
    auto built = ph::SceneLoader::loadObjects(doc, "props.json", &stage->transform());
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->transform().parent(), &stage->transform());
    EXPECT_EQ(probe(built[0])->buddy, built[0]);
    EXPECT_EQ(world.roots().size(), 1u);
}

// ---------------------------------------------------------------- copies

TEST_F(SceneFiles, CopyGetsCloneNameAndItsInnerReferencesPointIntoIt) {
    // Two children of one name: the copy must keep them apart.
    json doc = json::parse(R"([
      {"name": "Outside"},
      {"name": "Doll", "position": [10, 0], "components": [
         {"type": "SceneFileProbe", "count": 7, "label": "doll", "buddy": "./Hat", "anchor": "./Shoe/Lace",
          "partner": "./Shoe", "crowd": ["Outside", ".", "./Hat"]}],
       "children": [
         {"name": "Hat", "components": [{"type": "SceneFileProbe"}]},
         {"name": "Hat", "components": [{"type": "SceneFileProbe", "buddy": "../Shoe"}]},
         {"name": "Shoe", "components": [{"type": "SceneFileProbe", "buddy": "~"}],
          "children": [{"name": "Lace"}]}]}
    ])");
    auto built = ph::SceneLoader::loadObjects(doc, "dolls.json");
    ph::GameObject* outside = built[0];
    ph::GameObject* doll = built[1];
    // A path cannot single out the second of two equal names: "./Hat" gives the first. The
    // reference is therefore set in code, and a copy that matched by name instead of by position
    // would point at the wrong hat.
    probe(doll)->buddy = &doll->transform().child(1)->gameObject();  // the second hat
    // Loading has already woken four probes: the doll's, one on each hat and the shoe's. The copy
    // has to add exactly four more.
    int createdBefore = probesCreated;

    ph::GameObject* copy = ph::SceneLoader::instantiate(*doll);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Doll(Clone)");
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_EQ(copy->transform().position(), doll->transform().position());
    EXPECT_EQ(probesCreated, createdBefore + 4) << "the copy is awake";

    ASSERT_EQ(copy->transform().childCount(), 3);
    ph::GameObject* hat1 = &copy->transform().child(0)->gameObject();
    ph::GameObject* hat2 = &copy->transform().child(1)->gameObject();
    ph::GameObject* shoe = &copy->transform().child(2)->gameObject();
    ph::GameObject* lace = &shoe->transform().child(0)->gameObject();
    SceneFileProbe* p = probe(copy);
    EXPECT_EQ(p->count, 7);
    EXPECT_EQ(p->label, "doll");
    EXPECT_EQ(p->buddy, hat2) << "the second of two equal names";
    EXPECT_EQ(p->anchor, &lace->transform());
    EXPECT_EQ(p->partner, probe(shoe));
    // References to Doll or its descendants are moved to the matching object in the copy; Outside
    // is not part of what was copied, so both dolls share it.
    EXPECT_EQ(p->crowd, (std::vector<ph::GameObject*>{outside, copy, hat1}))
        << "outside the copy stays on the original object";
    EXPECT_EQ(probe(hat2)->buddy, shoe);
    EXPECT_EQ(probe(shoe)->buddy, copy);

    // The original is untouched.
    EXPECT_EQ(probe(doll)->partner, probe(&doll->transform().child(2)->gameObject()));
}

// The shelf stands at (100, 50) turned by 90 degrees, so the cup's local (10, 0, 1) turns into (0,
// 10, 1) and the cup is at (100, 60, 1) in the world.
TEST_F(SceneFiles, CopyOfChildKeepsWorldPoseAtTopOrGoesUnderParent) {
    ph::GameObject* shelf = world.createObject("Shelf");
    shelf->transform().setPosition({100, 50, 0});
    shelf->transform().setLocalRotation(90);
    ph::GameObject* cup = world.createObject("Cup", &shelf->transform());
    cup->transform().setLocalPosition({10, 0, 1});
    cup->addComponent<SceneFileProbe>()->count = 2;
    cup->setActive(false);

    // With no parent given, the world pose is carried over. Keeping the local numbers instead
    // would put the copy at (10, 0, 1).
    ph::GameObject* loose = ph::SceneLoader::instantiate(*cup);
    EXPECT_EQ(loose->transform().parent(), nullptr);
    ph::Vec3 p = loose->transform().position();
    EXPECT_NEAR(p.x, 100, 1e-3f);
    EXPECT_NEAR(p.y, 60, 1e-3f);
    EXPECT_NEAR(p.z, 1, 1e-4f);
    EXPECT_NEAR(loose->transform().rotation(), 90, 1e-3f);
    EXPECT_FALSE(loose->activeSelf()) << "copied as it is";
    EXPECT_EQ(probe(loose)->count, 2);

    // With a parent given, the local pose is carried over instead, so under the same shelf the
    // copy lies exactly on the original.
    ph::GameObject* placed = ph::SceneLoader::instantiate(*cup, &shelf->transform());
    EXPECT_EQ(placed->transform().parent(), &shelf->transform());
    EXPECT_EQ(placed->transform().localPosition(), (ph::Vec3{10, 0, 1}));
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
    // Becomes the test's name, so it may hold letters and digits only and must be unique in the
    // table.
    const char* name;
    const char* doc;
    std::vector<std::string> mentions;  // besides the file label
};

// GoogleTest finds this overload by the argument's type and prints the name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SceneFileErrors : public SceneFiles, public ::testing::WithParamInterface<ErrorCase> {};

// Every failure names the file, the object and the field, and the world is as before.
TEST_P(SceneFileErrors, ReportsWhereAndLeavesNothingBehind) {
    const ErrorCase& c = GetParam();
    // An object from before the load, so that the undo is shown to remove what the load added and
    // nothing else.
    ph::GameObject* bystander = world.createObject("Bystander");
    json doc = json::parse(c.doc);
    try {
        ph::SceneLoader::loadObjects(doc, "rooms/broken.json");
        // FAIL returns from the test at once, so the checks on the world run only after a
        // LoadError was caught.
        FAIL() << "loaded without complaint";
    } catch (const ph::LoadError& e) {
        std::string msg = e.what();
        EXPECT_THAT(msg, HasSubstr("rooms/broken.json"));
        for (const std::string& m : c.mentions) EXPECT_THAT(msg, HasSubstr(m));
    }
    EXPECT_THAT(world.roots(), ElementsAre(bystander)) << "only what was there before";
    EXPECT_EQ(world.find("Room"), nullptr);
    EXPECT_EQ(world.findObjectOfType<SceneFileProbe>(true), nullptr);
    EXPECT_EQ(probesCreated, 0) << "nothing half-built woke";
    // Runs one frame in case a refused object was still queued to wake later.
    world.step(1.0f / 60);
    EXPECT_EQ(probesCreated, 0);
}

// Most faults sit on Shelf beneath Room, so the message has to give the path "Room/Shelf" and not
// just a name. The numeric cases go just past what the field can hold: 1e39 is above the largest
// float, about 3.4e38, and -99999999999 is below the smallest 32-bit int.
const ErrorCase kErrorCases[] = {
    {"UnknownComponent",
     R"([{"name": "Room", "children": [{"name": "Shelf", "components": [{"type": "Wardrobe"}]}]}])",
     {"Room/Shelf", "components", "Wardrobe"}},
    {"UnknownField",
     R"([{"name": "Room", "children": [{"name": "Shelf", "components": [{"type": "SceneFileProbe", "cuont": 1}]}]}])",
     {"Room/Shelf", "SceneFileProbe.cuont", "unknown field"}},
    {"WrongValueType",
     R"([{"name": "Room", "children": [{"name": "Shelf", "components": [{"type": "SceneFileProbe", "count": "three"}]}]}])",
     {"Room/Shelf", "SceneFileProbe.count", "whole number"}},
    {"WrongListElement",
     R"([{"name": "Room", "components": [{"type": "SceneFileProbe", "numbers": [1, 2.5]}]}])",
     {"Room", "SceneFileProbe.numbers"}},
    {"UnresolvedReference",
     R"([{"name": "Room", "children": [{"name": "Shelf", "components": [{"type": "SceneFileProbe", "buddy": "../Nobody"}]}]}])",
     {"Room/Shelf", "SceneFileProbe.buddy", "../Nobody"}},
    {"ReferenceToObjectWithoutTheComponent",
     R"([{"name": "Room", "children": [{"name": "Shelf", "components": [{"type": "SceneFileProbe", "partner": "Room"}]}]}])",
     {"Room/Shelf", "SceneFileProbe.partner"}},
    {"UnknownLayer",
     R"([{"name": "Room", "components": [{"type": "SceneFileProbe"}], "children": [{"name": "Shelf", "layer": "Ceiling"}]}])",
     {"Room/Shelf", "layer", "Ceiling"}},
    {"UnknownKey", R"([{"name": "Room", "children": [{"name": "Shelf", "colour": "red"}]}])",
     {"Room/Shelf", "colour", "unknown key"}},
    {"SetOnPlainObject", R"([{"name": "Room", "set": {"SceneFileProbe.count": 1}}])", {"Room", "set"}},
    // Values that would be cast (more in the scene-loading table, run through both ways of loading).
    {"NegativeEnum", R"([{"name": "Room", "components": [{"type": "SceneFileProbe", "mood": -1}]}])",
     {"Room", "SceneFileProbe.mood", "0 to 2"}},
    {"WholeNumberInAListTooSmall",
     R"([{"name": "Room", "components": [{"type": "SceneFileProbe", "numbers": [1, -99999999999]}]}])",
     {"Room", "SceneFileProbe.numbers", "out of range"}},
    {"NumberTooBigForAFloat", R"([{"name": "Room", "components": [{"type": "SceneFileProbe", "speed": 1e39}]}])",
     {"Room", "SceneFileProbe.speed", "out of range"}},
    {"ScaleTooBig", R"([{"name": "Room", "scale": 1e300}])", {"Room", "scale", "out of range"}},
    // Method names bound by the scene must be answered by their target.
    {"ButtonMethodNobodyAnswers",
     R"([{"name": "Room", "components": [{"type": "SceneFileProbe"}],
          "children": [{"name": "Knob", "components": [{"type": "Button", "target": "Room", "method": "Wigle"}]}]}])",
     {"Room/Knob", "Button.method", "no component of \"Room\" answers \"Wigle\""}},
    {"ButtonMethodWithoutTarget",
     R"([{"name": "Room", "components": [{"type": "Button", "method": "Wiggle"}]}])",
     {"Room", "Button.method", "\"Wiggle\" has no object"}},
    {"AnimationEventNobodyAnswers",
     R"([{"name": "Room", "components": [{"type": "SceneFileProbe"},
          {"type": "Animator", "states": [{"name": "Wave", "length": 1, "event": "OnWaved"}]}]}])",
     {"Room", "Animator.states: state \"Wave\": event", "answers \"OnWaved\""}},
    // The first object is complete when the second fails: it goes too.
    {"SecondObjectFails",
     R"([{"name": "Room", "components": [{"type": "SceneFileProbe"}]}, {"name": "Hall", "position": "here"}])",
     {"Hall", "position"}},
};

// The lambda turns the name into the test's suffix; without it the cases would be numbered and
// would shift whenever a row is inserted.
INSTANTIATE_TEST_SUITE_P(Cases, SceneFileErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text is valid JSON, but it is a single object without an "objects" list, so there is nothing
// to build from. No object path exists yet, and the message is asked only for the file label.
TEST_F(SceneFiles, DocumentThatIsNotAListIsRefused) {
    try {
        ph::SceneLoader::loadObjects(json::parse(R"({"name": "Room"})"), "rooms/odd.json");
        FAIL() << "accepted";
    } catch (const ph::LoadError& e) {
        EXPECT_THAT(std::string(e.what()), HasSubstr("rooms/odd.json"));
    }
    EXPECT_TRUE(world.roots().empty());
}

}  // namespace
