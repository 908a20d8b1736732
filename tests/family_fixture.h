// People for the character, hand and mouth tests, built the way the family
// templates are: a root with an invisible body renderer, a box collider and a
// Character; three posture anchors with their pictures and part marks; the
// feet; two hands; a mouth; a hidden heart; touch and drop sounds.
#pragma once

#include "characters/character.h"
#include "characters/character_holder.h"
#include "characters/hands.h"
#include "core/item_states.h"
#include "interaction_fixture.h"
#include "engine/audio/audio.h"
#include "rewards/hearts_bar.h"

// Puts whole people and the places that take them into RoomTest's world, then presses, drags and
// releases them through real frames. The constructor empties the static lists that outlive a test,
// so each test starts with just the people and places it builds. person() and place() create an
// object with its waking put off, add and link its parts, and wake it last. The lookups reach
// parts by path below a person's root. drag() ends with the pointer still held, so a test drops
// what it carries by calling release() afterwards.
class FamilyTest : public RoomTest {
protected:
    // The standing picture is the 200x360 chair, pivot at its bottom: a
    // person whose body box is 100 wide and 400 tall above the feet.
    static constexpr float kHeight = 400;

    // RoomTest's constructor has already run, so the camera and event system exist by now. The
    // lists and pointers cleared here are static: entries left by an earlier test in the same
    // process would refer to objects of a world that is gone. Clearing the sound log lets played()
    // answer for this test alone.
    FamilyTest() {
        Character::Characters.clear();
        CharacterInteractable::AllItems.clear();
        Mouth::AllMouths.clear();
        CharacterHolder::instance = nullptr;
        Character::forgetLastHeart();
        ph::Audio::useSilent();
        ph::Audio::clearLog();
    }
    // Runs before RoomTest's destructor and before the world member is destroyed, so the list is
    // emptied while its people still exist.
    ~FamilyTest() override { Character::Characters.clear(); }

    ph::GameObject* child(ph::GameObject* parent, const std::string& name, ph::Vec3 local) {
        ph::GameObject* g = world.createObject(name, &parent->transform());
        g->transform().setLocalPosition(local);
        return g;
    }
    ph::SpriteRenderer* picture(ph::GameObject* g, const std::string& sprite, int order) {
        auto* s = g->addComponent<ph::SpriteRenderer>();
        s->sprite = sprite;
        s->sortingOrder = order;
        return s;
    }
    // Returns the object and not its AudioSource, because the callers differ: the mouth links the
    // source itself, while a Character and a place link the transform.
    ph::GameObject* soundObject(ph::GameObject* parent, const std::string& name, const std::string& clip) {
        ph::GameObject* g = child(parent, name, {});
        g->addComponent<ph::AudioSource>()->clip = clip;
        return g;
    }

    // `feet` becomes the root's position, and the parts below are placed relative to it. Nothing
    // wakes until world.activate() near the end, so the Character's links, the hands and the mouth
    // must be set up before that call.
    Character* person(const std::string& name, ph::Vec3 feet, AllAges age = AllAges::Grownup, int order = 20) {
        ph::GameObject* root = world.createObject(name, nullptr, /*deferWake=*/true);
        root->transform().setPosition(feet);
        root->layer = ph::Layers::nameToLayer("Characters");
        picture(root, "common/region", order);
        auto* box = root->addComponent<ph::BoxCollider2D>();
        box->size = {100, kHeight};
        // Half the height lifts the box so that it stands on the feet: 400 tall with an offset of
        // 200 covers local y 0 to 400, and x -50 to 50.
        box->offset = {0, kHeight / 2};
        auto* c = root->addComponent<Character>();
        c->age = age;
        struct Pose {
            const char* name;
            ph::Vec2 left, right, mouth;
        };
        // Hand and mouth points relative to the feet. They move with the posture: the mouth is 300
        // up when standing, 200 when sitting, and 150 to the side and 30 up when sleeping.
        const Pose poses[] = {{"Standing", {40, 150}, {-40, 150}, {0, 300}},
                              {"Sitting", {60, 60}, {-60, 60}, {0, 200}},
                              {"Sleeping", {100, 40}, {-100, 40}, {-150, 30}}};
        for (const Pose& p : poses) {
            ph::GameObject* anchor = child(root, p.name, {});
            picture(anchor, "kitchen/chair", order);
            child(anchor, "LeftHand", {p.left});
            child(anchor, "RightHand", {p.right});
            child(anchor, "Mouth", {p.mouth});
            // The heart's point is 120 above the mouth: 420 standing, 320 sitting, 150 sleeping.
            // The standing value matches where the real heart is put below.
            child(anchor, "Heart", {0, p.mouth.y + 120});
            // Two orders above the posture's own picture, so with the default order of 20 the
            // scarf draws at 22, over the body.
            picture(child(anchor, "Scarf", {0, p.mouth.y - 40}), "common/region", order + 2);
            // One posture is active at the start; the other two stay in the tree and are linked
            // below while inactive.
            if (std::string(p.name) != "Standing") anchor->setActive(false);
        }
        c->Standing = root->transform().find("Standing");
        c->Sitting = root->transform().find("Sitting");
        c->Sleeping = root->transform().find("Sleeping");
        c->Legs = &child(root, "Legs", {})->transform();
        for (const char* h : {"LeftHand", "RightHand"}) {
            // The first letter picks the side: x 40 for "LeftHand", -40 for "RightHand", the same
            // spots as the standing anchors. These hang directly under the root, so the path
            // "LeftHand" is the working hand and "Standing/LeftHand" is only its anchor.
            ph::GameObject* hand = child(root, h, {h[0] == 'L' ? 40.0f : -40.0f, 150, -1});
            hand->tag = "Interactable";
            hand->layer = root->layer;
            picture(hand, "common/region", order);
            hand->addComponent<ph::CircleCollider2D>()->radius = 25;
            hand->addComponent<Hands>();
        }
        ph::GameObject* mouth = child(root, "Mouth", {0, 300});
        auto* mc = mouth->addComponent<ph::CircleCollider2D>();
        mc->radius = 30;
        mc->isTrigger = true;
        auto* m = mouth->addComponent<Mouth>();
        m->eatSound = soundObject(mouth, "Eat", "chew")->getComponent<ph::AudioSource>();
        m->drinkSound = soundObject(mouth, "Drink", "sip_1")->getComponent<ph::AudioSource>();
        ph::GameObject* heart = child(root, "Heart", {0, 420, -50});
        picture(heart, "ui/heart", order);
        heart->addComponent<HeartOnCharacter>()->added = true;
        // Hidden before the root wakes, so the heart is not up at any point of the person's first
        // frame.
        heart->setActive(false);
        c->TouchSound = &soundObject(root, "Touch Sound", "touch_1")->transform();
        c->DropSound = &soundObject(root, "Drop Sound", "plop")->transform();
        world.activate(root);
        return c;
    }

    // A seat, bed or spot: an invisible picture at `pos` whose order the person takes + 1.
    CharacterInteractable* place(const std::string& name, ph::Vec3 pos, InteractionType kind, int order,
                                 std::vector<AllAges> ages = {AllAges::Grownup, AllAges::Teen, AllAges::Kid,
                                                              AllAges::Baby}) {
        // The last argument puts off waking as in person(), so the kind, ages and sound are set
        // before the place becomes live.
        ph::GameObject* g = world.createObject(name, nullptr, true);
        g->transform().setPosition(pos);
        picture(g, "common/region", order);
        auto* p = g->addComponent<CharacterInteractable>();
        p->interaction = kind;
        p->SupportedAges = std::move(ages);
        p->Sound = &soundObject(g, "Sound", "cushion")->transform();
        world.activate(g);
        return p;
    }

    // Gives null for a path that doesn't exist. hand() and mouthOf() use the result directly, so
    // they need a person whose part is there.
    static ph::GameObject* part(Character* c, const std::string& path) {
        ph::Transform* t = c->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    static Hands* hand(Character* c, const std::string& name) { return part(c, name)->getComponent<Hands>(); }
    static Mouth* mouthOf(Character* c) { return part(c, "Mouth")->getComponent<Mouth>(); }
    static int order(ph::GameObject* g) { return g->getComponent<ph::SpriteRenderer>()->sortingOrder; }
    // Looks through the log since the constructor cleared it, so it tells that a clip played at
    // some time in the test, not when or how often.
    static bool played(const std::string& clip) {
        const auto& log = ph::Audio::playedLog();
        return std::find(log.begin(), log.end(), clip) != log.end();
    }

    // Press at a world point, move there over `steps` frames, keep holding.
    void drag(ph::Vec2 from, ph::Vec2 to, int steps = 10) {
        // The press takes a frame of its own at `from`, then the moves follow. With 10 steps from
        // x 0 to 100 the pointer visits 10, 20 and so on to 100, which makes 11 frames in total.
        pointer(from, true);
        for (int i = 1; i <= steps; ++i) pointer(from + (to - from) * (static_cast<float>(i) / steps), true);
    }
    void release(ph::Vec2 at) { pointer(at, false); }
};
