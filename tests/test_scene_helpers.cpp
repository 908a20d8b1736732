// The sound convention, places that send items home, items that come back,
// spawners, pick and drop sounds, visibility copies and particle effects.
#include "core/item_states.h"
#include "core/scene_helpers.h"
#include "game_binary.h"
#include "interaction_fixture.h"
#include "engine/audio/audio.h"
#include "engine/render/particles.h"
#include "engine/scene/dump.h"
#include "engine/scene/scene.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using json = nlohmann::json;

namespace {

// Drives small gameplay components by simulated pointer presses and frames, then looks at the
// world, the sprites and the log of played sounds. The base fixture supplies the room, the camera
// and the pointer; this one adds silent audio and sound objects built in code, and a further
// fixture builds a jar that hands out copies. Presses take effect as frames run, so the tests let
// several pass before they look at the outcome of a drop or a destruction.
class HelpersTest : public RoomTest {
protected:
    // The silent device still logs what is played, which is what the tests read. The fixed seed
    // makes the random choice of alternatives the same on every run.
    HelpersTest() {
        ph::Audio::useSilent();
        ph::Audio::clearLog();
        ph::Random::seed(7);
    }
    // A sound object whose children are alternatives of one sound.
    ph::Transform* soundSet(const std::string& name, std::vector<std::string> clips, ph::Transform* parent = nullptr) {
        ph::GameObject* g = world.createObject(name, parent);
        // Each child is named after its clip and has a source of its own. The parent gets none,
        // and that is what makes it a set of alternatives instead of a single sound.
        for (auto& c : clips) world.createObject(c, &g->transform())->addComponent<ph::AudioSource>()->clip = c;
        return &g->transform();
    }
    int played(const std::string& clip) {
        int n = 0;
        for (auto& c : ph::Audio::playedLog()) n += c == clip;
        return n;
    }
};

TEST_F(HelpersTest, PlaySoundPicksOneAlternativeAndStopSoundStopsThemAll) {
    ph::Transform* set = soundSet("Pick Sound", {"pick_1", "pick_2", "pick_3"});
    std::set<std::string> heard;
    // With three alternatives, 30 plays leave one unheard with a chance of about 3 * (2/3)^30, or
    // 1 in 60,000, and the seed keeps the result from varying. Clearing the log each time shows
    // that one call plays exactly one clip.
    for (int i = 0; i < 30; ++i) {
        ph::Audio::clearLog();
        SoundManager::PlaySound(set);
        ASSERT_EQ(ph::Audio::playedLog().size(), 1u);
        heard.insert(ph::Audio::playedLog()[0]);
    }
    EXPECT_EQ(heard.size(), 3u) << "every alternative gets its turn";
    // Starts all three sources by hand, since PlaySound would start just one and the stop could
    // then pass by luck.
    for (ph::Transform* c : set->children()) c->gameObject().getComponent<ph::AudioSource>()->Play();
    SoundManager::StopSound(set);
    for (ph::Transform* c : set->children()) EXPECT_FALSE(c->gameObject().getComponent<ph::AudioSource>()->isPlaying());

    // A sound object with its own source plays that one.
    ph::GameObject* single = world.createObject("Chime");
    single->addComponent<ph::AudioSource>()->clip = "chime";
    ph::Audio::clearLog();
    SoundManager::PlaySound(&single->transform());
    // A null sound is accepted and adds nothing to the log, so components may leave their sound
    // unset.
    SoundManager::PlaySound(nullptr);
    EXPECT_THAT(ph::Audio::playedLog(), ElementsAre("chime"));
}

struct ResetCase {
    const char* itemName;
    bool sentHome;
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.itemName; }
class ResetPlace : public HelpersTest, public ::testing::WithParamInterface<ResetCase> {};

// Drags an item onto a rack that lists "Cup" and lets go. A listed item returns to the exact
// position it had before the drag; another one stays near the release point at x 300, hence the
// loose bound of 200.
TEST_P(ResetPlace, SendsHomeListedNamesAndTheirCopiesOnly) {
    ph::GameObject* rack = solid("Dish Rack", {300, 0, 0}, 0, {260, 150});
    rack->addComponent<ObjectReseter>()->objectNames = {"Cup"};
    DraggableItem* it = item(GetParam().itemName, {-400, -300, 0}, 1);
    frame();
    pointer({-400, -280}, true);
    // Makes sure the press caught the item. Otherwise an item that never moved would pass as one
    // sent home.
    ASSERT_EQ(DraggableItem::current, it);
    pointer({300, 60}, true);
    pointer({300, 60}, false);
    frames(5);
    ph::Vec3 p = it->transform().position();
    if (GetParam().sentHome) {
        EXPECT_EQ(p, (ph::Vec3{-400, -300, 0}));
    } else {
        EXPECT_GT(p.x, 200.0f) << "not listed: it stays where it was let go";
    }
}

// "Cup(Clone)" is the name a copy gets and counts as a Cup. "Cupboard" shows that a shared
// beginning is not enough, and "Cup (Clone)" that the space matters.
INSTANTIATE_TEST_SUITE_P(Cases, ResetPlace,
                         ::testing::Values(ResetCase{"Cup", true}, ResetCase{"Cup(Clone)", true},
                                           ResetCase{"Cupboard", false}, ResetCase{"Cup (Clone)", false}),
                         [](const auto& info) {
                             std::string n = info.param.itemName;
                             // Test names may not contain brackets or spaces. The names stay
                             // distinct: "Cup(Clone)" becomes "Cup_Clone_" and "Cup (Clone)"
                             // becomes "Cup__Clone_".
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// Builds the jar in code, with the two things the tests vary: the list of picture steps and
// whether the jar stops when they run out.
class SpawnerTest : public HelpersTest {
protected:
    // A jar with three pictures handing out copies of an inactive treat.
    InstantiateItem* jar(std::vector<int> steps, bool disableAfter, std::vector<std::string> treatTags = {"CanEat"}) {
        // The last argument holds the object back from waking, so its components can be added and
        // filled in before world.activate lets them run.
        ph::GameObject* treat = world.createObject("Candy", nullptr, true);
        // The treat is a pattern to copy from and stays out of play itself.
        treat->setActive(false);
        treat->addComponent<ph::SpriteRenderer>()->sprite = "kitchen/candy";
        auto* box = treat->addComponent<ph::BoxCollider2D>();
        box->size = {60, 50};
        treat->addComponent<TagManager>()->tags = std::move(treatTags);
        treat->addComponent<DraggableItem>();
        world.activate(treat);

        ph::GameObject* g = world.createObject("Treat Jar", nullptr, true);
        g->transform().setPosition({300, 0, 0});
        g->addComponent<ph::SpriteRenderer>()->sprite = "kitchen/treat_jar";
        auto* jarBox = g->addComponent<ph::BoxCollider2D>();
        jarBox->size = {140, 170};
        // Moves the 170 high box up by half its height, so it spans y 0 to 170 and the tests'
        // press at y 80 lands on it.
        jarBox->offset = {0, 85};
        g->addComponent<ItemStates>()->states = {"kitchen/treat_jar", "kitchen/treat_jar_2", "kitchen/treat_jar_3"};
        auto* spawner = g->addComponent<InstantiateItem>();
        spawner->ToInstantiate = {treat};
        spawner->changeState = true;
        spawner->states = std::move(steps);
        spawner->DisableAfterStateChanges = disableAfter;
        world.activate(g);
        frame();
        return spawner;
    }
    std::string jarPicture(InstantiateItem* s) { return s->getComponent<ph::SpriteRenderer>()->sprite; }
    // The move comes before the release so that the copy is carried to the second point. The
    // frames afterwards give the drop and any destruction time to finish.
    void pressAndLetGo(ph::Vec2 at, ph::Vec2 letGo) {
        pointer(at, true);
        pointer(letGo, true);
        pointer(letGo, false);
        frames(3);
    }
    int copies() {
        int n = 0;
        // Counts by the copy's name, which leaves out the pattern "Candy".
        for (auto* g : world.allObjects()) n += g->name == "Candy(Clone)";
        return n;
    }
};

// Steps {0, 1, 2} go by press: the first applies 0 and keeps the first picture, the second applies
// 1 and shows treat_jar_2. The jar is then spent, so entry 2 never shows and a third press hands
// out nothing.
TEST_F(SpawnerTest, EachPressHandsOutAHeldCopyAndStepsThePictureUntilTheLastButOne) {
    InstantiateItem* s = jar({0, 1, 2}, true);
    pointer({300, 80}, true);
    ASSERT_NE(DraggableItem::current, nullptr);
    EXPECT_EQ(DraggableItem::current->gameObject().name, "Candy(Clone)");
    EXPECT_EQ(jarPicture(s), "kitchen/treat_jar");
    pointer({0, -300}, true);
    pointer({0, -300}, false);
    frames(3);
    pressAndLetGo({300, 80}, {100, -300});
    EXPECT_EQ(jarPicture(s), "kitchen/treat_jar_2");
    EXPECT_FALSE(s->answering());
    // The dump shows the spawner's own "enabled" field, and the component's switch beside it.
    const json dump = ph::dumpWorld(world);
    const json* shown = dumpObject(dump, world.pathOf(&s->gameObject()));
    ASSERT_NE(shown, nullptr);
    // Two switches that must not be confused: the spawner's own one goes off when it is spent,
    // while the component goes on running.
    EXPECT_EQ((*shown)["fields"]["InstantiateItem"]["enabled"], false);
    EXPECT_EQ((*shown)["fields"]["InstantiateItem"]["componentEnabled"], true);
    pressAndLetGo({300, 80}, {-100, -300});
    EXPECT_EQ(jarPicture(s), "kitchen/treat_jar_2") << "the last entry is never applied";
    EXPECT_EQ(copies(), 2) << "a spent jar ignores presses";
}

// Steps {1, 2, 2} over three presses end on the third picture, and the jar still answers. The
// three release points differ, so the copies vanish because of their tag and not because of a
// place.
TEST_F(SpawnerTest, WithoutDisablingItKeepsHandingOutAndCopiesTaggedDestroyOnDropGoOnRelease) {
    InstantiateItem* s = jar({1, 2, 2}, false, {"CanEat", "DestroyOnDrop"});
    for (int i = 0; i < 3; ++i) pressAndLetGo({300, 80}, {-200 + 100.0f * i, -300});
    EXPECT_EQ(jarPicture(s), "kitchen/treat_jar_3");
    EXPECT_TRUE(s->answering());
    EXPECT_EQ(copies(), 0) << "each copy is destroyed wherever it is let go";
    EXPECT_EQ(DraggableItem::current, nullptr);
}

TEST_F(HelpersTest, AnEatenRegeneratedItemComesBackFadingInAtItsPlace) {
    ph::GameObject* bowl = world.createObject("Fruit Bowl");
    ph::GameObject* pear = sprite("Pear", {150, 40, 0}, 2, "kitchen/pear", &bowl->transform());
    pear->addComponent<TagManager>();
    auto* regen = bowl->addComponent<ItemRegenerator>();
    regen->current = pear;
    frame();
    EXPECT_FALSE(pear->activeSelf()) << "the original is kept hidden as the template";
    // The visible item is already a copy, and current follows whichever copy is out at the moment.
    ph::GameObject* first = regen->current;
    ASSERT_TRUE(ph::alive(first));
    EXPECT_EQ(first->transform().position(), (ph::Vec3{150, 40, 0}));

    world.destroy(first);
    frames(2);
    ph::GameObject* second = regen->current;
    ASSERT_TRUE(ph::alive(second));
    EXPECT_NE(second, first);
    EXPECT_EQ(second->transform().parent(), &bowl->transform());
    auto* r = second->getComponent<ph::SpriteRenderer>();
    EXPECT_LT(r->color.a, 0.05f);
    // Checks the fade partway, 0.8 seconds on, and again a second later, by when it must be
    // complete. Changing the fade time means changing these two waits.
    frames(static_cast<int>(0.8f / kDt));
    EXPECT_GT(r->color.a, 0.3f);
    EXPECT_LT(r->color.a, 1.0f);
    frames(static_cast<int>(1.0f / kDt));
    EXPECT_FLOAT_EQ(r->color.a, 1.0f);
}

// The item passes through a press, a move and a release. Two entries in the log mean that neither
// the move nor the frames afterwards repeat a sound.
TEST_F(HelpersTest, PickAndDropSoundsPlayOnceEach) {
    DraggableItem* cup = item("Cup", {0, -300, 0}, 1);
    auto* sounds = cup->gameObject().addComponent<ItemSounds>();
    sounds->PickSound = soundSet("Pick Sound", {"pick_1", "pick_2"}, &cup->transform());
    sounds->DropSound = soundSet("Drop Sound", {"drop_1"}, &cup->transform());
    frame();
    pointer({0, -280}, true);
    pointer({100, -100}, true);
    pointer({100, -100}, false);
    frames(3);
    auto log = ph::Audio::playedLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_THAT(log[0], HasSubstr("pick_"));
    EXPECT_EQ(log[1], "drop_1");
}

TEST_F(HelpersTest, EnablerShowsObjectsWhenAwakeOrAtStart) {
    for (EnableOn when : {EnableOn::awake, EnableOn::start}) {
        ph::GameObject* hidden = world.createObject("Hidden");
        hidden->setActive(false);
        ph::GameObject* g = world.createObject("Enabler", nullptr, true);
        auto* e = g->addComponent<ObjectEnabler>();
        e->toEnable = {hidden};
        e->enableOn = when;
        world.activate(g);
        // Activation alone is enough for the awake setting; the start setting has to wait for the
        // next frame.
        EXPECT_EQ(hidden->activeSelf(), when == EnableOn::awake);
        frame();
        EXPECT_TRUE(hidden->activeSelf());
    }
}

// The spot lies at x 3000, out of the camera's view, so nothing is loaded at first. Moving the
// camera there creates the copy at the spot, and moving it back destroys the copy instead of
// hiding it.
TEST_F(HelpersTest, CoolingObjectHoldsItsCopyOnlyWhileSeen) {
    ph::GameObject* spot = sprite("Bubble Spot", {3000, 0, 0}, 1, "kitchen/plant");
    auto* cooling = spot->addComponent<ObjectCooling>();
    cooling->ToLoad = "Plant";
    frame();
    EXPECT_EQ(cooling->copy(), nullptr);
    cameraObject->transform().setPosition({3000, 0, -10});
    frame();
    ASSERT_TRUE(ph::alive(cooling->copy()));
    EXPECT_EQ(cooling->copy()->transform().position().x, 3000.0f);
    ph::GameObject* copy = cooling->copy();
    cameraObject->transform().setPosition({0, 0, -10});
    frames(2);
    EXPECT_FALSE(ph::alive(copy));
    EXPECT_THAT(ph::Log::lines(), Contains(HasSubstr("Visible")));
    EXPECT_THAT(ph::Log::lines(), Contains(HasSubstr("InVisible")));
}

TEST_F(HelpersTest, ParticlesFlyFallAndFadeAndTakeTheirOrderFromParticleOrder) {
    ph::GameObject* g = world.createObject("Drips", nullptr, true);
    auto* p = g->addComponent<ph::ParticleSystem>();
    p->rate = 30;
    p->lifetime = 1;
    p->speed = 0;
    p->gravity = {0, -600};
    p->startColor = {1, 1, 1, 1};
    p->endColor = {1, 1, 1, 0};
    g->addComponent<ParticleOrder>()->order = 140;
    world.activate(g);
    frames(30);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->sortingOrder, 140);
    // Thirty frames are half a second, and at 30 particles a second that makes 15, give or take
    // one at the edges.
    ASSERT_NEAR(static_cast<int>(p->particles().size()), 15, 1);
    const ph::Particle& oldest = p->particles().front();
    // The oldest has fallen for nearly half a second: 600 * 0.5 * 0.5 / 2 is 75 units, well past
    // the 50 asked for. It is also near the middle of its one-second life, so its alpha is close
    // to 0.5.
    EXPECT_LT(oldest.position.y, -50.0f) << "gravity pulls them down";
    EXPECT_LT(p->colorOf(oldest).a, 0.6f);
    p->Stop();
    // Seventy frames outlast the one-second lifetime, so even a particle born just before the stop
    // is gone.
    frames(70);
    EXPECT_TRUE(p->particles().empty()) << "stopped: the ones out live their life and go";
    EXPECT_FALSE(p->isAlive());
}

}  // namespace
