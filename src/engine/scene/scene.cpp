#include "engine/scene/scene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "engine/io/assets.h"
#include "engine/core/log.h"
#include "engine/render/pictures.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace ph {

using nlohmann::json;

namespace {

// While copying an object, references are written relative to the copy's root
// ("~/@i/@j" by child index, unambiguous even with equal names) or by id.
thread_local const GameObject* t_cloneRoot = nullptr;

std::string indexPath(const GameObject& root, const GameObject& target) {
    std::string path;
    for (const Transform* t = &target.transform(); t && t != &root.transform(); t = t->parent())
        path = "/@" + std::to_string(t->siblingIndex()) + path;
    return "~" + path;
}

struct Context;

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
    std::string file_;
};

struct PendingRef {
    Sink* sink;
    std::string path;
    std::function<void(GameObject*)> apply;
};

// Where plain reference paths of a document are looked up: copies and
// templates look in the whole world; a scene file looks among its own objects
// first, and a scene that replaces another never reaches into the one going.
enum class RefScope { World, DocumentFirst, DocumentAndKept };

struct Context {
    World& world;
    std::string file;  // the file whose text is being read right now
    const std::map<std::string, json>* prepared = nullptr;  // template documents read beforehand
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<PendingRef> refs;
    int depth = 0;
    std::vector<GameObject*> created;  // everything built, so a failure can take it all back
    RefScope scope = RefScope::World;
    const std::vector<GameObject*>* documentRoots = nullptr;
    struct Check {
        Component* component;
        GameObject* holder;
        std::string file;
    };
    std::vector<Check> checks{};  // components whose type has setup rules, asked once all is resolved

    Sink& sink(GameObject* holder, GameObject* instanceRoot, const std::string& field) {
        sinks.push_back(std::make_unique<Sink>(*this, holder, instanceRoot, field));
        sinks.back()->file_ = file;
        return *sinks.back();
    }
    [[noreturn]] void fail(const std::string& f, GameObject* holder, const std::string& field,
                           const std::string& message) const {
        std::string where = f;
        if (holder) where += ": " + world.pathOf(holder);
        if (!field.empty()) where += ": " + field;
        throw LoadError(where + ": " + message);
    }
};

void Sink::error(const std::string& message) { ctx_.fail(file_, holder_, field_, message); }

void Sink::deferRef(const std::string& path, std::function<void(GameObject*)> apply) {
    ctx_.refs.push_back({this, path, std::move(apply)});
}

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
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return at;
}

GameObject* resolveRef(const Context& ctx, const std::string& path, GameObject* holder, GameObject* instanceRoot) {
    World& world = ctx.world;
    if (path.empty()) return nullptr;
    if (path[0] == '#') return world.resolvePath(path);
    if (path == "~" || path.rfind("~/", 0) == 0) {
        GameObject* root = instanceRoot ? instanceRoot : &holder->transform().root()->gameObject();
        return walk(root, path.size() > 1 ? std::string_view(path).substr(2) : std::string_view());
    }
    if (path == "." || path.rfind("./", 0) == 0 || path.rfind("..", 0) == 0) return walk(holder, path);
    std::string_view plain = path[0] == '/' ? std::string_view(path).substr(1) : std::string_view(path);
    if (ctx.scope == RefScope::World || !ctx.documentRoots) return world.resolvePath(plain);
    if (GameObject* own = world.resolvePath(plain, *ctx.documentRoots)) return own;
    if (ctx.scope == RefScope::DocumentFirst) return world.resolvePath(plain);
    std::vector<GameObject*> kept;
    for (GameObject* r : world.roots())
        if (r->persistent) kept.push_back(r);
    return world.resolvePath(plain, kept);
}

const std::set<std::string>& objectKeys() {
    static const std::set<std::string> keys = {"name",  "tag",        "layer",    "active",   "position",
                                               "rotation", "scale",   "components", "children", "template",
                                               "set",   "comment"};
    return keys;
}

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
    if (!ti || !ti->create) ctx.fail(ctx.file, obj, "components", "unknown component \"" + type + "\"");
    Component* c = obj->addComponent(ti->create());
    for (auto& [key, value] : desc.items())
        if (key != "type") setField(ctx, obj, instanceRoot, *c, key, value);
    if (ti->check) ctx.checks.push_back({c, obj, ctx.file});
    return *c;
}

void applyPose(Context& ctx, GameObject* obj, const json& desc) {
    Transform& t = obj->transform();
    auto sink = [&](const char* field) -> FieldSink& { return ctx.sink(obj, nullptr, field); };
    if (desc.contains("position")) {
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
        GameObject* target = path.empty() ? obj : walk(obj, path);
        if (!target) ctx.fail(ctx.file, obj, "set", "no child \"" + path + "\"");
        std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
        Component* c = target->getComponentByType(type);
        if (!c) ctx.fail(ctx.file, target, "set", "no component \"" + type + "\"");
        setField(ctx, target, instanceRoot, *c, field, value);
    }
}

GameObject* build(Context& ctx, const json& desc, Transform* parent, GameObject* instanceRoot) {
    if (!desc.is_object()) ctx.fail(ctx.file, parent ? &parent->gameObject() : nullptr, "", "expected an object");
    if (++ctx.depth > 64) ctx.fail(ctx.file, nullptr, "template", "templates nest too deeply (a template uses itself?)");
    GameObject* obj = nullptr;
    if (desc.contains("template")) {
        if (!desc["template"].is_string()) ctx.fail(ctx.file, nullptr, "template", "expected a template name");
        std::string name = desc["template"].get<std::string>();
        std::string file = "templates/" + name + ".json";
        json tpl;
        const json* ready = nullptr;
        if (ctx.prepared)
            if (auto it = ctx.prepared->find(file); it != ctx.prepared->end()) ready = &it->second;
        if (ready) {
            tpl = *ready;
        } else {
            try {
                tpl = Assets::readJson(file);
            } catch (const AssetError& e) {
                ctx.fail(ctx.file, parent ? &parent->gameObject() : nullptr, "template", e.what());
            }
        }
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
        ctx.created.push_back(obj);
        if (!instanceRoot) instanceRoot = obj;
    }
    for (auto& [key, value] : desc.items())
        if (!objectKeys().count(key)) ctx.fail(ctx.file, obj, key, "unknown key");
    if (desc.contains("template")) {
        if (desc.contains("name")) {
            if (!desc["name"].is_string()) ctx.fail(ctx.file, obj, "name", "expected a string");
            obj->name = desc["name"].get<std::string>();
        }
        applyPose(ctx, obj, desc);
        buildChildrenAndComponents(ctx, obj, obj, desc);
        if (desc.contains("set")) applyOverrides(ctx, obj, obj, desc["set"]);
    } else {
        applyPose(ctx, obj, desc);
        buildChildrenAndComponents(ctx, obj, instanceRoot, desc);
        if (desc.contains("set")) ctx.fail(ctx.file, obj, "set", "only a template instance takes \"set\"");
    }
    --ctx.depth;
    return obj;
}

void resolveAll(Context& ctx) {
    // Resolution may queue more (component references check their target).
    for (size_t i = 0; i < ctx.refs.size(); ++i) {
        PendingRef r = ctx.refs[i];
        GameObject* target = resolveRef(ctx, r.path, r.sink->holder_, r.sink->instanceRoot_);
        if (!target) r.sink->error("reference \"" + r.path + "\" does not resolve");
        r.apply(target);
    }
    // Setup rules of the types, now that every field holds its final value.
    for (const Context::Check& k : ctx.checks) {
        const TypeInfo& ti = k.component->type();
        std::string problem = ti.check(*k.component);
        if (!problem.empty()) ctx.fail(k.file, k.holder, ti.name, problem);
    }
}

struct BuildOptions {
    std::string newName;                                  // for a copy
    const std::map<std::string, json>* prepared = nullptr;  // template documents read beforehand
    RefScope scope = RefScope::World;
    // Runs once everything is built and resolved, before anything wakes (a
    // scene switch takes the old scene away here).
    std::function<void(const std::vector<GameObject*>&)> beforeWake;
};

std::vector<GameObject*> buildAll(const json& list, const std::string& label, Transform* parent,
                                  bool asTemplateCopy, const BuildOptions& options = {}) {
    World& world = World::current();
    Context ctx{world, label, options.prepared, {}, {}, 0, {}};
    std::vector<GameObject*> built;
    ctx.scope = options.scope;
    ctx.documentRoots = &built;
    const std::string& newName = options.newName;
    try {
        if (asTemplateCopy) {
            built.push_back(build(ctx, list, parent, nullptr));
            if (!newName.empty()) built.back()->name = newName;
        } else {
            for (const json& o : list) built.push_back(build(ctx, o, parent, nullptr));
        }
        resolveAll(ctx);
    } catch (...) {
        for (auto it = ctx.created.rbegin(); it != ctx.created.rend(); ++it)
            if (alive(*it)) world.destroyImmediate(*it);
        throw;
    }
    if (options.beforeWake) options.beforeWake(built);
    for (GameObject* g : built) world.activate(g);
    return built;
}

json serializeObject(GameObject& g) {
    json o;
    o["name"] = g.name;
    o["tag"] = g.tag;
    o["layer"] = Layers::layerToName(g.layer);
    o["active"] = g.activeSelf();
    Transform& t = g.transform();
    o["position"] = Codec<Vec3>::write(t.localPosition());
    o["rotation"] = t.localRotation();
    o["scale"] = Codec<Vec3>::write(t.localScale());
    json comps = json::array();
    for (auto& c : g.components()) {
        const TypeInfo& ti = c->type();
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


// ---------------------------------------------------------------- checking without a world

// Checks documents the way building them would, as far as that is possible
// without a world (keys, component types, field names, templates), and gathers
// the template documents and every picture name they mention. Value errors are
// left to the build.
class Checker {
public:
    Checker(PreparedScene& out, const std::function<void(float)>& progress, const std::atomic<bool>* cancel)
        : out_(out), progress_(progress), cancel_(cancel) {}

    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    void objects(const json& list, const std::string& file) {
        for (const json& o : list) {
            if (cancelled()) return;
            object(o, "", file);
        }
    }

    // Every string of the documents that names a baked picture.
    void collectPictures() {
        std::set<std::string> seen;
        std::function<void(const json&)> walkJson = [&](const json& j) {
            if (j.is_string()) {
                const std::string& v = j.get_ref<const std::string&>();
                if (!v.empty() && !seen.count(v) && Assets::sprite(v)) {
                    seen.insert(v);
                    out_.pictures.push_back(v);
                }
            } else if (j.is_structured()) {
                for (const json& e : j) walkJson(e);
            }
        };
        walkJson(out_.document);
        for (auto& [file, doc] : out_.templates) walkJson(doc);
    }

private:
    [[noreturn]] static void fail(const std::string& file, const std::string& path, const std::string& field,
                                  const std::string& message) {
        std::string where = file;
        if (!path.empty()) where += ": " + path;
        if (!field.empty()) where += ": " + field;
        throw LoadError(where + ": " + message);
    }

    const json& templateDoc(const std::string& file, const std::string& from, const std::string& parentPath) {
        auto it = out_.templates.find(file);
        if (it != out_.templates.end()) return it->second;
        json doc;
        try {
            doc = Assets::readJson(file);
        } catch (const AssetError& e) {
            fail(from, parentPath, "template", e.what());
        }
        ++templatesRead_;
        if (progress_) progress_(0.1f + 0.2f * static_cast<float>(templatesRead_) / static_cast<float>(templatesRead_ + 4));
        return out_.templates.emplace(file, std::move(doc)).first->second;
    }

    // Returns the name the object will have.
    std::string object(const json& desc, const std::string& parentPath, const std::string& file) {
        if (!desc.is_object()) fail(file, parentPath, "", "expected an object");
        if (++depth_ > 64) fail(file, "", "template", "templates nest too deeply (a template uses itself?)");
        const bool isInstance = desc.contains("template");
        std::string name = "GameObject";
        if (isInstance) {
            if (!desc["template"].is_string()) fail(file, "", "template", "expected a template name");
            std::string tfile = "templates/" + desc["template"].get<std::string>() + ".json";
            const json& tpl = templateDoc(tfile, file, parentPath);
            name = object(tpl, parentPath, tfile);
        }
        if (desc.contains("name")) {
            if (!desc["name"].is_string()) fail(file, isInstance ? join(parentPath, name) : "", "name", "expected a string");
            name = desc["name"].get<std::string>();
        }
        const std::string path = join(parentPath, name);
        for (auto& [key, value] : desc.items())
            if (!objectKeys().count(key)) fail(file, path, key, "unknown key");
        if (desc.contains("tag") && !desc["tag"].is_string()) fail(file, path, "tag", "expected a string");
        if (desc.contains("layer")) {
            if (!desc["layer"].is_string()) fail(file, path, "layer", "expected a layer name");
            if (Layers::nameToLayer(desc["layer"].get<std::string>()) < 0)
                fail(file, path, "layer", "unknown layer \"" + desc["layer"].get<std::string>() + "\"");
        }
        if (desc.contains("active") && !desc["active"].is_boolean()) fail(file, path, "active", "expected true or false");
        if (desc.contains("components")) {
            if (!desc["components"].is_array()) fail(file, path, "components", "expected a list");
            for (const json& c : desc["components"]) component(c, path, file);
        }
        if (desc.contains("children")) {
            if (!desc["children"].is_array()) fail(file, path, "children", "expected a list");
            for (const json& c : desc["children"]) object(c, path, file);
        }
        if (desc.contains("set")) {
            if (!isInstance) fail(file, path, "set", "only a template instance takes \"set\"");
            if (!desc["set"].is_object()) fail(file, path, "set", "expected an object of \"[path:]Type.field\" keys");
            for (auto& [key, value] : desc["set"].items()) {
                std::string rest = key.substr(key.find(':') == std::string::npos ? 0 : key.find(':') + 1);
                if (rest.find('.') == std::string::npos)
                    fail(file, path, "set", "key \"" + key + "\" is not [path:]Type.field");
            }
        }
        --depth_;
        return name;
    }

    static void component(const json& desc, const std::string& path, const std::string& file) {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
            fail(file, path, "components", "each component needs a \"type\"");
        std::string type = desc["type"].get<std::string>();
        const TypeInfo* ti = TypeRegistry::find(type);
        if (!ti || !ti->create) fail(file, path, "components", "unknown component \"" + type + "\"");
        for (auto& [key, value] : desc.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) fail(file, path, ti->name + ".enabled", "expected true or false");
                continue;
            }
            const FieldInfo* f = ti->field(key);
            if (!f) fail(file, path, ti->name + "." + key, "unknown field");
            if (!f->set) fail(file, path, ti->name + "." + key, "cannot be set from a file");
        }
    }

    static std::string join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    PreparedScene& out_;
    const std::function<void(float)>& progress_;
    const std::atomic<bool>* cancel_;
    int depth_ = 0;
    int templatesRead_ = 0;
};

void releaseHeld(PreparedScene& scene) {
    if (!scene.picturesHeld) return;
    for (const std::string& p : scene.pictures) Pictures::release(p);
    scene.picturesHeld = false;
}

// Main thread only: the background loads started and not yet let go, and the
// last failure of a scene switch.
std::vector<std::weak_ptr<AsyncOperation>>& pendingLoads() {
    static std::vector<std::weak_ptr<AsyncOperation>> v;
    return v;
}
std::string& lastFailure() {
    static std::string s;
    return s;
}
void recordFailure(const std::string& message) {
    Log::line("scene failed to load: " + message);
    lastFailure() = message;
}

}  // namespace

// Used by the field codecs: how a reference is written.
std::string referencePathForCopy(const GameObject* target, bool& handled) {
    handled = false;
    if (!t_cloneRoot || !target) return "";
    handled = true;
    if (target->transform().isChildOf(&t_cloneRoot->transform())) return indexPath(*t_cloneRoot, *target);
    return "#" + std::to_string(target->id());
}

PreparedScene SceneLoader::prepare(const std::string& sceneName, bool decodePictures,
                                   const std::function<void(float)>& progress, const std::atomic<bool>* cancel) {
    auto report = [&](float p) {
        if (progress) progress(p);
    };
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    PreparedScene out;
    out.name = sceneName;
    std::string file = "scenes/" + sceneName + ".json";
    report(0);
    try {
        std::string text = Assets::readText(file);
        report(0.05f);
        if (cancelled()) return {};
        out.document = Assets::parseJson(text, file);
    } catch (const AssetError& e) {
        throw LoadError(e.what());
    }
    report(0.1f);
    const json& doc = out.document;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        throw LoadError(file + ": expected {\"objects\": [...]}");
    Checker check(out, progress, cancel);
    check.objects(doc["objects"], file);
    if (cancelled()) return {};
    check.collectPictures();
    report(0.3f);
    if (!decodePictures) return out;
    out.picturesHeld = true;
    for (size_t i = 0; i < out.pictures.size(); ++i) {
        if (cancelled()) {
            // Let go of what was decoded so far; the rest was never held.
            for (size_t k = 0; k < i; ++k) Pictures::release(out.pictures[k]);
            return {};
        }
        Pictures::hold(out.pictures[i]);
        Pictures::get(out.pictures[i]);
        report(0.3f + 0.7f * static_cast<float>(i + 1) / static_cast<float>(out.pictures.size()));
    }
    report(1);
    return out;
}

void SceneLoader::build(const PreparedScene& scene) {
    BuildOptions options;
    options.prepared = &scene.templates;
    options.scope = RefScope::DocumentFirst;
    buildAll(scene.document["objects"], "scenes/" + scene.name + ".json", nullptr, false, options);
}

void SceneLoader::loadScene(const std::string& sceneName) { build(prepare(sceneName, false)); }

std::vector<GameObject*> SceneLoader::loadObjects(const json& doc, const std::string& fileLabel, Transform* parent) {
    const json& list = doc.is_object() && doc.contains("objects") ? doc["objects"] : doc;
    if (!list.is_array()) throw LoadError(fileLabel + ": expected a list of objects");
    return buildAll(list, fileLabel, parent, false);
}

GameObject* SceneLoader::instantiateTemplate(const std::string& templateName, Transform* parent) {
    json desc = {{"template", templateName}};
    BuildOptions options;
    options.newName = templateName + "(Clone)";
    return buildAll(desc, "templates/" + templateName + ".json", parent, true, options).front();
}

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

GameObject* SceneLoader::instantiate(GameObject& original, Transform* parent) {
    json desc = serialize(original);
    desc["name"] = original.name + "(Clone)";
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

namespace {
std::vector<std::string>& sceneNames() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

const std::vector<std::string>& SceneManager::sceneList() { return sceneNames(); }

void SceneManager::setSceneList(std::vector<std::string> names) { sceneNames() = std::move(names); }

int SceneManager::indexOf(const std::string& name) {
    const auto& l = sceneList();
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    return -1;
}

namespace {
// The switch asked for this frame. It lives in the end-of-frame call, so it
// goes with a world that is torn down before the frame ends.
std::weak_ptr<std::string>& queuedSwitch() {
    static std::weak_ptr<std::string> w;
    return w;
}
}  // namespace

void SceneManager::loadScene(const std::string& name) {
    // Several requests in one frame switch once, to the scene asked for last.
    if (auto queued = queuedSwitch().lock()) {
        *queued = name;
        return;
    }
    auto target = std::make_shared<std::string>(name);
    queuedSwitch() = target;
    World::current().atEndOfFrame([target] {
        queuedSwitch().reset();
        try {
            loadSceneNow(*target);
        } catch (const LoadError& e) {
            recordFailure(e.what());
        }
    });
}

void SceneManager::loadScene(int index) {
    const auto& l = sceneList();
    if (index < 0 || index >= static_cast<int>(l.size())) {
        recordFailure("no scene at position " + std::to_string(index) + " of the scene list");
        return;
    }
    loadScene(l[static_cast<size_t>(index)]);
}

namespace {

// Replaces the current scene with a prepared one. The new objects are built
// asleep first, so a scene that fails to build leaves the old one as it was;
// then the old scene goes and the new one wakes. The pictures the old scene
// alone showed are freed afterwards.
void activatePrepared(PreparedScene& prepared) {
    World& w = World::current();
    BuildOptions options;
    options.prepared = &prepared.templates;
    options.scope = RefScope::DocumentAndKept;
    options.beforeWake = [&](const std::vector<GameObject*>& built) {
        w.clearScene(built);
        w.sceneName = prepared.name;
        w.sceneIndex = SceneManager::indexOf(prepared.name);
    };
    try {
        buildAll(prepared.document["objects"], "scenes/" + prepared.name + ".json", nullptr, false, options);
    } catch (...) {
        releaseHeld(prepared);
        throw;
    }
    releaseHeld(prepared);
    Pictures::unloadUnused(w);
}

std::shared_ptr<AsyncOperation> pendingFor(const std::string& name) {
    for (auto& weak : pendingLoads())
        if (auto op = weak.lock(); op && !op->isDone() && op->sceneName() == name) return op;
    return nullptr;
}

void prunePending() {
    auto& v = pendingLoads();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [](const std::weak_ptr<AsyncOperation>& w) {
                               auto op = w.lock();
                               return !op || op->isDone();
                           }),
            v.end());
}

}  // namespace

void SceneManager::loadSceneNow(const std::string& name) {
    if (auto pending = pendingFor(name)) {
        // The scene is being prepared already: finish that work and use it.
        pending->join();
        if (!pending->job_->error.empty()) {
            std::string error = pending->job_->error;
            pending->fail(error);
            throw LoadError(error);
        }
        PreparedScene prepared = std::move(pending->job_->result);
        pending->job_->result = {};
        pending->activated_ = true;  // consumed: its handle reads done
        prunePending();
        activatePrepared(prepared);
        return;
    }
    PreparedScene prepared = SceneLoader::prepare(name, false);
    activatePrepared(prepared);
}

std::string SceneManager::activeScene() { return World::current().sceneName; }

// ---------------------------------------------------------------- background loads

AsyncOperation::AsyncOperation(std::string name) : name_(std::move(name)), job_(std::make_shared<Job>()) {}

AsyncOperation::~AsyncOperation() {
    job_->cancel.store(true, std::memory_order_relaxed);
    join();
    releasePictures();
}

void AsyncOperation::start() {
    // The registry describes its types lazily; that must not happen on the worker.
    static const bool described = (TypeRegistry::all(), true);
    (void)described;
    Pictures::prepareDecoder();
    worker_ = std::thread([job = job_, name = name_] {
        auto report = [&job](float p) {
            float value = 0.9f * std::min(p, 0.99f);
            if (!job->stepped) {
                job->progress.store(value, std::memory_order_relaxed);
                return;
            }
            std::unique_lock lock(job->gate);
            job->reportedValue = value;
            int mine = ++job->reported;
            job->turn.notify_all();
            job->turn.wait(lock, [&] { return job->passed >= mine || job->released; });
        };
        try {
            job->result = SceneLoader::prepare(name, true, report, &job->cancel);
            if (!job->cancel.load(std::memory_order_relaxed)) job->progress.store(0.9f, std::memory_order_relaxed);
        } catch (const LoadError& e) {
            job->error = e.what();
        } catch (const std::exception& e) {
            job->error = "scenes/" + name + ".json: " + e.what();
        }
        {
            std::lock_guard lock(job->gate);  // a main thread waiting for a stage hears the end
            job->finished.store(true, std::memory_order_release);
        }
        job->turn.notify_all();
    });
}

void AsyncOperation::join() {
    {
        std::lock_guard lock(job_->gate);
        job_->released = true;
    }
    job_->turn.notify_all();
    if (worker_.joinable()) worker_.join();
}

void AsyncOperation::step() {
    if (stepFinished_) return;
    std::unique_lock lock(job_->gate);
    job_->turn.wait(lock, [&] { return job_->reported > job_->passed || job_->finished.load(std::memory_order_acquire); });
    if (job_->reported > job_->passed) {
        stepProgress_ = job_->reportedValue;
        job_->passed = job_->reported;
        lock.unlock();
        job_->turn.notify_all();
        return;
    }
    stepFinished_ = true;
    if (job_->error.empty()) stepProgress_ = 0.9f;
}

float AsyncOperation::progress() const {
    if (shown_ >= 0) return shown_;
    if (activated_) return 1;
    if (job_->stepped) return stepProgress_;
    return job_->progress.load(std::memory_order_relaxed);
}

void AsyncOperation::releasePictures() {
    // The worker's own flag: in stepped mode the main thread may not have let its end past yet.
    if (job_->finished.load(std::memory_order_acquire)) releaseHeld(job_->result);
}

void AsyncOperation::fail(const std::string& message) {
    failed_ = true;
    error_ = message;
    recordFailure(message);
    releasePictures();
}

bool AsyncOperation::poll() {
    if (isDone()) return true;
    if (job_->stepped) step();
    if (!workFinished()) return false;
    join();
    if (!job_->error.empty()) {
        fail(job_->error);
        return true;
    }
    if (!allowSceneActivation) return false;
    PreparedScene prepared = std::move(job_->result);
    job_->result = {};
    activated_ = true;
    try {
        activatePrepared(prepared);
    } catch (const LoadError& e) {
        activated_ = false;
        fail(e.what());
    }
    return true;
}

// Polls at the end of every frame until the load is done. A held load that
// nobody holds a handle to any more can never be let through, so it is dropped.
void SceneManager::schedulePoll(std::shared_ptr<AsyncOperation> op) {
    World::current().atEndOfFrame([op = std::move(op)]() mutable {
        bool orphaned = !op->allowSceneActivation && op.use_count() == 1;
        if (orphaned || op->poll()) {
            op.reset();
            prunePending();
            return;
        }
        schedulePoll(std::move(op));
    });
}

namespace {
bool g_steppedLoads = false;  // main thread only
}  // namespace

void SceneManager::setSteppedLoads(bool stepped) { g_steppedLoads = stepped; }

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(const std::string& name) {
    std::shared_ptr<AsyncOperation> op(new AsyncOperation(name));
    op->job_->stepped = g_steppedLoads;
    op->start();
    pendingLoads().push_back(op);
    schedulePoll(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
    const auto& l = sceneList();
    if (index < 0 || index >= static_cast<int>(l.size())) {
        recordFailure("no scene at position " + std::to_string(index) + " of the scene list");
        return nullptr;
    }
    return loadSceneAsync(l[static_cast<size_t>(index)]);
}

bool SceneManager::backgroundLoadBusy() {
    for (auto& weak : pendingLoads()) {
        auto op = weak.lock();
        if (!op || op->isDone()) continue;
        if (!op->workFinished() || op->allowSceneActivation || !op->job_->error.empty()) return true;
    }
    return false;
}

void SceneManager::dontDestroyOnLoad(GameObject* object) {
    if (!alive(object)) return;
    object->transform().root()->gameObject().persistent = true;
}

std::string SceneManager::takeLoadFailure() { return std::exchange(lastFailure(), std::string()); }

}  // namespace ph
