// The play scene reloaded from itself, as the in-game reset does, while an
// item is carried through trigger colliders and a person is held: nothing of
// the old scene may be touched once it is gone (run under the sanitizers).
#include <gtest/gtest.h>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/core/world.h"
#include "scenes/main_menu.h"

namespace {

constexpr float kDt = 1.0f / 60;

class PlayReload : public ::testing::Test {
protected:
    PlayReload() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ph::Input::beginFrame();
            world.step(kDt);
        }
    }
    // The screen point of a world point, through the play camera.
    ph::Vec2 screenOf(ph::Vec2 p) const { return ph::Camera::main()->worldToScreenPoint({p.x, p.y, 0}); }
    ph::Vec2 pictureOf(const char* path) const {
        ph::GameObject* g = world.resolvePath(path);
        EXPECT_TRUE(g) << path;
        return g ? g->getComponent<ph::SpriteRenderer>()->bounds().center() : ph::Vec2{};
    }
    // Drags from one world point to another over `steps` frames, holding on at the end.
    void drag(ph::Vec2 from, ph::Vec2 to, int steps) {
        ph::Input::setPointer(screenOf(from), true);
        frames(2);
        for (int i = 1; i <= steps; ++i) {
            ph::Input::setPointer(screenOf(from + (to - from) * (static_cast<float>(i) / steps)), true);
            frames(1);
        }
    }
    void reload() {
        MainMenu::ClearAllData();
        ph::SceneManager::loadScene("GamePlay");
        frames(1);
    }
    ph::World world;
};

}  // namespace

TEST_F(PlayReload, ReloadingWhileCarryingThroughTriggersLeavesNothingOfTheOldSceneBehind) {
    ph::SceneManager::loadSceneNow("GamePlay");
    frames(5);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // A cup carried under the water tap (its fill area and the tap's are
        // triggers touching), and the reset pressed while it is held there.
        ph::Vec2 tap = world.resolvePath("Kitchen/Counter/Counter Top/Water Dispenser/Tap")->transform().position().xy();
        drag(pictureOf("Kitchen/Shelf/Shelf Top/Cup"), {tap.x, tap.y - 60}, 12);
        ASSERT_TRUE(ph::alive(DraggableItem::current)) << "the cup is held";
        reload();
        frames(3);
        ph::Input::setPointer(screenOf(tap), false);
        frames(3);
        // A person held and the reset pressed during the carry.
        drag(world.resolvePath("Family/Kid")->getComponent<ph::BoxCollider2D>()->bounds().center(), tap, 8);
        ASSERT_TRUE(ph::alive(Character::current)) << "the kid is held";
        reload();
        ph::Input::setPointer(screenOf(tap), false);
        frames(3);
        EXPECT_EQ(world.sceneName, "GamePlay");
        EXPECT_EQ(DraggableItem::current, nullptr);
        EXPECT_EQ(Character::current, nullptr);
        EXPECT_EQ(Character::Characters.size(), 5u) << "one family, of the new scene";
    }
}
