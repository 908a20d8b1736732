// A small room for the interaction tests: a main camera with the pointer
// tracker, an event system, and helpers that build items, regions and sprites
// the way the scene files do.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "characters/character.h"
#include "characters/hands.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/mouse_over.h"
#include "core/tag_manager.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

// Gives each test a fresh world with a camera, pointer tracker and event system, and plays it one
// fixed frame at a time. A gesture is a row of pointer() calls: each turns a world point into a
// screen point, hands it to the input and steps the world once. The builders stack up, with item()
// made from solid() and solid() from sprite(). The game's static lists outlive a world, so the
// constructor clears them before it creates anything.
class RoomTest : public ::testing::Test {
protected:
    // Sixty frames make one second of game time, whatever the speed of the machine.
    static constexpr float kDt = 1.0f / 60;

    RoomTest() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        DraggableItem::AllItems.clear();
        DraggableItem::current = nullptr;
        DropRegions::AllRegions.clear();
        zDepthItem::AllItems.clear();
        Character::current = nullptr;
        cameraObject = world.createObject("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform().setPosition({0, 0, -10});
        camera = cameraObject->addComponent<ph::Camera>();
        mouse = cameraObject->addComponent<MouseOver>();
        world.createObject("EventSystem")->addComponent<ph::EventSystem>();
    }
    // The destructor body runs before the members go, so these static pointers are let go while
    // the world and its objects still exist.
    ~RoomTest() override {
        DraggableItem::current = nullptr;
        Character::current = nullptr;
    }

    // Screen point of a world point for this camera (centre of a 1920x1080 screen at 0,0).
    static ph::Vec2 screenOf(ph::Vec2 world) { return {world.x + 960, world.y + 540}; }

    // Input turns over first and the world steps second, so the step works with what pointer() has
    // just set.
    void frame() {
        ph::Input::beginFrame();
        world.step(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // One call is exactly one frame, so a press and its release take two calls. World point (100,
    // 50) is handed over as screen point (1060, 590).
    void pointer(ph::Vec2 worldPoint, bool down) {
        ph::Input::setPointer(screenOf(worldPoint), down);
        frame();
    }

    ph::GameObject* sprite(const std::string& name, ph::Vec3 pos, int order, const std::string& picture = "kitchen/cup_empty",
                           ph::Transform* parent = nullptr) {
        ph::GameObject* g = world.createObject(name, parent);
        // Set after the parent is given and as a world position, so `pos` means the same spot with
        // or without a parent.
        g->transform().setPosition(pos);
        auto* s = g->addComponent<ph::SpriteRenderer>();
        s->sprite = picture;
        s->sortingOrder = order;
        return g;
    }
    ph::GameObject* solid(const std::string& name, ph::Vec3 pos, int order, ph::Vec2 size = {80, 90},
                          ph::Transform* parent = nullptr) {
        ph::GameObject* g = sprite(name, pos, order, "kitchen/cup_empty", parent);
        auto* box = g->addComponent<ph::BoxCollider2D>();
        box->size = size;
        // Raises the box by half its height so its bottom is at the object's position: the usual
        // 90 tall box covers 0 to 90 above it.
        box->offset = {0, size.y / 2};
        return g;
    }
    DraggableItem* item(const std::string& name, ph::Vec3 pos, int order, ph::Transform* parent = nullptr) {
        ph::GameObject* g = solid(name, pos, order, {80, 90}, parent);
        g->addComponent<TagManager>();
        return g->addComponent<DraggableItem>();
    }
    // Hangs under the shared room object unless a parent is given. The box has no offset, so its
    // 20 units of height lie 10 above and 10 below `pos`.
    DropRegions* region(const std::string& name, ph::Vec3 pos, float width, int order = 0,
                        const std::string& tag = "Untagged", ph::Transform* parent = nullptr) {
        ph::GameObject* g = world.createObject(name, parent ? parent : &roomRoot()->transform());
        g->tag = tag;
        g->layer = ph::Layers::nameToLayer("Drop");
        g->transform().setPosition(pos);
        auto* s = g->addComponent<ph::SpriteRenderer>();
        s->sprite = "common/region";
        s->sortingOrder = order;
        auto* box = g->addComponent<ph::BoxCollider2D>();
        box->size = {width, 20};
        return g->addComponent<DropRegions>();
    }
    // Made on first use and then shared, so a test that builds no region under it has no "Room"
    // object in its world.
    ph::GameObject* roomRoot() {
        if (!room) room = world.createObject("Room");
        return room;
    }

    // Owns the objects; the pointers below only refer into it and end with it.
    ph::World world;
    ph::GameObject* cameraObject = nullptr;
    ph::Camera* camera = nullptr;
    MouseOver* mouse = nullptr;
    ph::GameObject* room = nullptr;
};
