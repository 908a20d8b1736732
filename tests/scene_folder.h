// A source-assets folder of a test's own (scenes and templates written by the
// test, or copied from the game's), with the game's baked pictures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/assets.h"

// Switches the engine's source-assets folder to a new temporary one while the object lives, and
// keeps the build folder so the baked pictures still load. It must be made inside a running test,
// whose name goes into the folder's name, and a test puts its files in before loading what needs
// them.
class SceneFolder {
public:
    SceneFolder() : savedSource_(ph::Assets::sourceDir()), savedBuild_(ph::Assets::buildDir()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("playhouse-scenes-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "templates");
        ph::Assets::setDirs(dir_.string(), savedBuild_);
    }
    // The engine gets its old folders back before this one is deleted.
    ~SceneFolder() {
        ph::Assets::setDirs(savedSource_, savedBuild_);
        std::filesystem::remove_all(dir_);
    }
    // A copy would delete the folder and switch the engine back while the first object was still
    // in use.
    SceneFolder(const SceneFolder&) = delete;
    SceneFolder& operator=(const SceneFolder&) = delete;

    void write(const std::string& relative, const std::string& text) const { std::ofstream(dir_ / relative) << text; }
    void scene(const std::string& name, const nlohmann::json& objects) const {
        write("scenes/" + name + ".json", nlohmann::json{{"objects", objects}}.dump(1));
    }
    // The game's own file, e.g. "scenes/MainMenu.json".
    void copyFromGame(const std::string& relative) const {
        // Reads from the saved source folder, because the engine's current one is already this
        // folder.
        std::filesystem::copy_file(savedSource_ + "/" + relative, dir_ / relative,
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path dir_;
    std::string savedSource_, savedBuild_;
};
