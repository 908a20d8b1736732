// What a child does in the real house, driven through the game binary's
// script runner: a press takes what is drawn under the finger, hidden things
// take no press, and nothing put down hides or sticks.
#include "house_scenario.h"

namespace {
using namespace scenario;

class HousePlay : public HouseScenario {
protected:
    std::string underPointer(const json& dump) {
        const json* cam = object(dump, "Main Camera");
        return cam && (*cam)["fields"]["MouseOver"]["current"].is_string()
                   ? (*cam)["fields"]["MouseOver"]["current"].get<std::string>()
                   : "";
    }
};

}  // namespace

TEST_F(HousePlay, AHiddenHeartTakesNoPressAtItsPlace) {
    const json& heart = at("Family/Baby/Heart");
    ASSERT_FALSE(heart["activeInHierarchy"].get<bool>()) << "the heart starts hidden";
    PlayResult r = play("wait 0.2\npress " + screen(colliderCentre(heart)) + "\nframes 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::string current = underPointer(r.dump);
    EXPECT_NE(current, "Family/Baby/Heart");
    const json* hit = object(r.dump, current);
    if (hit) EXPECT_TRUE((*hit)["activeInHierarchy"].get<bool>()) << current;
}

// An item put down level with what stands behind it (the same sort order and
// depth) is drawn in front of it, and a press on it takes it.
TEST_F(HousePlay, APressOnATieInDrawOrderTakesTheThingDrawnInFront) {
    struct Case {
        const char* item;
        const char* behind;
        // Where to let go, from what stands behind: its collider's left edge
        // plus `dx`, at its bottom plus `dy`.
        float dx, dy;
    } cases[] = {
        {"Kitchen/Items/Cup", "Kitchen/Water Dispenser", 20, 40},
        {"Kitchen/Items/Cup Blue", "Kitchen/Treat Jar", 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string name = std::string(c.item).substr(std::string(c.item).rfind('/') + 1);
        const json& behind = at(c.behind);
        Point letGo{behind["collider"]["min"][0].get<float>() + c.dx, behind["collider"]["min"][1].get<float>() + c.dy};
        PlayResult put = play("wait 0.2\npress " + screen(pictureCentre(at(c.item))) + "\nmove " + screen(letGo) +
                              " 0.5\nrelease\nwait 1.5\n");
        ASSERT_EQ(put.exitCode, 0) << put.stderrText;
        const json* landed = named(put.dump, name);
        ASSERT_TRUE(landed);
        const json& back = in(put.dump, c.behind);
        ASSERT_EQ((*landed)["sortingOrder"], back["sortingOrder"]) << "the case is a tie";
        Point middle = pictureCentre(*landed);
        ASSERT_TRUE(middle.x > back["collider"]["min"][0].get<float>() && middle.x < back["collider"]["max"][0].get<float>() &&
                    middle.y > back["collider"]["min"][1].get<float>() && middle.y < back["collider"]["max"][1].get<float>())
            << "the item stands over " << c.behind;

        PlayResult take = play("wait 0.2\npress " + screen(pictureCentre(at(c.item))) + "\nmove " + screen(letGo) +
                               " 0.5\nrelease\nwait 1.5\npress " + screen(middle) + "\nframes 3\n");
        ASSERT_EQ(take.exitCode, 0) << take.stderrText;
        EXPECT_EQ(take.dump["held"]["item"], c.item) << "picked up, back under its own parent";
        EXPECT_TRUE(take.dump["held"]["character"].is_null());
    }
}
