// Scene switching: background loads that do their work off the main thread
// and wait for activation, failures reported on the main thread with file,
// object and field, objects kept across loads, and freeing unused pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/assets.h"
#include "engine/io/data_asset.h"
#include "engine/render/pictures.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "game_binary.h"
#include "platform/build_settings.h"
#include <sys/wait.h>
#include <unistd.h>
#include "scene_folder.h"

using ::testing::HasSubstr;
using json = nlohmann::json;

namespace {

// Loads scenes directly and in the background from files written by the tests, and checks when the
// switch happens, what survives it, how faults are reported and which pictures stay decoded. The
// fixture starts in one scene with another ready to go to; tests start a load, run frames until
// the worker has finished, and then let the switch through or hold it back. Scene loading, the log
// and the pictures are process-wide, so the fixture clears leftovers first. The later tests leave
// the fixture and check the shipped assets, a damaged picture list and scene names given on the
// command line.
json spriteObject(const std::string& name, const std::string& picture, std::vector<float> pos = {0, 0}) {
    return {{"name", name}, {"position", pos}, {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", picture}}})}};
}

// Has a scene folder, a live world and a current scene ready for every test, so each one begins
// with "Old Room" in place.
class SceneLoading : public ::testing::Test {
protected:
    SceneLoading() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        // Reading the failure also clears it. The result is dropped here so that a fault left by
        // an earlier test is not taken for one of this test's own.
        ph::SceneManager::takeLoadFailure();
        // A room of the current scene, and a scene to go to that uses a template.
        folder.scene("Before", json::array({spriteObject("Old Room", "kitchen/table")}));
        // The scene "After" refers to this template by name, so preparing that scene means reading
        // a second file and finding the picture inside it.
        folder.write("templates/Mug.json", json{{"name", "Mug"},
                                                {"components", json::array({{{"type", "SpriteRenderer"},
                                                                             {"sprite", "kitchen/cup_water"}}})}}
                                                   .dump());
        // "Mug 1" is the name given where the template is used, and it replaces the template's own
        // "Mug"; the path looked up later is "Room/Mug 1".
        folder.scene("After", json::array({{{"name", "Room"},
                                            {"children", json::array({spriteObject("Plate", "kitchen/plate"),
                                                                      {{"template", "Mug"}, {"name", "Mug 1"}}})}}}));
        ph::SceneManager::loadSceneNow("Before");
    }

    // One game frame of a sixtieth of a second. Switches are carried out in the world's step, so
    // nothing changes between two calls.
    void frame() {
        ph::Input::beginFrame();
        world.step(1.0f / 60);
    }
    // Frames until `done` holds, letting real time pass for the worker.
    bool runUntil(const std::function<bool()>& done, float seconds = 10) {
        // Game time moves by fixed steps and says nothing about the worker, so the limit is
        // measured on a clock that cannot jump.
        auto start = std::chrono::steady_clock::now();
        while (!done()) {
            // The condition is tested before the limit, so one that already holds passes without a
            // frame being run. Returning false lets the caller's assertion fail where a plain loop
            // would hang.
            if (std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
            frame();
            // A short sleep hands the processor to the worker; without it the loop would spin
            // through frames while the decoding waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Declared before the world and so destroyed after it: the files are still there while the
    // world shuts down.
    SceneFolder folder;
    ph::World world;
};

}  // namespace

// Follows one load from request to switch. While held it rests at 0.9 with the old scene running,
// and once allowed it switches within a single frame.
TEST_F(SceneLoading, HeldBackgroundLoadStopsAtNinetyPercentWithItsPicturesDecodedUntilActivated) {
    auto op = ph::SceneManager::loadSceneAsync("After");
    ASSERT_TRUE(op);
    // Has to be set before the first frame runs, or a quick worker could finish and the scene
    // would switch at once.
    op->allowSceneActivation = false;
    float highest = 0;
    ASSERT_TRUE(runUntil([&] {
        // Samples the progress on every pass, so a value that went beyond 0.9 for a moment and
        // then fell back would be noticed.
        highest = std::max(highest, op->progress());
        return op->workFinished();
    }));
    for (int i = 0; i < 5; ++i) frame();  // held: the frames pass and nothing switches
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_LE(highest, 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(ph::SceneManager::backgroundLoadBusy()) << "a held load counts as settled";
    EXPECT_EQ(world.sceneName, "Before");
    // The old room is still found and the new one is not: a finished load has prepared data but
    // built no objects.
    EXPECT_TRUE(world.resolvePath("Old Room"));
    EXPECT_FALSE(world.resolvePath("Room"));
    // The worker decoded the new scene's pictures, template included, before any object exists.
    EXPECT_TRUE(ph::Pictures::isLoaded("kitchen/plate"));
    EXPECT_TRUE(ph::Pictures::isLoaded("kitchen/cup_water"));

    op->allowSceneActivation = true;
    frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.sceneName, "After");
    EXPECT_FALSE(world.resolvePath("Old Room"));
    ASSERT_TRUE(world.resolvePath("Room/Mug 1"));
    EXPECT_EQ(world.resolvePath("Room/Mug 1")->getComponent<ph::SpriteRenderer>()->sprite, "kitchen/cup_water");
    // The old scene's picture went with it; the new ones stay for their sprites.
    EXPECT_FALSE(ph::Pictures::isLoaded("kitchen/table"));
    EXPECT_TRUE(ph::Pictures::isLoaded("kitchen/plate"));
}

// Asks directly for a scene that is already being prepared and held. The direct request overrides
// the hold, completes the pending operation and produces one switch, however many times it is made
// in the same frame.
TEST_F(SceneLoading, DirectLoadOfAScenePreparedInTheBackgroundUsesThatWorkOnce) {
    auto op = ph::SceneManager::loadSceneAsync("After");
    op->allowSceneActivation = false;
    ph::SceneManager::loadScene("After");  // as the play button does, whether or not the work is done
    ph::SceneManager::loadScene(1);        // asked for again in the same frame: still one switch
    ph::SceneManager::loadScene("After");
    frame();
    ASSERT_EQ(world.sceneName, "After");
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    // A second switch would build a new Room with a new id, while the scene's name would look the
    // same. That is why the id is compared over the next frames.
    int roomId = world.resolvePath("Room")->id();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(world.resolvePath("Room")->id(), roomId) << "the background load does not switch a second time";
    EXPECT_EQ(ph::SceneManager::takeLoadFailure(), "");
}

// Runs through broken scene files one after another. Each must end as a finished but failed
// operation whose text names file, object and field, with the same details kept for
// takeLoadFailure and the log.
TEST_F(SceneLoading, BrokenSceneInABackgroundLoadIsReportedOnTheMainThreadWithFileObjectAndField) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mentions;
        bool foundByWorker = true;  // else only when the objects are built, at activation
    };
    const std::vector<Case> cases = {
        {"unknown field", R"({"objects": [{"name": "Room", "children": [{"name": "Cup", "components": [{"type": "SpriteRenderer", "sprit": "kitchen/cup_empty"}]}]}]})",
         {"scenes/Broken.json", "Room/Cup", "SpriteRenderer.sprit", "unknown field"}},
        {"unknown component", R"({"objects": [{"name": "Room", "components": [{"type": "Teapot"}]}]})",
         {"scenes/Broken.json", "Room", "unknown component \"Teapot\""}},
        {"missing template", R"({"objects": [{"name": "Room", "children": [{"template": "NoSuchThing"}]}]})",
         {"scenes/Broken.json", "Room", "template", "templates/NoSuchThing.json"}},
        {"bad value", R"({"objects": [{"name": "Room", "components": [{"type": "SpriteRenderer", "sortingOrder": "front"}]}]})",
         {"scenes/Broken.json", "Room", "SpriteRenderer.sortingOrder", "whole number"}},
        {"reference, found when building", R"({"objects": [{"name": "Room", "components": [{"type": "Button", "target": "Nowhere"}]}]})",
         {"scenes/Broken.json", "Room", "Button.target", "\"Nowhere\" does not resolve"}, false},
        {"not JSON", R"({"objects": [)", {"scenes/Broken.json", "not valid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ph::Log::clear();
        // Every round overwrites the same file, so the load has to read it afresh; text remembered
        // from the round before would give the wrong message.
        folder.write("scenes/Broken.json", c.text);
        auto op = ph::SceneManager::loadSceneAsync("Broken");
        // A failed load also counts as done, so code that waits for the end must ask failed() as
        // well.
        ASSERT_TRUE(runUntil([&] { return op->isDone(); }));
        EXPECT_TRUE(op->failed());
        std::string failure = ph::SceneManager::takeLoadFailure();
        for (const std::string& m : c.mentions) {
            EXPECT_THAT(op->error(), HasSubstr(m));
            EXPECT_THAT(failure, HasSubstr(m));
        }
        ASSERT_FALSE(ph::Log::lines().empty());
        EXPECT_THAT(ph::Log::lines().back(), HasSubstr("scene failed to load: scenes/Broken.json"));
        if (c.foundByWorker) {
            // 0.9 is where a load reads as ready to switch. The reference case is left out, since
            // its fault shows only when the objects are built, after the worker has finished.
            EXPECT_LT(op->progress(), 0.9f) << "a load the worker found broken never reads as ready";
        }
        EXPECT_FALSE(ph::SceneManager::backgroundLoadBusy());
    }
    // A missing scene file too, and the old scene is never torn down by a failed load.
    auto missing = ph::SceneManager::loadSceneAsync("Nowhere");
    ASSERT_TRUE(runUntil([&] { return missing->isDone(); }));
    EXPECT_THAT(missing->error(), HasSubstr("scenes/Nowhere.json"));
    EXPECT_TRUE(world.resolvePath("Old Room"));
    // An unknown position gives no operation at all, unlike an unknown name, which gives one that
    // fails. Callers that load by position have to check for null.
    EXPECT_EQ(ph::SceneManager::loadSceneAsync(7), nullptr);
    // The reason is still kept, so the fault can be reported even without an operation to ask.
    EXPECT_THAT(ph::SceneManager::takeLoadFailure(), HasSubstr("position 7"));
}

TEST_F(SceneLoading, ObjectsMarkedToSurviveAreKeptAcrossLoads) {
    // Only ids are compared once a scene has gone: its objects' memory goes with it.
    auto live = [&](int id) { return world.findById(id) != nullptr; };
    // Keeps the number and not the pointer, because this object is destroyed by the load and must
    // not be touched afterwards.
    int keeper = world.createObject("Keeper")->id();
    ph::GameObject* holder = world.createObject("Holder");
    ph::GameObject* inner = world.createObject("Inner", &holder->transform());
    // Creates the parent in the same expression. It is looked up by path on the next line, since
    // no variable holds it.
    ph::GameObject* kept = world.createObject("Kept Child", &world.createObject("Going")->transform());
    world.resolvePath("Going")->transform().setPosition({-40, 0, 0});
    // The parent stands at x -40 and the child 10 further on, so the child is at -30 in the world.
    // Once lifted out it must keep that -30 and not its local 10.
    kept->transform().setLocalPosition({10, 0, 0});
    kept->persistent = true;                     // marked by itself, under an object that goes
    ph::SceneManager::dontDestroyOnLoad(inner);  // keeps the whole object it belongs to
    int going = world.resolvePath("Going")->id();
    ph::SceneManager::loadSceneNow("After");
    EXPECT_FALSE(live(keeper));
    EXPECT_FALSE(live(going));
    // The child was marked, yet its holder survives too: dontDestroyOnLoad works on the whole
    // tree, while the persistent flag set above keeps just the object it is set on.
    EXPECT_TRUE(live(holder->id()) && live(inner->id()));
    ASSERT_TRUE(live(kept->id()));
    EXPECT_EQ(kept->transform().parent(), nullptr) << "lifted out of the object that went";
    EXPECT_FLOAT_EQ(kept->transform().position().x, -30.0f) << "where it was in the world";
    EXPECT_TRUE(world.resolvePath("Room"));
    ph::SceneManager::loadSceneNow("Before");
    EXPECT_TRUE(live(holder->id()) && live(kept->id())) << "kept through every later load too";
}

// The button's target exists in the running world but not in the new document, so the build must
// fail. Finding it would tie the new scene to an object about to be destroyed.
TEST_F(SceneLoading, ASceneThatFailsToBuildLeavesTheCurrentSceneAsItWas) {
    // Its references reach only its own objects, never those of the scene it replaces.
    folder.scene("Wrong", json::array({{{"name", "Probe"},
                                        {"components", json::array({{{"type", "Button"}, {"target", "Old Room"}}})}}}));
    // A direct load throws to its caller, where a background load stores the text in its
    // operation.
    EXPECT_THROW(ph::SceneManager::loadSceneNow("Wrong"), ph::LoadError);
    EXPECT_EQ(world.sceneName, "Before");
    EXPECT_TRUE(world.resolvePath("Old Room"));
    EXPECT_FALSE(world.resolvePath("Probe"));
    frame();
    EXPECT_TRUE(world.resolvePath("Old Room")) << "still alive and running";
}

// Covers the reasons a picture may stay decoded: a living sprite shows it, or a pending load holds
// it. Having been asked for once is not such a reason.
TEST_F(SceneLoading, UnusedPicturesAreFreedButNotThoseShownOrHeldByAPendingLoad) {
    ph::Pictures::get("kitchen/apple");  // decoded once, shown by nothing
    ASSERT_TRUE(ph::Pictures::isLoaded("kitchen/apple"));
    ph::GameObject* shown = world.resolvePath("Old Room");
    // Makes sure the table's picture is decoded before the sweep, so that finding it afterwards
    // shows that it was kept.
    ph::Pictures::get("kitchen/table");
    auto op = ph::SceneManager::loadSceneAsync("After");
    op->allowSceneActivation = false;
    ASSERT_TRUE(runUntil([&] { return op->workFinished(); }));

    // At least the apple must go. The exact count is left open because pictures decoded by earlier
    // tests may be freed along with it.
    EXPECT_GE(ph::Assets::unloadUnusedAssets(), 1);
    EXPECT_FALSE(ph::Pictures::isLoaded("kitchen/apple"));
    EXPECT_TRUE(ph::Pictures::isLoaded("kitchen/table")) << "its sprite is alive";
    EXPECT_TRUE(ph::Pictures::isLoaded("kitchen/plate")) << "the pending load holds it";

    // Once nobody holds the handle, a held load can never be let through: it is dropped with its pictures.
    op.reset();
    frame();
    EXPECT_FALSE(ph::SceneManager::backgroundLoadBusy());
    // Removes the last sprite that shows the table, so the next sweep may free that picture as
    // well.
    world.destroyImmediate(shown);
    ph::Assets::unloadUnusedAssets();
    EXPECT_FALSE(ph::Pictures::isLoaded("kitchen/table"));
    EXPECT_FALSE(ph::Pictures::isLoaded("kitchen/plate"));
    EXPECT_EQ(ph::Pictures::get("kitchen/apple") != nullptr, true) << "a freed picture decodes again when asked";
}

// Works without the fixture, because the world has to end in the middle of the test while a load
// is still running.
TEST(SceneLoadingShutdown, QuittingWhileABackgroundLoadRunsStopsTheWorkerAndLetsGoOfItsPictures) {
    SceneFolder folder;
    json objects = json::array();
    for (const char* p : {"kitchen/wall", "kitchen/floor", "kitchen/fridge", "kitchen/counter", "kitchen/stove",
                          "kitchen/table", "kitchen/shelf", "kitchen/chair"})
        objects.push_back(spriteObject(p, p));
    folder.scene("Big", objects);
    // Lives outside the inner block, so the operation can still be asked for its state after the
    // world has gone.
    std::shared_ptr<ph::AsyncOperation> handle;
    {
        ph::World world;
        handle = ph::SceneManager::loadSceneAsync("Big");
        // One frame is enough to have the load under way, and it is not waited for: the world is
        // destroyed whatever the worker has reached.
        world.step(1.0f / 60);
    }  // the world goes with the load in flight
    EXPECT_FALSE(handle->isDone()) << "never activated into a world that is gone";
    handle.reset();
    // A new world without sprites: after the sweep, any picture still decoded could only be held
    // by the stopped load.
    ph::World next;
    ph::Assets::unloadUnusedAssets();
    EXPECT_TRUE(ph::Pictures::loadedNames().empty()) << "nothing is held by the stopped load";
}

// A chain of `levels` objects, each the only child of the one before; the
// last one has `below` as its child.
static std::string nestedChildren(int levels, const std::string& below = "") {
    // Opens all levels first and closes them afterwards. For two levels the text grows from
    // {"name": "Level 1" by , "children": [{"name": "Level 2" and is then closed by }] and a last
    // }.
    std::string text = R"({"name": "Level 1")";
    for (int i = 2; i <= levels; ++i) text += R"(, "children": [{"name": "Level )" + std::to_string(i) + "\"";
    // Goes in while the innermost object is still open, which makes it a child of the last level.
    if (!below.empty()) text += R"(, "children": [)" + below + "]";
    for (int i = 2; i <= levels; ++i) text += "}]";
    return text + "}";
}

// The same faults are refused the same way whether the scene is loaded
// directly or in the background, and nothing of the current scene is lost.
TEST_F(SceneLoading, BackgroundAndDirectLoadsRefuseTheSameFaultsWithTheSameMessage) {
    // Names itself as its own child, so expanding it without a check would never end.
    folder.write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    // Forty levels are allowed on their own; they become too many only beneath a scene that is
    // deep already.
    folder.write("templates/Deep.json", nestedChildren(40));
    struct Case {
        const char* what;
        std::string objects;  // the scene's "objects" list, as text
        std::vector<std::string> mentions;
        std::string file = "scenes/Broken.json";  // the file the fault is in
    };
    // Far past the limit of 512 levels. The brackets match, so the depth is the fault to be
    // reported and not a cut-off text.
    const std::string deepArrays = std::string(100000, '[') + std::string(100000, ']');
    // In the template case, Top and the 24 levels below it make 25. The template's level n then
    // lies at depth 25 + n, so its level 39 is at 64, the deepest allowed, and level 40 would be
    // at 65. The message therefore names "Level 39: children" and the template's file, where the
    // fault lies.
    const std::vector<Case> cases = {
        {"unknown key", R"([{"name": "Room", "colour": "red"}])", {"Room", "colour", "unknown key"}},
        {"unknown field in a set", R"([{"template": "Mug", "set": {"SpriteRenderer.sprit": "x"}}])",
         {"Mug", "SpriteRenderer.sprit", "unknown field"}},
        {"bad value in a set", R"([{"template": "Mug", "set": {"SpriteRenderer.sortingOrder": "front"}}])",
         {"Mug", "SpriteRenderer.sortingOrder", "whole number"}},
        {"enum out of range", R"([{"name": "Room", "components": [{"type": "ObjectEnabler", "enableOn": 7}]}])",
         {"Room", "ObjectEnabler.enableOn", "0 to 1"}},
        {"half-hex colour", R"([{"name": "Room", "components": [{"type": "SpriteRenderer", "color": "#1z2233"}]}])",
         {"Room", "SpriteRenderer.color", "colour"}},
        {"whole number out of range",
         R"([{"name": "Room", "components": [{"type": "SpriteRenderer", "sortingOrder": 99999999999}]}])",
         {"Room", "SpriteRenderer.sortingOrder", "out of range"}},
        {"number too big for a double",
         R"([{"name": "Room", "components": [{"type": "SpriteRenderer", "sortingOrder": 1e400}]}])",
         {"Room", "SpriteRenderer.sortingOrder", "not valid JSON", "1e400"}},
        {"nested 100,000 arrays deep",
         R"([{"name": "Room", "components": [{"type": "SpriteRenderer", "sprite": )" + deepArrays + "}]}]",
         {"Room", "SpriteRenderer.sprite", "nested more than 512 levels deep"}},
        {"children 65 deep", "[" + nestedChildren(65) + "]", {"Level 64", "children", "more than 64 levels deep"}},
        // 1 + 24 levels written here and the template's 40 below them.
        {"children 65 deep through a template",
         R"([{"name": "Top", "children": [)" + nestedChildren(24, R"({"template": "Deep"})") + "]}]",
         {"Top/Level 1", "Level 39: children", "more than 64 levels deep"}, "templates/Deep.json"},
        {"a template that uses itself", R"([{"template": "Loop"}])", {"Loop: template", "uses itself"}, "templates/Loop.json"},
        {"a template name leaving the folder", R"([{"name": "Room", "children": [{"template": "../scenes/Before"}]}])",
         {"Room", "template", "not a template name"}},
        {"an absolute template name", R"([{"template": "/etc/passwd"}])", {"template", "not a template name"}},
        {"a button method nobody answers",
         R"([{"name": "Room", "components": [{"type": "Button", "target": ".", "method": "Open"}]}])",
         {"Room", "Button.method", "answers \"Open\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("scenes/Broken.json", R"({"objects": )" + c.objects + "}");

        std::string direct;
        try {
            ph::SceneManager::loadSceneNow("Broken");
            // Records the failure and goes on, unlike FAIL, so the background load of the same
            // case is still tried and the remaining cases still run.
            ADD_FAILURE() << "the direct load took it";
        } catch (const ph::LoadError& e) {
            direct = e.what();
        }
        auto op = ph::SceneManager::loadSceneAsync("Broken");
        ASSERT_TRUE(runUntil([&] { return op->isDone(); }));
        EXPECT_TRUE(op->failed());
        // Compares the whole text and not just parts of it: both ways of loading must find the
        // same fault first and word it alike.
        EXPECT_EQ(op->error(), direct);
        EXPECT_EQ(ph::SceneManager::takeLoadFailure(), direct);
        // rfind with position 0 matches only at the start, so the message must begin with the file
        // that holds the fault, which for a fault inside a template is the template and not the
        // scene.
        EXPECT_EQ(direct.rfind(c.file + ": ", 0), 0u) << direct;
        for (const std::string& m : c.mentions) EXPECT_THAT(direct, HasSubstr(m));
        EXPECT_EQ(world.sceneName, "Before");
        EXPECT_TRUE(world.resolvePath("Old Room"));
    }
}

// Every scene, template and data asset the game ships passes the rules.
TEST(GameAssets, EveryShippedSceneTemplateAndDataAssetLoads) {
    namespace fs = std::filesystem;
    // Reads the game's real sources, so an asset added to these folders is checked without any
    // change here.
    const fs::path root = ph::Assets::sourceDir();
    std::vector<std::string> scenes;
    for (const auto& e : fs::directory_iterator(root / "scenes")) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        // A new world for each scene, so that no scene can lean on objects left by the one before.
        ph::World world;
        EXPECT_NO_THROW(ph::SceneManager::loadSceneNow(e.path().stem().string()));
        scenes.push_back(world.sceneName);
    }
    // Guards against an empty or wrong folder, where the loop would pass without loading anything.
    // Further scenes are welcome.
    EXPECT_THAT(scenes, ::testing::IsSupersetOf({"Start", "MainMenu", "GamePlay"}));
    // Templates are built where the game builds them: into the play scene,
    // whose objects some of them refer to.
    {
        ph::World world;
        ph::SceneManager::loadSceneNow("GamePlay");
        for (const auto& e : fs::recursive_directory_iterator(root / "templates")) {
            if (e.path().extension() != ".json") continue;
            SCOPED_TRACE(e.path().string());
            // Turns the file's place below the folder into the name the loader expects: no
            // extension, and forward slashes on every platform. A file Sub/Cup.json is asked for
            // as "Sub/Cup".
            std::string name = fs::relative(e.path(), root / "templates").replace_extension().generic_string();
            EXPECT_NO_THROW(ph::SceneLoader::instantiateTemplate(name));
        }
    }
    for (const auto& e : fs::directory_iterator(root / "data")) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        EXPECT_NO_THROW(ph::DataAssets::load(e.path().stem().string()));
    }
    for (const char* file : {"build_settings.json"}) {
        ph::Log::clear();
        EXPECT_TRUE(ph::BuildSettings::load(ph::BuildSettings::defaultPath())) << file;
    }
    EXPECT_EQ(ph::Assets::artProblem(), "");
}

TEST(GameAssets, ADamagedPictureListIsReportedNotIgnored) {
    namespace fs = std::filesystem;
    const std::string source = ph::Assets::sourceDir(), build = ph::Assets::buildDir();
    // The real list serves as material: half of it makes a file that was cut off partway.
    std::ifstream in(build + "/art/manifest.json");
    std::stringstream whole;
    whole << in.rdbuf();
    ASSERT_GT(whole.str().size(), 100u) << "the pictures are baked with the build";
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("playhouse-art-" + std::to_string(::getpid()));
    fs::create_directories(dir / "art");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"cut off", whole.str().substr(0, whole.str().size() / 2), {"not valid JSON"}},
        {"wrong shape", R"({"kitchen/cup": {"w": "wide", "h": 3}})", {"kitchen/cup", "w", "expected a number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the folders are switched.
        std::ofstream(dir / "art/manifest.json") << c.text;
        // Switching the folders makes the list be read again. That is needed for the second case
        // too, although the path is the same as before.
        ph::Assets::setDirs(source, dir.string());
        EXPECT_FALSE(ph::Assets::haveArt());
        EXPECT_THAT(ph::Assets::artProblem(), HasSubstr("art/manifest.json: "));
        for (const std::string& m : c.mentions) EXPECT_THAT(ph::Assets::artProblem(), HasSubstr(m));
    }
    // A list that is not there differs from one that cannot be read: the first leaves artProblem
    // empty, the second fills it.
    fs::remove(dir / "art/manifest.json");
    ph::Assets::setDirs(source, dir.string());
    EXPECT_EQ(ph::Assets::artProblem(), "") << "no pictures baked at all is no damage";
    // The folders are process-wide, so the real ones must be back before the temporary one is
    // deleted and before other tests ask for pictures.
    ph::Assets::setDirs(source, build);
    fs::remove_all(dir);
    EXPECT_TRUE(ph::Assets::haveArt());
}

// Names on the command line stay inside the scenes folder too.
TEST(GameAssets, SceneNamesLeavingTheFolderStopTheGameWithALoadError) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("playhouse-scene-name-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // An empty script gives the game no input to play, so the run depends on the scene name alone.
    std::ofstream(dir / "empty.txt") << "";
    // A path upward, an absolute path, and one that would end up inside the folder again. The last
    // is refused too, so it is the form of the name that counts and not where it leads.
    for (const char* name : {"../templates/Cup", "/etc/hostname", "MainMenu/../Start"}) {
        SCOPED_TRACE(name);
        // Each part is put in single quotes for the shell, and the error output goes to a file
        // because std::system returns nothing but a status.
        std::string cmd = "'" + gameBinary() + "' --scene '" + name + "' --script '" + (dir / "empty.txt").string() +
                          "' --data-dir '" + (dir / "data").string() + "' 2>'" + (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        // The status packs the way the process ended together with its exit code. Checking
        // WIFEXITED first tells a regular exit with 3 from a crash.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << cmd;
        std::ifstream err(dir / "stderr.txt");
        std::stringstream text;
        text << err.rdbuf();
        EXPECT_THAT(text.str(), HasSubstr(std::string("\"") + name + "\" is not a scene name"));
    }
    fs::remove_all(dir);
}
