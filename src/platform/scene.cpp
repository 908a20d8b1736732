/*
 * Turns JSON object descriptions into live objects, and live objects back into JSON. buildAll()
 * works in phases over one Context: build() creates the whole tree asleep and queues object
 * references, resolveAll() looks them up once every object exists, and only then are the top
 * objects activated. An exception in the first two phases destroys what was created and is passed
 * on. Copying an object is serialize() followed by the same build, with t_cloneRoot set meanwhile
 * so that references within the subtree are written relative to it.
 */
#include "platform/scene.h"

#include <functional>
#include <memory>
#include <set>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ph {

using nlohmann::json;

namespace {

// While copying an object, references are written relative to the copy's root
// ("~/@i/@j" by child index, unambiguous even with equal names) or by id.
thread_local const GameObject* t_cloneRoot = nullptr;

// Climbs from target to root, putting each sibling index in front: the first child of root's third
// child gives "~/@2/@0", and root itself gives "~". The target must lie under root, or the climb
// runs on to the top of the scene.
std::string indexPath(const GameObject& root, const GameObject& target) {
    std::string path;
    for (const Transform* t = &target.transform(); t && t != &root.transform(); t = t->parent())
        path = "/@" + std::to_string(t->siblingIndex()) + path;
    return "~" + path;
}

struct Context;

// What a field codec reports to while it reads one value. It remembers the object, field and file,
// so a reference that fails much later, in resolveAll(), is still reported at the place it was
// written.
class Sink final : public FieldSink {
public:
    Sink(Context& ctx, GameObject* holder, GameObject* instanceRoot, std::string field)
        : ctx_(ctx), holder_(holder), instanceRoot_(instanceRoot), field_(std::move(field)) {}
    void error(const std::string& message) override;
    void deferRef(const std::string& path, std::function<void(GameObject*)> apply) override;

    Context& ctx_;
    GameObject* holder_;
    GameObject* instanceRoot_;
    std::string field_;
    // Filled in by Context::sink() with the file current at that moment; ctx_.file has moved on by
    // the time references are resolved.
    std::string file_;
};

// A reference waiting for resolveAll(). The sink is borrowed from Context::sinks and lives as long
// as the Context.
struct PendingRef {
    Sink* sink;
    std::string path;
    std::function<void(GameObject*)> apply;
};

// The working state of one buildAll() call, shared by reference through the whole recursion.
struct Context {
    World& world;
    std::string file;  // the file whose text is being read right now
    // Held by pointer so that a Sink stays at its address when the vector grows; PendingRef and
    // the codecs keep that address.
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<PendingRef> refs;
    int depth = 0;
    std::vector<GameObject*> created;  // everything built, so a failure can take it all back

    Sink& sink(GameObject* holder, GameObject* instanceRoot, const std::string& field) {
        sinks.push_back(std::make_unique<Sink>(*this, holder, instanceRoot, field));
        sinks.back()->file_ = file;
        return *sinks.back();
    }
    // Joins file, object path, field and message with ": ", leaving out the object or field when
    // there is none.
    [[noreturn]] void fail(const std::string& f, GameObject* holder, const std::string& field,
                           const std::string& message) const {
        std::string where = f;
        if (holder) where += ": " + world.pathOf(holder);
        if (!field.empty()) where += ": " + field;
        throw LoadError(where + ": " + message);
    }
};

void Sink::error(const std::string& message) { ctx_.fail(file_, holder_, field_, message); }

// Queued instead of looked up here, because the target may stand later in the document and not
// exist yet.
void Sink::deferRef(const std::string& path, std::function<void(GameObject*)> apply) {
    ctx_.refs.push_back({this, path, std::move(apply)});
}

// Follows a path one part at a time from `from`, returning null at the first step that leads
// nowhere. "../@1" goes to the parent, then to its second child; "." and empty parts stay where
// they are.
GameObject* walk(GameObject* from, std::string_view rest) {
    GameObject* at = from;
    while (at && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part == "..") {
            Transform* p = at->transform().parent();
            at = p ? &p->gameObject() : nullptr;
        } else if (part == "." || part.empty()) {
        } else if (part[0] == '@') {
            // Stays -1 when stoi throws, on no digits or a number too large, so the range test
            // below turns a malformed index into null.
            int i = -1;
            try {
                i = std::stoi(std::string(part.substr(1)));
            } catch (...) {
            }
            Transform& t = at->transform();
            at = (i >= 0 && i < t.childCount()) ? &t.child(i)->gameObject() : nullptr;
        } else {
            Transform* c = at->transform().find(part);
            at = c ? &c->gameObject() : nullptr;
        }
        // Must leave the loop before the next line: npos + 1 wraps to 0, so nothing would be
        // removed and the last part would be walked again.
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return at;
}

// The start of the path picks the starting point: the world for "#", the instance root for "~",
// the holder for "." and "..", the scene root otherwise. An empty path gives null, which
// resolveAll() reports as an error.
GameObject* resolveRef(World& world, const std::string& path, GameObject* holder, GameObject* instanceRoot) {
    if (path.empty()) return nullptr;
    if (path[0] == '#') return world.resolvePath(path);
    if (path == "~" || path.rfind("~/", 0) == 0) {
        GameObject* root = instanceRoot ? instanceRoot : &holder->transform().root()->gameObject();
        // "~/@2/@0" loses its first two characters and walks "@2/@0"; a bare "~" walks nothing and
        // returns the root itself.
        return walk(root, path.size() > 1 ? std::string_view(path).substr(2) : std::string_view());
    }
    if (path == "." || path.rfind("./", 0) == 0 || path.rfind("..", 0) == 0) return walk(holder, path);
    if (path[0] == '/') return world.resolvePath(path.substr(1));
    return world.resolvePath(path);
}

// The keys build() accepts; anything else is an error, so a misspelt key can't pass unnoticed. A
// new object key must be added here as well as read. "comment" is accepted and read nowhere.
const std::set<std::string>& objectKeys() {
    static const std::set<std::string> keys = {"name",  "tag",        "layer",    "active",   "position",
                                               "rotation", "scale",   "components", "children", "template",
                                               "set",   "comment"};
    return keys;
}

// Sets one value for both component lists and "set" overrides. "enabled" is taken before the
// type's fields are searched, so a field of that name could not be reached from a file.
void setField(Context& ctx, GameObject* obj, GameObject* instanceRoot, Component& c, const std::string& key,
              const json& value) {
    const TypeInfo& ti = c.type();
    if (key == "enabled") {
        if (!value.is_boolean()) ctx.fail(ctx.file, obj, ti.name + ".enabled", "expected true or false");
        c.setEnabled(value.get<bool>());
        return;
    }
    const FieldInfo* f = ti.field(key);
    if (!f) ctx.fail(ctx.file, obj, ti.name + "." + key, "unknown field");
    if (!f->set) ctx.fail(ctx.file, obj, ti.name + "." + key, "cannot be set from a file");
    f->set(c, value, ctx.sink(obj, instanceRoot, ti.name + "." + key));
}

Component& addComponent(Context& ctx, GameObject* obj, GameObject* instanceRoot, const json& desc) {
    if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
        ctx.fail(ctx.file, obj, "components", "each component needs a \"type\"");
    std::string type = desc["type"].get<std::string>();
    const TypeInfo* ti = TypeRegistry::find(type);
    // A type registered without a factory can't be built from a file and is reported like an
    // unknown one.
    if (!ti || !ti->create) ctx.fail(ctx.file, obj, "components", "unknown component \"" + type + "\"");
    Component* c = obj->addComponent(ti->create());
    // nlohmann::json keeps object keys sorted, so fields are set in key order, not in the order
    // written. A field's setter can't count on a neighbour having been set first.
    for (auto& [key, value] : desc.items())
        if (key != "type") setField(ctx, obj, instanceRoot, *c, key, value);
    return *c;
}

// Touches only the properties whose keys are present. That lets a template instance move an object
// and still keep the template's scale, tag and layer.
void applyPose(Context& ctx, GameObject* obj, const json& desc) {
    Transform& t = obj->transform();
    auto sink = [&](const char* field) -> FieldSink& { return ctx.sink(obj, nullptr, field); };
    if (desc.contains("position")) {
        // Starts from the current position, so a component the codec leaves untouched keeps its
        // value.
        Vec3 p = t.localPosition();
        Codec<Vec3>::read(desc["position"], p, sink("position"));
        t.setLocalPosition(p);
    }
    if (desc.contains("rotation")) {
        float r = 0;
        Codec<float>::read(desc["rotation"], r, sink("rotation"));
        t.setLocalRotation(r);
    }
    if (desc.contains("scale")) {
        Vec3 s{1, 1, 1};
        const json& j = desc["scale"];
        // A single number scales x and y only: 2 gives (2, 2, 1). A two-element list such as [2,
        // 3] likewise ends with z at 1, giving (2, 3, 1).
        if (j.is_number()) {
            float k = j.get<float>();
            s = {k, k, 1};
        } else {
            Codec<Vec3>::read(j, s, sink("scale"));
            if (j.is_array() && j.size() == 2) s.z = 1;
        }
        t.setLocalScale(s);
    }
    if (desc.contains("tag")) {
        if (!desc["tag"].is_string()) ctx.fail(ctx.file, obj, "tag", "expected a string");
        obj->tag = desc["tag"].get<std::string>();
    }
    if (desc.contains("layer")) {
        if (!desc["layer"].is_string()) ctx.fail(ctx.file, obj, "layer", "expected a layer name");
        int layer = Layers::nameToLayer(desc["layer"].get<std::string>());
        if (layer < 0) ctx.fail(ctx.file, obj, "layer", "unknown layer \"" + desc["layer"].get<std::string>() + "\"");
        obj->layer = layer;
    }
    if (desc.contains("active")) {
        if (!desc["active"].is_boolean()) ctx.fail(ctx.file, obj, "active", "expected true or false");
        obj->setActive(desc["active"].get<bool>());
    }
}

GameObject* build(Context& ctx, const json& desc, Transform* parent, GameObject* instanceRoot);

// Passes instanceRoot on unchanged, so "~" means the same object at every depth until a nested
// template starts a root of its own.
void buildChildrenAndComponents(Context& ctx, GameObject* obj, GameObject* instanceRoot, const json& desc) {
    if (desc.contains("components")) {
        if (!desc["components"].is_array()) ctx.fail(ctx.file, obj, "components", "expected a list");
        for (const json& c : desc["components"]) addComponent(ctx, obj, instanceRoot, c);
    }
    if (desc.contains("children")) {
        if (!desc["children"].is_array()) ctx.fail(ctx.file, obj, "children", "expected a list");
        for (const json& c : desc["children"]) build(ctx, c, &obj->transform(), instanceRoot);
    }
}

// Splits each key at its first colon and then at the first dot: "Handle:TagManager.tags" sets
// field "tags" of the TagManager on child "Handle". Without a colon the instance itself is the
// target.
void applyOverrides(Context& ctx, GameObject* obj, GameObject* instanceRoot, const json& set) {
    if (!set.is_object()) ctx.fail(ctx.file, obj, "set", "expected an object of \"[path:]Type.field\" keys");
    for (auto& [key, value] : set.items()) {
        std::string path, rest = key;
        if (size_t colon = key.find(':'); colon != std::string::npos) {
            path = key.substr(0, colon);
            rest = key.substr(colon + 1);
        }
        size_t dot = rest.find('.');
        if (dot == std::string::npos) ctx.fail(ctx.file, obj, "set", "key \"" + key + "\" is not [path:]Type.field");
        // The path is walked from the instance, so "@0" and ".." work here as they do in
        // references.
        GameObject* target = path.empty() ? obj : walk(obj, path);
        if (!target) ctx.fail(ctx.file, obj, "set", "no child \"" + path + "\"");
        std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
        Component* c = target->getComponentByType(type);
        if (!c) ctx.fail(ctx.file, target, "set", "no component \"" + type + "\"");
        setField(ctx, target, instanceRoot, *c, field, value);
    }
}

// Builds one OBJECT and, recursively, all below it. A plain object is created from its own keys.
// For a template instance the template is built first, then the instance's name, pose, extra
// components and children, and lastly its "set" values are laid over it.
GameObject* build(Context& ctx, const json& desc, Transform* parent, GameObject* instanceRoot) {
    if (!desc.is_object()) ctx.fail(ctx.file, parent ? &parent->gameObject() : nullptr, "", "expected an object");
    // Counts nested children as well as templates: 64 levels pass, the 65th fails. This stops a
    // template that contains itself before the stack runs out.
    if (++ctx.depth > 64) ctx.fail(ctx.file, nullptr, "template", "templates nest too deeply (a template uses itself?)");
    GameObject* obj = nullptr;
    if (desc.contains("template")) {
        if (!desc["template"].is_string()) ctx.fail(ctx.file, nullptr, "template", "expected a template name");
        std::string name = desc["template"].get<std::string>();
        std::string file = "templates/" + name + ".json";
        json tpl;
        try {
            tpl = Assets::readJson(file);
        } catch (const AssetError& e) {
            ctx.fail(ctx.file, parent ? &parent->gameObject() : nullptr, "template", e.what());
        }
        // Errors inside the template must name the template's file, those after it the outer one.
        // A throw skips the restore, which does no harm as the Context is abandoned then.
        std::string outer = ctx.file;
        ctx.file = file;
        obj = build(ctx, tpl, parent, nullptr);  // the instance is its own reference root
        ctx.file = outer;
    } else {
        std::string name = "GameObject";
        if (desc.contains("name")) {
            if (!desc["name"].is_string()) ctx.fail(ctx.file, nullptr, "name", "expected a string");
            name = desc["name"].get<std::string>();
        }
        obj = ctx.world.createObject(name, parent, /*deferWake=*/true);
        // Recorded at once, so that a failure in any later step can still remove it. Template
        // instances need no entry here, since the inner build() has made it.
        ctx.created.push_back(obj);
        // Outside any enclosing root an object becomes the root for itself and its children: in a
        // scene object Kitchen, "~/Shelf" starts at Kitchen, however deep the field's holder is.
        if (!instanceRoot) instanceRoot = obj;
    }
    // Checked after creation so that the error can name the object by its path.
    for (auto& [key, value] : desc.items())
        if (!objectKeys().count(key)) ctx.fail(ctx.file, obj, key, "unknown key");
    if (desc.contains("template")) {
        if (desc.contains("name")) {
            if (!desc["name"].is_string()) ctx.fail(ctx.file, obj, "name", "expected a string");
            obj->name = desc["name"].get<std::string>();
        }
        applyPose(ctx, obj, desc);
        // Children and components written on the instance take the instance as their "~" root, not
        // the object around it.
        buildChildrenAndComponents(ctx, obj, obj, desc);
        // Comes last so that overrides win over the template's values and can also reach children
        // added by the instance.
        if (desc.contains("set")) applyOverrides(ctx, obj, obj, desc["set"]);
    } else {
        applyPose(ctx, obj, desc);
        buildChildrenAndComponents(ctx, obj, instanceRoot, desc);
        if (desc.contains("set")) ctx.fail(ctx.file, obj, "set", "only a template instance takes \"set\"");
    }
    --ctx.depth;
    return obj;
}

// Works through the queue in the order it was filled. When a template's reference and its override
// are both queued, the override is applied later and wins, but both have to resolve.
void resolveAll(Context& ctx) {
    // Resolution may queue more (component references check their target).
    for (size_t i = 0; i < ctx.refs.size(); ++i) {
        // Copied, because apply() may append to refs and move the vector's storage; a reference
        // into it would then dangle. The loop counts by index for the same reason.
        PendingRef r = ctx.refs[i];
        GameObject* target = resolveRef(ctx.world, r.path, r.sink->holder_, r.sink->instanceRoot_);
        if (!target) r.sink->error("reference \"" + r.path + "\" does not resolve");
        r.apply(target);
    }
}

// With asTemplateCopy, `list` is a single OBJECT rather than an array, and exactly one object is
// returned.
std::vector<GameObject*> buildAll(const json& list, const std::string& label, Transform* parent,
                                  bool asTemplateCopy, const std::string& newName = "") {
    World& world = World::current();
    Context ctx{world, label, {}, {}, 0, {}};
    std::vector<GameObject*> built;
    try {
        if (asTemplateCopy) {
            built.push_back(build(ctx, list, parent, nullptr));
            // Renamed before resolveAll(), so lookups by name already meet the new name.
            if (!newName.empty()) built.back()->name = newName;
        } else {
            for (const json& o : list) built.push_back(build(ctx, o, parent, nullptr));
        }
        resolveAll(ctx);
    } catch (...) {
        // Newest first, so children go before their parents; alive() skips an object that is
        // already gone.
        for (auto it = ctx.created.rbegin(); it != ctx.created.rend(); ++it)
            if (alive(*it)) world.destroyImmediate(*it);
        throw;
    }
    // Waits until every reference is filled in, so code that runs on waking finds its targets set.
    // Only the top objects are passed.
    for (GameObject* g : built) world.activate(g);
    return built;
}

// Writes the keys that build() reads back, so the two must change together. Template instances
// come out as plain objects with their full contents.
json serializeObject(GameObject& g) {
    json o;
    o["name"] = g.name;
    o["tag"] = g.tag;
    // The layer travels by name, so copying works only for a layer whose name nameToLayer() finds
    // again.
    o["layer"] = Layers::layerToName(g.layer);
    o["active"] = g.activeSelf();
    Transform& t = g.transform();
    o["position"] = Codec<Vec3>::write(t.localPosition());
    o["rotation"] = t.localRotation();
    o["scale"] = Codec<Vec3>::write(t.localScale());
    json comps = json::array();
    for (auto& c : g.components()) {
        const TypeInfo& ti = c->type();
        // addComponent() would refuse a type without a factory, so writing it would make the copy
        // fail. Fields without a setter are left out below for the same reason.
        if (!ti.create) continue;
        json cj;
        cj["type"] = ti.name;
        if (!c->enabled()) cj["enabled"] = false;
        for (auto& f : ti.fields)
            if (f.set) cj[f.name] = f.get(*c);
        comps.push_back(cj);
    }
    o["components"] = comps;
    json kids = json::array();
    for (Transform* ch : t.children()) kids.push_back(serializeObject(ch->gameObject()));
    o["children"] = kids;
    return o;
}

}  // namespace

// Used by the field codecs: how a reference is written.
std::string referencePathForCopy(const GameObject* target, bool& handled) {
    // Left false outside serialize() or for a null target, which leaves the writing to the caller.
    handled = false;
    if (!t_cloneRoot || !target) return "";
    handled = true;
    // Copying a Cup whose field points at its first child writes "~/@0", which then resolves
    // inside the copy. A target elsewhere, with id 12, is written "#12", so copy and original
    // share it.
    if (target->transform().isChildOf(&t_cloneRoot->transform())) return indexPath(*t_cloneRoot, *target);
    return "#" + std::to_string(target->id());
}

// Adds to the current world without clearing it; loadSceneNow() does the clearing. A failed read
// is rethrown as LoadError, so callers have one type to catch.
void SceneLoader::loadScene(const std::string& sceneName) {
    std::string file = "scenes/" + sceneName + ".json";
    json doc;
    try {
        doc = Assets::readJson(file);
    } catch (const AssetError& e) {
        throw LoadError(e.what());
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw LoadError(file + ": expected {\"objects\": [...]}");
    buildAll(doc["objects"], file, nullptr, false);
}

std::vector<GameObject*> SceneLoader::loadObjects(const json& doc, const std::string& fileLabel, Transform* parent) {
    // Takes either a whole scene document or the bare list of objects.
    const json& list = doc.is_object() && doc.contains("objects") ? doc["objects"] : doc;
    if (!list.is_array()) throw LoadError(fileLabel + ": expected a list of objects");
    return buildAll(list, fileLabel, parent, false);
}

GameObject* SceneLoader::instantiateTemplate(const std::string& templateName, Transform* parent) {
    // Both pairs of braces matter: nlohmann::json reads a list of string-keyed pairs as an object,
    // while a single pair would become an array, which build() rejects.
    json desc = {{"template", templateName}};
    return buildAll(desc, "templates/" + templateName + ".json", parent, true, templateName + "(Clone)").front();
}

// The previous root is put back on both ways out. Left set, it would make later reference writes
// on this thread relative to the wrong object.
json SceneLoader::serialize(GameObject& object) {
    const GameObject* saved = t_cloneRoot;
    t_cloneRoot = &object;
    json j;
    try {
        j = serializeObject(object);
    } catch (...) {
        t_cloneRoot = saved;
        throw;
    }
    t_cloneRoot = saved;
    return j;
}

// The copy goes through JSON, so only state held in settable fields and the object's own
// properties carries over.
GameObject* SceneLoader::instantiate(GameObject& original, Transform* parent) {
    json desc = serialize(original);
    desc["name"] = original.name + "(Clone)";
    // Given a parent, the copy keeps the original's local pose under it. Without one, an original
    // at local (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) is copied to (6, 0, 0).
    if (!parent && original.transform().parent()) {
        // Like the original, at the same world pose, but at the top of the scene.
        Transform& t = original.transform();
        desc["position"] = Codec<Vec3>::write(t.position());
        desc["rotation"] = t.rotation();
        desc["scale"] = Codec<Vec3>::write(t.lossyScale());
    }
    return buildAll(desc, "copy of " + original.name, parent, true).front();
}

// ---------------------------------------------------------------- scene list

const std::vector<std::string>& SceneManager::sceneList() {
    // The position is the scene index: "Start" is 0 and "GamePlay" 2. A scene outside the list can
    // still be loaded by name, with sceneIndex -1.
    static const std::vector<std::string> list = {"Start", "MainMenu", "GamePlay"};
    return list;
}

int SceneManager::indexOf(const std::string& name) {
    const auto& l = sceneList();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::loadScene(const std::string& name) {
    // Deferred because the caller may belong to the scene about to be cleared. The name is
    // captured by value, as the argument is gone by then, and a failure is logged since no caller
    // is left to catch it.
    World::current().atEndOfFrame([name] {
        try {
            loadSceneNow(name);
        } catch (const LoadError& e) {
            Log::line(std::string("scene failed to load: ") + e.what());
        }
    });
}

void SceneManager::loadScene(int index) {
    const auto& l = sceneList();
    // An index outside the list is ignored without a log line.
    if (index < 0 || index >= static_cast<int>(l.size())) return;
    loadScene(l[static_cast<size_t>(index)]);
}

void SceneManager::loadSceneNow(const std::string& name) {
    World& w = World::current();
    // Clearing comes first, or the new objects would go with the old. Name and index are set
    // before loading so that waking objects see the new scene; they stay set if loading throws.
    w.clearScene();
    w.sceneName = name;
    w.sceneIndex = indexOf(name);
    SceneLoader::loadScene(name);
}

std::string SceneManager::activeScene() { return World::current().sceneName; }

}  // namespace ph
