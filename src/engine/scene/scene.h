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
//     "set": { "SpriteRenderer.sortingOrder": 4, "Handle:Labels.words": ["Empty"] },
//     "children": [...], "components": [...] }
//
// where a "set" key is "[child path:]Type.field". Object references are strings:
// "Kitchen/Shelf" from the scene root, "./Child" and "../Sibling" from the
// object holding the field, "~/Child" from the root of the enclosing template
// instance, "#12" by instance id, null for none.
//
// Loading validates everything and throws LoadError naming the file, the object
// path and the field; nothing half-built is left awake. Every way of loading
// (a scene, directly or in the background, a template, a copy) checks the
// documents by the same rules before anything is built: keys, types, values
// (enums in range, whole numbers that fit, colours), template names that stay
// in templates/, children at most 64 deep. Only references, "set" targets and
// method names bound by the data (a button's `method`, an animation state's
// `event`, which a component of the target must declare) wait for the built
// objects. A background load does the first part on its worker thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object.h"

namespace ph {

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What preparing a scene yields: its document and those of the templates it
// uses, read and checked, and the names of the pictures they show.
struct PreparedScene {
    std::string name;
    nlohmann::json document;
    std::map<std::string, nlohmann::json> templates;  // by file, "templates/Cup.json"
    std::vector<std::string> pictures;                // held in the picture store when decoded
    bool picturesHeld = false;
};

class SceneLoader {
public:
    // Builds every object of the scene file into the current world, awake.
    static void loadScene(const std::string& sceneName);
    // Reads and checks a scene file and its templates, and with
    // `decodePictures` decodes (and holds) every picture they name. Touches no
    // world, so it may run on any thread. `progress` hears 0..1 as the work
    // goes; a set `cancel` stops it early (an empty result). Throws LoadError
    // naming the file, object and field.
    static PreparedScene prepare(const std::string& sceneName, bool decodePictures,
                                 const std::function<void(float)>& progress = {},
                                 const std::atomic<bool>* cancel = nullptr);
    // Builds a prepared scene into the current world (main thread).
    static void build(const PreparedScene& scene);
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

// A scene loading in the background. A worker thread reads and parses its
// files and decodes its pictures; the objects are built on the main thread at
// the end of the frame in which the work is done and activation is allowed.
// Progress runs from 0 to 0.9 while the work goes on, stays at 0.9 while
// activation is held back, and is 1 once the scene is active.
//
// In stepped mode (scripted runs) the worker still does the work, but it
// stops at each stage it reports and the main thread lets it past one stage
// per frame, waiting for it when it is behind. What the game sees of a load
// then depends on frames alone, never on how fast the machine is.
class AsyncOperation {
public:
    ~AsyncOperation();  // stops the worker and waits for it
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // While false the prepared scene waits instead of replacing the current one.
    bool allowSceneActivation = true;

    const std::string& sceneName() const { return name_; }
    float progress() const;
    // Activated, or failed.
    bool isDone() const { return activated_ || failed_; }
    bool failed() const { return failed_; }
    // Why it failed: the file, object and field, as a direct load would say.
    const std::string& error() const { return error_; }
    // The worker has finished (prepared or failed) but the main thread may not
    // have seen it yet.
    bool workFinished() const {
        return job_->stepped ? stepFinished_ : job_->finished.load(std::memory_order_acquire);
    }

    // Reports this progress instead of the real one from now on, so a loading
    // screen can be looked at (and tested) at any point. Activation still
    // waits for the real work.
    void showProgress(float value) { shown_ = value; }

private:
    friend class SceneManager;
    struct Job {
        std::atomic<bool> cancel{false};
        std::atomic<float> progress{0};
        std::atomic<bool> finished{false};
        PreparedScene result;  // written by the worker before `finished`
        std::string error;
        // Stepped mode: the worker waits at each report until `passed` reaches it.
        bool stepped = false;  // fixed before the worker starts
        std::mutex gate;
        std::condition_variable turn;
        int reported = 0, passed = 0;  // under `gate`
        float reportedValue = 0;       // under `gate`
        bool released = false;         // under `gate`: run freely from now on
    };
    explicit AsyncOperation(std::string name);
    void start();
    void join();
    // Main thread, end of frame: true once there is nothing more to do.
    bool poll();
    // Stepped mode, once a frame: waits for the worker's next stage and shows it.
    void step();
    void fail(const std::string& message);
    void releasePictures();

    std::string name_;
    std::shared_ptr<Job> job_;
    std::thread worker_;
    bool activated_ = false;
    bool failed_ = false;
    std::string error_;
    float shown_ = -1;
    float stepProgress_ = 0;     // stepped mode: the progress of the last stage let past
    bool stepFinished_ = false;  // stepped mode: the worker's end has been let past
};

// The list of scenes of the game and switching between them.
class SceneManager {
public:
    static const std::vector<std::string>& sceneList();
    // The game's scenes in build order; position 0 opens first.
    static void setSceneList(std::vector<std::string> names);
    static int indexOf(const std::string& name);  // -1 when not in the list
    // Loads at the end of the current frame: everything not kept across loads goes.
    static void loadScene(const std::string& name);
    static void loadScene(int index);
    // Loads right now (start-up, tests). A background load of the same scene
    // that is still pending is finished and used instead of starting over.
    static void loadSceneNow(const std::string& name);
    static std::string activeScene();

    // Starts loading in the background. Null (with a log line and a failure
    // to take) for a position outside the scene list.
    static std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
    // Whether a background load still has work to do or a scene to activate
    // (a held one that waits for activation counts as settled).
    static bool backgroundLoadBusy();
    // Background loads started from now on advance one stage a frame (see
    // AsyncOperation), so a scripted run is exact. Off by default.
    static void setSteppedLoads(bool stepped);

    // Keeps the object's top-level object across scene loads.
    static void dontDestroyOnLoad(GameObject* object);

    // The last scene switch that failed, once: why it failed (file, object,
    // field). Empty when none did. Failures are also written to the log.
    static std::string takeLoadFailure();

private:
    static void schedulePoll(std::shared_ptr<AsyncOperation> op);
};

}  // namespace ph
