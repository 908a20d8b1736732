// Scenes and templates as JSON text files.
//
// A scene file (assets/scenes/NAME.json) holds {"objects": [OBJECT...]}; a
// template file (assets/templates/NAME.json) holds one OBJECT. An OBJECT is
//
//   { "name": "Cup", "tag": "Untagged", "layer": "Default", "active": true,
//     "position": [x, y, z], "rotation": degrees, "scale": [sx, sy],
//     "components": [ {"type": "SpriteRenderer", "sprite": "kitchen/cup"}, ... ],
//     "children": [ OBJECT... ] }
//
// or a template instance, written once and placed many times:
//
//   { "template": "Cup", "name": "Cup 2", "position": [..],
//     "set": { "SpriteRenderer.sortingOrder": 4, "Handle:TagManager.tags": ["Empty"] },
//     "children": [...], "components": [...] }
//
// where a "set" key is "[child path:]Type.field". Object references are strings:
// "Kitchen/Shelf" from the scene root, "./Child" and "../Sibling" from the
// object holding the field, "~/Child" from the root of the enclosing template
// instance, "#12" by instance id, null for none.
//
// Loading validates everything and throws LoadError naming the file, the object
// path and the field; nothing half-built is left awake.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object.h"

namespace ph {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // Builds every object of the scene file into the current world, awake.
    static void loadScene(const std::string& sceneName);
    // Builds a copy of a template; named after it + "(Clone)".
    static GameObject* instantiateTemplate(const std::string& templateName, Transform* parent = nullptr);
    // Builds objects from a document already in memory (tests, tools).
    static std::vector<GameObject*> loadObjects(const nlohmann::json& doc, const std::string& fileLabel,
                                                Transform* parent = nullptr);
    // A deep copy of an object and its children, named after it + "(Clone)".
    // References inside the copied subtree point into the copy.
    static GameObject* instantiate(GameObject& original, Transform* parent = nullptr);
    // The object as a document of the scene format (used for copying).
    static nlohmann::json serialize(GameObject& object);
};

// The list of scenes of the game and switching between them.
class SceneManager {
public:
    static const std::vector<std::string>& sceneList();
    static int indexOf(const std::string& name);  // -1 when not in the list
    // Loads at the end of the current frame: everything not kept across loads goes.
    static void loadScene(const std::string& name);
    static void loadScene(int index);
    // Loads right now (start-up, tests).
    static void loadSceneNow(const std::string& name);
    static std::string activeScene();
};

}  // namespace ph
