/*
 * Turns JSON descriptions of scenes, templates and copies into live objects, and switches scenes
 * at once or in the background. Rules checks the text and gathers the templates it uses without a
 * world; buildAll then creates sleeping objects, resolves their references, checks what needs live
 * targets and wakes them. Scene switches are queued for the end of the frame and meet in
 * activatePrepared, which removes the old scene only once the new one has been built. A background
 * load runs SceneLoader::prepare on a worker through a shared Job, while poll does the building on
 * the main thread.
 */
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

// Climbs from the target to the root, putting each sibling index in front of what is already
// there. A target that is child 0 of the root's child 2 gives "~/@2/@0"; the root itself gives
// "~". The target must lie under the root, or the climb ends at the top of its own tree and the
// path means nothing.
std::string indexPath(const GameObject& root, const GameObject& target) {
    std::string path;
    for (const Transform* t = &target.transform(); t && t != &root.transform(); t = t->parent())
        path = "/@" + std::to_string(t->siblingIndex()) + path;
    return "~" + path;
}

struct Context;

// The sink a field is read with while building. It remembers who holds the field and which file it
// came from, because a deferred reference is resolved, and may fail, long after the reading has
// moved on to other files.
class Sink final : public FieldSink {
public:
    Sink(Context& ctx, GameObject* holder, GameObject* instanceRoot, std::string field)
        : ctx_(ctx), holder_(holder), instanceRoot_(instanceRoot), field_(std::move(field)) {}
    void error(const std::string& message) override;
    void deferRef(const std::string& path, std::function<void(GameObject*)> apply) override;

    Context& ctx_;
    GameObject* holder_;
    // The object that "~" stands for in this field; null makes resolveRef use the holder's topmost
    // ancestor.
    GameObject* instanceRoot_;
    std::string field_;
    std::string file_;
};

// A reference read but not yet looked up. Waiting until all objects are built lets a field name an
// object that comes later in the document.
struct PendingRef {
    Sink* sink;
    std::string path;
    std::function<void(GameObject*)> apply;
};

// Where plain reference paths of a document are looked up: copies and
// templates look in the whole world; a scene file looks among its own objects
// first, and a scene that replaces another never reaches into the one going.
enum class RefScope { World, DocumentFirst, DocumentAndKept };

struct BuiltComponent {
    Component* component;
    std::string file;
};

// The state of one buildAll call, shared by all the build functions. Nothing here outlives the
// call, so sinks and pending references must not be kept past it.
struct Context {
    World& world;
    std::string file;  // the file whose text is being read right now
    const std::map<std::string, json>* prepared = nullptr;  // template documents read beforehand
    // Held by pointer because PendingRef and the codecs keep Sink addresses while this vector
    // grows; sinks stored by value would move.
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<PendingRef> refs;
    std::vector<GameObject*> created;  // everything built, so a failure can take it all back
    std::vector<BuiltComponent> components;  // with the file each came from, for the binding check
    RefScope scope = RefScope::World;
    const std::vector<GameObject*>* documentRoots = nullptr;

    // Stamps the sink with the file being read now. build changes `file` as it enters and leaves
    // templates, so looking it up only when an error occurs would name the wrong document.
    Sink& sink(GameObject* holder, GameObject* instanceRoot, const std::string& field) {
        sinks.push_back(std::make_unique<Sink>(*this, holder, instanceRoot, field));
        sinks.back()->file_ = file;
        return *sinks.back();
    }
    // Builds "file: object path: field: message", leaving out the path without a holder and the
    // field when it is empty. The path is taken from the live world, so the holder must still
    // exist.
    [[noreturn]] void fail(const std::string& f, GameObject* holder, const std::string& field,
                           const std::string& message) const {
        std::string where = f;
        if (holder) where += ": " + world.pathOf(holder);
        if (!field.empty()) where += ": " + field;
        throw LoadError(where + ": " + message);
    }
};

void Sink::error(const std::string& message) { ctx_.fail(file_, holder_, field_, message); }

// Only queues the reference; resolveAll looks it up and calls `apply` once the whole document is
// built.
void Sink::deferRef(const std::string& path, std::function<void(GameObject*)> apply) {
    ctx_.refs.push_back({this, path, std::move(apply)});
}

// Follows a path one part at a time and gives null at the first part that leads nowhere, including
// ".." above a top-level object. Empty parts and "." stay where they are, so an empty path returns
// the start. "../@1/Lamp" goes to the parent, then its second child, then the child named "Lamp".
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
            // Stays -1 when the text after "@" is no number or is out of range for an int, which
            // then fails the range test below like an index past the last child.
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

// The first characters choose where the search starts: "#" goes straight to the world, "~" to the
// instance root, "." and ".." to the holder, and anything else is a plain path looked up by the
// scope. An empty path gives null, which resolveAll reports as an error.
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
    // Plain paths from here on depend on the scope. The document's own objects win over objects of
    // the same name elsewhere, so loading a scene beside another does not cross their references.
    if (ctx.scope == RefScope::World || !ctx.documentRoots) return world.resolvePath(plain);
    if (GameObject* own = world.resolvePath(plain, *ctx.documentRoots)) return own;
    if (ctx.scope == RefScope::DocumentFirst) return world.resolvePath(plain);
    // The old scene is still in the world at this moment but is about to be cleared. Searching
    // only persistent roots stops the new scene from binding to objects that will be gone when it
    // wakes.
    std::vector<GameObject*> kept;
    for (GameObject* r : world.roots())
        if (r->persistent) kept.push_back(r);
    return world.resolvePath(plain, kept);
}

// ---------------------------------------------------------------- the rules

// The rules of the scene format, in one place. They read the documents alone
// (no world, so any thread), before anything is built, whichever way a scene,
// template or copy is loaded; the builder then only adds what needs the built
// objects: references, "set" targets and bound method names. Along the way
// the template documents are read and kept for the builder.
constexpr int kMaxObjectDepth = 64;    // children below children
constexpr int kMaxTemplateDepth = 64;  // templates whose root is another template

// The complete set of keys an object description may have. A key added to the format must be
// listed here as well as read in the builder, or Rules rejects the document.
const std::set<std::string>& objectKeys() {
    static const std::set<std::string> keys = {"name",  "tag",        "layer",    "active",   "position",
                                               "rotation", "scale",   "components", "children", "template",
                                               "set",   "comment"};
    return keys;
}

// The counterpart of Context::fail for the checking stage: the path is text put together by Rules,
// since no object exists yet.
[[noreturn]] void failAt(const std::string& file, const std::string& path, const std::string& field,
                         const std::string& message) {
    std::string where = file;
    if (!path.empty()) where += ": " + path;
    if (!field.empty()) where += ": " + field;
    throw LoadError(where + ": " + message);
}

// Reads values for their faults only; references are resolved by the builder.
class CheckSink final : public FieldSink {
public:
    CheckSink(const std::string& file, const std::string& path, std::string field)
        : file_(file), path_(path), field_(std::move(field)) {}
    void error(const std::string& message) override { failAt(file_, path_, field_, message); }
    void deferRef(const std::string&, std::function<void(GameObject*)>) override {}

private:
    const std::string& file_;
    const std::string& path_;
    std::string field_;
};

// Walks a document the way build will, expanding templates in place, and throws LoadError at the
// first fault. The builder leans on this: it looks up types, fields and keys without testing them
// again, so a check removed here must be replaced there.
class Rules {
public:
    Rules(std::map<std::string, json>& templates, const std::function<void(float)>& progress = {},
          const std::atomic<bool>* cancel = nullptr)
        : templates_(templates), progress_(progress), cancel_(cancel) {}

    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    // A list of objects under `basePath` (the path of the object they go under).
    void objects(const json& list, const std::string& file, const std::string& basePath = "") {
        // Cancelling is noticed between top-level objects only, and the method then returns
        // quietly with `templates_` partly filled. The caller has to test the flag itself before
        // using the result.
        for (const json& o : list) {
            if (cancelled()) return;
            object(o, basePath, file, 1);
        }
    }
    void object(const json& desc, const std::string& file, const std::string& basePath = "") {
        object(desc, basePath, file, 1);
    }

    // A template's file, or a LoadError if the name could leave the templates folder.
    static std::string templateFile(const json& name, const std::string& file, const std::string& path) {
        // The name becomes part of a file path, so it must pass isPlainName before it is joined to
        // the folder and extension. "door" gives "templates/door.json".
        if (!name.is_string()) failAt(file, path, "template", "expected a template name");
        const std::string& n = name.get_ref<const std::string&>();
        if (!Assets::isPlainName(n)) failAt(file, path, "template", "\"" + n + "\" is not a template name");
        return "templates/" + n + ".json";
    }

private:
    // Reads each template file once and keeps it for the builder. The returned reference stays
    // valid while nested templates are added, because std::map does not move its elements; another
    // container could break the recursion in `object`. A file that can't be read is reported
    // against the object that asked for it.
    const json& templateDoc(const std::string& tfile, const std::string& from, const std::string& parentPath) {
        auto it = templates_.find(tfile);
        if (it != templates_.end()) return it->second;
        json doc;
        try {
            doc = Assets::readJson(tfile);
        } catch (const AssetError& e) {
            failAt(from, parentPath, "template", e.what());
        }
        ++templatesRead_;
        // The number of templates is not known ahead, so the bar approaches 0.3 without reaching
        // it: the first file gives 0.14, the fourth 0.2. That leaves room for the 0.3 that prepare
        // reports next.
        if (progress_) progress_(0.1f + 0.2f * static_cast<float>(templatesRead_) / static_cast<float>(templatesRead_ + 4));
        return templates_.emplace(tfile, std::move(doc)).first->second;
    }

    static std::string join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    // Checks one object description at hierarchy level `level`; returns the
    // name the object will have.
    std::string object(const json& desc, const std::string& parentPath, const std::string& file, int level) {
        if (!desc.is_object()) failAt(file, parentPath, "", "expected an object");
        // The level starts at 1 for an object of the list, so level 64 passes and 65 fails. This
        // bounds the recursion here and in build. It counts within the description only, not the
        // depth of the parent it will be put under.
        if (level > kMaxObjectDepth)
            failAt(file, parentPath, "children",
                   "children nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
        const bool isInstance = desc.contains("template");
        std::string name = "GameObject";
        if (isInstance) {
            // The template is checked before the instance's own keys because it supplies the name
            // when the instance gives none, and that name is needed for the paths in later
            // messages.
            std::string tfile = templateFile(desc["template"], file, parentPath);
            // The chain holds the templates being expanded at this moment, including those reached
            // through a template's children. A using B using A is caught here before it recurses
            // forever, while two siblings using the same template are fine because each entry is
            // popped after its use.
            if (std::find(chain_.begin(), chain_.end(), tfile) != chain_.end())
                failAt(file, parentPath, "template", "template \"" + desc["template"].get<std::string>() + "\" uses itself");
            if (chain_.size() >= static_cast<size_t>(kMaxTemplateDepth))
                failAt(file, parentPath, "template",
                       "templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep");
            const json& tpl = templateDoc(tfile, file, parentPath);
            chain_.push_back(tfile);
            // The level stays the same because the template adds no object of its own. The file
            // changes, so faults inside the template are reported against the template.
            name = object(tpl, parentPath, tfile, level);  // the template's root is this object
            chain_.pop_back();
        }
        if (desc.contains("name")) {
            if (!desc["name"].is_string()) failAt(file, isInstance ? join(parentPath, name) : parentPath, "name", "expected a string");
            name = desc["name"].get<std::string>();
        }
        const std::string path = join(parentPath, name);
        for (auto& [key, value] : desc.items())
            if (!objectKeys().count(key)) failAt(file, path, key, "unknown key");
        if (desc.contains("tag") && !desc["tag"].is_string()) failAt(file, path, "tag", "expected a string");
        if (desc.contains("layer")) {
            if (!desc["layer"].is_string()) failAt(file, path, "layer", "expected a layer name");
            if (Layers::nameToLayer(desc["layer"].get<std::string>()) < 0)
                failAt(file, path, "layer", "unknown layer \"" + desc["layer"].get<std::string>() + "\"");
        }
        if (desc.contains("active") && !desc["active"].is_boolean()) failAt(file, path, "active", "expected true or false");
        pose(desc, file, path);
        if (desc.contains("components")) {
            if (!desc["components"].is_array()) failAt(file, path, "components", "expected a list");
            for (const json& c : desc["components"]) component(c, path, file);
        }
        if (desc.contains("children")) {
            if (!desc["children"].is_array()) failAt(file, path, "children", "expected a list");
            for (const json& c : desc["children"]) object(c, path, file, level + 1);
        }
        if (desc.contains("set")) {
            if (!isInstance) failAt(file, path, "set", "only a template instance takes \"set\"");
            if (!desc["set"].is_object()) failAt(file, path, "set", "expected an object of \"[path:]Type.field\" keys");
            for (auto& [key, value] : desc["set"].items()) {
                // Splits "Door/Lock:Collider.size" into the path "Door/Lock", the type "Collider"
                // and the field "size"; without a colon the whole key is Type.field. Only type,
                // field and value can be judged here. Whether the path leads to an object with
                // that component is left to applyOverrides.
                std::string rest = key.substr(key.find(':') == std::string::npos ? 0 : key.find(':') + 1);
                size_t dot = rest.find('.');
                if (dot == std::string::npos) failAt(file, path, "set", "key \"" + key + "\" is not [path:]Type.field");
                const TypeInfo* ti = TypeRegistry::find(rest.substr(0, dot));
                if (!ti || !ti->create) failAt(file, path, "set", "unknown component \"" + rest.substr(0, dot) + "\"");
                fieldValue(*ti, rest.substr(dot + 1), value, file, path);
            }
        }
        return name;
    }

    // Reads the values into locals that are thrown away, just to let the codecs report faults.
    // Scale takes either one number or a vector, the same choice applyPose makes.
    static void pose(const json& desc, const std::string& file, const std::string& path) {
        Vec3 v;
        float f = 0;
        if (desc.contains("position")) {
            CheckSink sink(file, path, "position");
            Codec<Vec3>::read(desc["position"], v, sink);
        }
        if (desc.contains("rotation")) {
            CheckSink sink(file, path, "rotation");
            Codec<float>::read(desc["rotation"], f, sink);
        }
        if (desc.contains("scale")) {
            CheckSink sink(file, path, "scale");
            if (desc["scale"].is_number())
                Codec<float>::read(desc["scale"], f, sink);
            else
                Codec<Vec3>::read(desc["scale"], v, sink);
        }
    }

    static void fieldValue(const TypeInfo& ti, const std::string& key, const json& value, const std::string& file,
                           const std::string& path) {
        const std::string field = ti.name + "." + key;
        // "enabled" belongs to the format and not to a type's field list, so it is handled before
        // the lookup; setField has the same exception.
        if (key == "enabled") {
            if (!value.is_boolean()) failAt(file, path, field, "expected true or false");
            return;
        }
        const FieldInfo* f = ti.field(key);
        if (!f) failAt(file, path, field, "unknown field");
        if (!f->set) failAt(file, path, field, "cannot be set from a file");
        CheckSink sink(file, path, field);
        f->check(value, sink);
    }

    static void component(const json& desc, const std::string& path, const std::string& file) {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
            failAt(file, path, "components", "each component needs a \"type\"");
        std::string type = desc["type"].get<std::string>();
        const TypeInfo* ti = TypeRegistry::find(type);
        if (!ti || !ti->create) failAt(file, path, "components", "unknown component \"" + type + "\"");
        for (auto& [key, value] : desc.items())
            if (key != "type") fieldValue(*ti, key, value, file, path);
    }

    std::map<std::string, json>& templates_;
    std::function<void(float)> progress_;  // a copy: the default argument is a temporary
    const std::atomic<bool>* cancel_;
    std::vector<std::string> chain_;  // the template files being expanded, outermost first
    int templatesRead_ = 0;
};

// Every string of the documents that names a baked picture.
std::vector<std::string> picturesNamed(const json& document, const std::map<std::string, json>& templates) {
    // Gives each name once, in the order first met. It tests all string values without knowing
    // which fields hold pictures, so an object whose name equals a picture's is counted too; that
    // costs an extra decode but overlooks no picture named in the text.
    std::vector<std::string> out;
    std::set<std::string> seen;
    std::function<void(const json&)> walkJson = [&](const json& j) {
        if (j.is_string()) {
            const std::string& v = j.get_ref<const std::string&>();
            if (!v.empty() && !seen.count(v) && Assets::sprite(v)) {
                seen.insert(v);
                out.push_back(v);
            }
        } else if (j.is_structured()) {
            for (const json& e : j) walkJson(e);
        }
    };
    walkJson(document);
    for (auto& [file, doc] : templates) walkJson(doc);
    return out;
}

// ---------------------------------------------------------------- building (documents already checked)

void setField(Context& ctx, GameObject* obj, GameObject* instanceRoot, Component& c, const std::string& key,
              const json& value) {
    // Has no checks of its own: Rules has already made sure that the field exists, can be set and
    // accepts the value.
    if (key == "enabled") {
        c.setEnabled(value.get<bool>());
        return;
    }
    const TypeInfo& ti = c.type();
    ti.field(key)->set(c, value, ctx.sink(obj, instanceRoot, ti.name + "." + key));
}

Component& addComponent(Context& ctx, GameObject* obj, GameObject* instanceRoot, const json& desc) {
    const TypeInfo* ti = TypeRegistry::find(desc["type"].get<std::string>());
    Component* c = obj->addComponent(ti->create());
    // Recorded with the current file so that the checks after building can blame the template or
    // scene the component was written in.
    ctx.components.push_back({c, ctx.file});
    for (auto& [key, value] : desc.items())
        if (key != "type") setField(ctx, obj, instanceRoot, *c, key, value);
    return *c;
}

// Touches only what the description names. For a template instance it runs once for the template's
// root and again for the instance, so the instance's values replace the template's and the others
// remain.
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
        // One number scales x and y and leaves depth alone: 2 becomes (2, 2, 1). Two numbers also
        // get a z of 1. The result replaces the scale a template set; it is not multiplied with
        // it.
        Vec3 s{1, 1, 1};
        const json& j = desc["scale"];
        if (j.is_number()) {
            float k = 1;
            Codec<float>::read(j, k, sink("scale"));
            s = {k, k, 1};
        } else {
            Codec<Vec3>::read(j, s, sink("scale"));
            if (j.size() == 2) s.z = 1;
        }
        t.setLocalScale(s);
    }
    if (desc.contains("tag")) obj->tag = desc["tag"].get<std::string>();
    if (desc.contains("layer")) obj->layer = Layers::nameToLayer(desc["layer"].get<std::string>());
    if (desc.contains("active")) obj->setActive(desc["active"].get<bool>());
}

GameObject* build(Context& ctx, const json& desc, Transform* parent, GameObject* instanceRoot);

void buildChildrenAndComponents(Context& ctx, GameObject* obj, GameObject* instanceRoot, const json& desc) {
    if (desc.contains("components"))
        for (const json& c : desc["components"]) addComponent(ctx, obj, instanceRoot, c);
    if (desc.contains("children"))
        for (const json& c : desc["children"]) build(ctx, c, &obj->transform(), instanceRoot);
}

// Applies "set" entries after the instance's own components and children exist, so a key may also
// reach those. An empty path means the instance itself; otherwise the path is walked from there. A
// missing target or component can only be found now and ends the load.
void applyOverrides(Context& ctx, GameObject* obj, GameObject* instanceRoot, const json& set) {
    for (auto& [key, value] : set.items()) {
        std::string path, rest = key;
        if (size_t colon = key.find(':'); colon != std::string::npos) {
            path = key.substr(0, colon);
            rest = key.substr(colon + 1);
        }
        size_t dot = rest.find('.');
        GameObject* target = path.empty() ? obj : walk(obj, path);
        if (!target) ctx.fail(ctx.file, obj, "set", "no child \"" + path + "\"");
        std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
        Component* c = target->getComponentByType(type);
        if (!c) ctx.fail(ctx.file, target, "set", "no component \"" + type + "\"");
        setField(ctx, target, instanceRoot, *c, field, value);
    }
}

// Returns one object for a description, however many templates lie under it: each template branch
// recurses with the same parent until a plain description creates the object, and each layer then
// adds its changes on the way out. The innermost template is applied first and the outermost
// instance last, so the outermost wins.
GameObject* build(Context& ctx, const json& desc, Transform* parent, GameObject* instanceRoot) {
    GameObject* obj = nullptr;
    if (desc.contains("template")) {
        std::string file = "templates/" + desc["template"].get<std::string>() + ".json";
        auto ready = ctx.prepared->find(file);
        if (ready == ctx.prepared->end())  // the rules read every template the document uses
            ctx.fail(ctx.file, parent ? &parent->gameObject() : nullptr, "template", file + ": not read beforehand");
        // Restored before the instance's own keys are applied, so their errors and relative
        // references are tied to the outer file. When the inner build throws, it stays on the
        // template, which buildAll uses to name the file at fault.
        std::string outer = ctx.file;
        ctx.file = file;
        obj = build(ctx, ready->second, parent, nullptr);  // the instance is its own reference root
        ctx.file = outer;
        if (desc.contains("name")) obj->name = desc["name"].get<std::string>();
        applyPose(ctx, obj, desc);
        buildChildrenAndComponents(ctx, obj, obj, desc);
        if (desc.contains("set")) applyOverrides(ctx, obj, obj, desc["set"]);
    } else {
        obj = ctx.world.createObject(desc.contains("name") ? desc["name"].get<std::string>() : "GameObject", parent,
                                     /*deferWake=*/true);
        // Only this branch creates objects, so each is listed once, parents before their children.
        // The rollback in buildAll depends on that order.
        ctx.created.push_back(obj);
        // A top-level object or a template's root becomes the root for "~"; plain children inherit
        // it. An instance placed among them starts a root of its own.
        if (!instanceRoot) instanceRoot = obj;
        applyPose(ctx, obj, desc);
        buildChildrenAndComponents(ctx, obj, instanceRoot, desc);
    }
    return obj;
}

// Entries are applied in the order they were queued, so if a template and a "set" both queue a
// reference for one field, the one from "set" is applied last. Each of them still has to resolve.
void resolveAll(Context& ctx) {
    // Resolution may queue more (component references check their target).
    for (size_t i = 0; i < ctx.refs.size(); ++i) {
        // Copied, not referenced: `apply` may add to `refs`, and a growing vector would leave a
        // reference dangling. The loop goes by index and asks for the size each time for the same
        // reason.
        PendingRef r = ctx.refs[i];
        GameObject* target = resolveRef(ctx, r.path, r.sink->holder_, r.sink->instanceRoot_);
        if (!target) r.sink->error("reference \"" + r.path + "\" does not resolve");
        r.apply(target);
    }
}

// The setup rules of the built components' types, now that every field holds
// its final value: a prop set up wrongly is a load error, never met in play.
void checkSetupRules(Context& ctx) {
    for (const BuiltComponent& b : ctx.components) {
        const TypeInfo& ti = b.component->type();
        if (!ti.setupRules) continue;
        std::string problem = ti.setupRules(*b.component);
        if (!problem.empty()) ctx.fail(b.file, &b.component->gameObject(), ti.name, problem);
    }
}

// Every method name the built components bind must be answered by a
// component of its target, or a click or event would do nothing, silently.
void checkBindings(Context& ctx) {
    // One list is reused and cleared for each component. Targets are read from the components'
    // fields, so this must run after resolveAll; before it, references would still be unset.
    BindingList list;
    for (const BuiltComponent& b : ctx.components) {
        list.clear();
        for (const auto& binds : b.component->type().bindings) binds(*b.component, list);
        for (const MethodBinding& m : list) {
            // An empty method name means nothing is bound, so a missing target is not an error in
            // that case.
            if (m.method.empty()) continue;
            const std::string field = b.component->typeName() + "." + m.field;
            GameObject* holder = &b.component->gameObject();
            if (!m.target) ctx.fail(b.file, holder, field, "\"" + m.method + "\" has no object to be called on");
            bool answered = false;
            for (auto& c : m.target->components())
                if (c->type().method(m.method)) answered = true;
            if (!answered)
                ctx.fail(b.file, holder, field,
                         "no component of \"" + ctx.world.pathOf(m.target) + "\" answers \"" + m.method + "\"");
        }
    }
}

// Objects whose type asks for unique names may not share one within a load.
void checkUniqueNames(Context& ctx) {
    std::map<std::pair<std::string, std::string>, const GameObject*> seen;  // (type, name) -> first holder
    for (const BuiltComponent& b : ctx.components) {
        if (!b.component->type().uniqueNames) continue;
        const GameObject* holder = &b.component->gameObject();
        auto [it, fresh] = seen.emplace(std::make_pair(b.component->typeName(), holder->name), holder);
        // Two components of the type on one object share its name rightfully, so only a different
        // holder is a clash. Objects already in the world are not compared.
        if (!fresh && it->second != holder)
            ctx.fail(b.file, &b.component->gameObject(), "name",
                     "\"" + holder->name + "\" is also the name of \"" + ctx.world.pathOf(it->second) +
                         "\"; objects with a " + b.component->typeName() + " need names of their own");
    }
}

struct BuildOptions {
    std::string newName;                                  // for a copy
    const std::map<std::string, json>* prepared = nullptr;  // set: the documents were checked beforehand
    RefScope scope = RefScope::World;
    // Runs once everything is built and resolved, before anything wakes (a
    // scene switch takes the old scene away here).
    std::function<void(const std::vector<GameObject*>&)> beforeWake;
};

// The path all loading takes: check unless that was done beforehand, build asleep, resolve,
// verify, wake. It returns the top-level objects in document order. With asTemplateCopy, `list` is
// a single description instead of an array and the result has exactly one element.
std::vector<GameObject*> buildAll(const json& list, const std::string& label, Transform* parent,
                                  bool asTemplateCopy, const BuildOptions& options = {}) {
    World& world = World::current();
    std::map<std::string, json> templates;
    const std::map<std::string, json>* prepared = options.prepared;
    if (!prepared) {
        Rules rules(templates);
        std::string base = parent ? world.pathOf(&parent->gameObject()) : "";
        try {
            if (asTemplateCopy)
                rules.object(list, label, base);
            else
                rules.objects(list, label, base);
        } catch (const nlohmann::json::exception& e) {
            throw LoadError(label + ": " + e.what());  // a fault no rule foresaw is still a load error
        }
        prepared = &templates;
    }
    // `built` fills up as the roots are finished, while ctx.documentRoots already points at it.
    // Nothing reads it until resolveAll, when it is complete.
    Context ctx{world, label, prepared, {}, {}, {}, {}};
    std::vector<GameObject*> built;
    ctx.scope = options.scope;
    ctx.documentRoots = &built;
    const std::string& newName = options.newName;
    try {
        if (asTemplateCopy) {
            built.push_back(build(ctx, list, parent, nullptr));
            // Renamed before the checks, so the uniqueness test and the error messages see the
            // name the copy will keep.
            if (!newName.empty()) built.back()->name = newName;
        } else {
            for (const json& o : list) built.push_back(build(ctx, o, parent, nullptr));
        }
        resolveAll(ctx);
        checkBindings(ctx);
        checkSetupRules(ctx);
        checkUniqueNames(ctx);
    } catch (...) {
        // Takes back everything this call built, in reverse order so that children go before their
        // parents; alive() skips those already gone. The objects have not been woken, so the world
        // is left without them as if the load had not been tried.
        for (auto it = ctx.created.rbegin(); it != ctx.created.rend(); ++it)
            if (alive(*it)) world.destroyImmediate(*it);
        // Rethrows to sort by type: JSON exceptions become a LoadError naming the file being read,
        // and all others go on unchanged.
        try {
            throw;
        } catch (const nlohmann::json::exception& e) {
            throw LoadError(ctx.file + ": " + e.what());  // a fault no rule foresaw is still a load error
        }
    }
    // From here on nothing is rolled back, so any check that may reject a load belongs inside the
    // try block above.
    if (options.beforeWake) options.beforeWake(built);
    for (GameObject* g : built) world.activate(g);
    return built;
}

// Writes a full description that build can read back, with templates already expanded. Children
// are written in sibling order, which keeps the "@i" indices in references true for the copy.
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
        // A type without a create function could not be built again, and Rules would reject it as
        // unknown. Fields without a setter are left out below for the same reason.
        if (!ti.create) continue;
        json cj;
        cj["type"] = ti.name;
        for (auto& f : ti.fields)
            if (f.set) cj[f.name] = f.get(*c);
        if (!c->enabled()) cj["enabled"] = false;  // the format's own key (no settable field takes it)
        comps.push_back(cj);
    }
    o["components"] = comps;
    json kids = json::array();
    for (Transform* ch : t.children()) kids.push_back(serializeObject(ch->gameObject()));
    o["children"] = kids;
    return o;
}

// The flag makes a second call harmless, so each picture is released once for each time it was
// held.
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
// Keeps just the latest message for takeLoadFailure; earlier ones remain only in the log.
void recordFailure(const std::string& message) {
    Log::line("scene failed to load: " + message);
    lastFailure() = message;
}

}  // namespace

// Used by the field codecs: how a reference is written.
std::string referencePathForCopy(const GameObject* target, bool& handled) {
    handled = false;
    // Outside a copy, or for a null target, `handled` stays false and the codec has to write the
    // reference its own way.
    if (!t_cloneRoot || !target) return "";
    handled = true;
    // A target inside the copied tree is written by position, so the copy points at its own
    // counterpart. One outside is written by id, so copy and original share the same object; with
    // names, an equally named object could be picked instead.
    if (target->transform().isChildOf(&t_cloneRoot->transform())) return indexPath(*t_cloneRoot, *target);
    return "#" + std::to_string(target->id());
}

// Does all the work that needs no world: reading, parsing, checking and optionally decoding
// pictures. That is what lets AsyncOperation run it on a worker. A cancelled call returns an empty
// PreparedScene without an error, so callers that pass a flag must test it before using the
// result.
PreparedScene SceneLoader::prepare(const std::string& sceneName, bool decodePictures,
                                   const std::function<void(float)>& progress, const std::atomic<bool>* cancel) {
    auto report = [&](float p) {
        if (progress) progress(p);
    };
    auto cancelled = [&] { return cancel && cancel->load(std::memory_order_relaxed); };
    PreparedScene out;
    out.name = sceneName;
    std::string file = "scenes/" + sceneName + ".json";
    // Names come from the command line and scene files: none leaves the scenes folder.
    if (!Assets::isPlainName(sceneName)) throw LoadError(file + ": \"" + sceneName + "\" is not a scene name");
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
    Rules rules(out.templates, progress, cancel);
    try {
        rules.objects(doc["objects"], file);
    } catch (const nlohmann::json::exception& e) {
        throw LoadError(file + ": " + e.what());  // a fault no rule foresaw is still a load error
    }
    // Rules stops without a word when cancelled, so this test must come before the partly gathered
    // templates are used.
    if (cancelled()) return {};
    out.pictures = picturesNamed(out.document, out.templates);
    report(0.3f);
    if (!decodePictures) return out;
    out.picturesHeld = true;
    // Each picture is held before it is decoded, and the holds pass to the caller through
    // picturesHeld. Whoever receives the scene has to give them back with releaseHeld.
    for (size_t i = 0; i < out.pictures.size(); ++i) {
        if (cancelled()) {
            // Let go of what was decoded so far; the rest was never held.
            for (size_t k = 0; k < i; ++k) Pictures::release(out.pictures[k]);
            return {};
        }
        Pictures::hold(out.pictures[i]);
        Pictures::get(out.pictures[i]);
        // Shares the range from 0.3 to 1 evenly among the pictures: with four of them, the second
        // brings it to 0.65.
        report(0.3f + 0.7f * static_cast<float>(i + 1) / static_cast<float>(out.pictures.size()));
    }
    report(1);
    return out;
}

// Adds the scene to what is already in the world; nothing is cleared, unlike a switch through
// SceneManager. References look in the scene itself first and then in the rest of the world. The
// argument must come from a prepare that ran to its end.
void SceneLoader::build(const PreparedScene& scene) {
    BuildOptions options;
    options.prepared = &scene.templates;
    options.scope = RefScope::DocumentFirst;
    buildAll(scene.document["objects"], "scenes/" + scene.name + ".json", nullptr, false, options);
}

void SceneLoader::loadScene(const std::string& sceneName) { build(prepare(sceneName, false)); }

std::vector<GameObject*> SceneLoader::loadObjects(const json& doc, const std::string& fileLabel, Transform* parent) {
    // Takes either {"objects": [...]} or the bare list. An object without "objects" falls through
    // as itself and is refused by the array test.
    const json& list = doc.is_object() && doc.contains("objects") ? doc["objects"] : doc;
    if (!list.is_array()) throw LoadError(fileLabel + ": expected a list of objects");
    return buildAll(list, fileLabel, parent, false);
}

GameObject* SceneLoader::instantiateTemplate(const std::string& templateName, Transform* parent) {
    // Builds a one-key description, so a template goes through the same checks and build steps as
    // an instance inside a scene.
    json desc = {{"template", templateName}};
    BuildOptions options;
    options.newName = templateName + "(Clone)";
    return buildAll(desc, "templates/" + templateName + ".json", parent, true, options).front();
}

json SceneLoader::serialize(GameObject& object) {
    // The previous root is put back on both ways out. Left set, it would make later reference
    // writing on this thread come out relative to a finished copy.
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

// Copies by writing the original out and building the text again, so the copy gets exactly what
// the fields' getters and setters carry; state kept outside them is not copied.
GameObject* SceneLoader::instantiate(GameObject& original, Transform* parent) {
    json desc = serialize(original);
    desc["name"] = original.name + "(Clone)";
    // With no parent given, the copy leaves the original's parent, and its local pose would put it
    // elsewhere. The world pose replaces it. With a parent given, the local pose is kept and
    // applies under the new parent.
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
    // The end-of-frame call is the only owner of this string. Once that call has run or been
    // dropped, the weak pointer expires and the next request queues a new switch.
    auto target = std::make_shared<std::string>(name);
    queuedSwitch() = target;
    World::current().atEndOfFrame([target] {
        // Cleared before loading, so a loadScene called by objects waking in the new scene queues
        // a switch of its own instead of changing a name that has already been used.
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
    // Runs between building and waking. The new roots are passed to clearScene because they stand
    // in the world beside the old ones by now. Name and index are set here so that waking objects
    // already read the new scene's.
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
    // The holds are given back only after the new objects exist, and unloadUnused follows, so it
    // judges the pictures by the world as it is after the switch.
    releaseHeld(prepared);
    Pictures::unloadUnused(w);
}

std::shared_ptr<AsyncOperation> pendingFor(const std::string& name) {
    for (auto& weak : pendingLoads())
        if (auto op = weak.lock(); op && !op->isDone() && op->sceneName() == name) return op;
    return nullptr;
}

// Drops entries whose operation is gone or done. The list holds weak pointers, so it keeps no load
// alive itself.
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

// Blocks until the scene has been switched, and throws LoadError with the old scene still in place
// if it can't be. A background load of the same scene is taken over even when its handle still
// withholds activation.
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
        // Moving leaves the picturesHeld flag as it was in the source. Resetting the result stops
        // the operation's destructor from handling holds that now belong to `prepared`.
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

// The order matters: the flag lets prepare stop at its next check, join waits until the worker no
// longer writes the result, and only then can the pictures in it be released. This can block for
// as long as one file read or picture decode takes.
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
    // The worker owns copies of the job pointer and the name and never touches the operation
    // itself. From here until `finished` is set, the result and the error belong to the worker.
    worker_ = std::thread([job = job_, name = name_] {
        auto report = [&job](float p) {
            // Maps prepare's progress below 0.9, with even a full 1 shown as 0.891. Exactly 0.9
            // therefore means the work is over and only activation remains; 0.5 shows as 0.45.
            float value = 0.9f * std::min(p, 0.99f);
            if (!job->stepped) {
                job->progress.store(value, std::memory_order_relaxed);
                return;
            }
            std::unique_lock lock(job->gate);
            // In stepped mode each report is a numbered stage, and the worker sleeps until the
            // main thread has let that number past. Progress then depends on how many frames have
            // run, not on how fast the worker is.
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
            // Set under the lock so the change can't slip in between step testing its condition
            // and going to sleep, which would lose the wake-up. The release store also makes the
            // result and error visible to a thread that reads the flag with acquire.
            std::lock_guard lock(job->gate);  // a main thread waiting for a stage hears the end
            job->finished.store(true, std::memory_order_release);
        }
        job->turn.notify_all();
    });
}

// Opens the gate for good before waiting; a stepped worker would otherwise sleep on a stage nobody
// lets past and the join would never return. It may be called repeatedly. Afterwards the main
// thread may use the job's result and error freely.
void AsyncOperation::join() {
    {
        std::lock_guard lock(job_->gate);
        job_->released = true;
    }
    job_->turn.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Lets the worker past exactly one stage, waiting for it to arrive if needed, so it can block the
// frame. With no stage left and the work finished, it marks the end, which is a step of its own.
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

// Reads 1 only after activation; before that the work counts for at most 0.9. A non-negative
// `shown_` overrides everything else.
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

// Marks the handle as failed, records the message for takeLoadFailure and gives back the pictures
// the result may hold.
void AsyncOperation::fail(const std::string& message) {
    failed_ = true;
    error_ = message;
    recordFailure(message);
    releasePictures();
}

// Moves the load on by one frame and returns true when it needs no more polling, whether it
// succeeded or failed. While activation is withheld it returns false and the prepared result stays
// in the job, to be tried again next frame.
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
    // Set before the switch so that objects waking in the new scene see this load as done, and so
    // that pendingFor does not offer its emptied result. It is undone if the build fails, since
    // the load then counts as failed.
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
    // The queued call owns the operation, so a load goes on after its caller drops the handle,
    // provided activation is allowed. If the call is dropped with its world and no handle remains,
    // the destructor cancels the load.
    World::current().atEndOfFrame([op = std::move(op)]() mutable {
        bool orphaned = !op->allowSceneActivation && op.use_count() == 1;
        if (orphaned || op->poll()) {
            // Released before pruning, so that an abandoned operation has already expired and its
            // entry leaves the list in the same pass.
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

// Starts a new load each time, even when the same scene is already being prepared. The scene
// switches at the end of a later frame through poll, unless the handle withholds activation.
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(const std::string& name) {
    std::shared_ptr<AsyncOperation> op(new AsyncOperation(name));
    // Must be set before start(): the worker reads this flag without a lock. Later calls to
    // setSteppedLoads do not affect loads already running.
    op->job_->stepped = g_steppedLoads;
    op->start();
    pendingLoads().push_back(op);
    schedulePoll(op);
    return op;
}

// A bad index is recorded as a failure and gives a null handle, so callers must test the result
// before using it.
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
        // A load that finished well and waits only for permission is not busy, since it could wait
        // forever. One that finished with an error still is, until poll has recorded the failure.
        if (!op->workFinished() || op->allowSceneActivation || !op->job_->error.empty()) return true;
    }
    return false;
}

// Marks the root of the object's tree, so a child takes its whole tree along. The same flag
// decides which objects an arriving scene may refer to outside itself.
void SceneManager::dontDestroyOnLoad(GameObject* object) {
    if (!alive(object)) return;
    object->transform().root()->gameObject().persistent = true;
}

// Hands over the last failure and clears it, so each is seen once; an empty string means there has
// been none since the last call.
std::string SceneManager::takeLoadFailure() { return std::exchange(lastFailure(), std::string()); }

}  // namespace ph
