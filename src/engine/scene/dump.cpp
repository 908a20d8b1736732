/*
 * Turns the state of a running world into one JSON value: frame, camera, held things, logs and
 * then an entry for each object. Component fields come from the reflected type information, so a
 * newly registered field appears without a change here. DumpHooks lets other code supply the held
 * objects and add keys of its own.
 */
#include "engine/scene/dump.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"

namespace ph {

using nlohmann::json;

namespace {
json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json vec(Vec2 v) { return json::array({v.x, v.y}); }
json box(const Bounds& b) { return {{"min", vec(b.min)}, {"max", vec(b.max)}}; }
// An object that is null or no longer alive becomes JSON null rather than a path.
json pathOrNull(World& w, GameObject* g) { return alive(g) ? json(w.pathOf(g)) : json(nullptr); }
}  // namespace

// An element on a canvas already has a screen rectangle, so its centre is used; anything else goes
// through the main camera. Without a camera the world x and y are returned unchanged.
Vec2 screenPointOf(GameObject& g) {
    if (auto* rt = g.getComponent<RectTransform>(); rt && rt->canvas()) return rt->screenRect().center();
    Camera* cam = Camera::main();
    Vec3 p = g.transform().position();
    return cam ? cam->worldToScreenPoint(p) : p.xy();
}

json dumpWorld(World& world) {
    json d;
    d["frame"] = Time::frameCount;
    d["time"] = Time::time;
    d["scene"] = world.sceneName;
    d["quit"] = world.quitRequested;
    d["screen"] = {{"width", world.screenWidth}, {"height", world.screenHeight}};
    if (Camera* cam = Camera::main())
        d["camera"] = {{"position", vec(cam->transform().position())}, {"size", cam->orthographicSize}};
    else
        d["camera"] = nullptr;
    d["held"] = {{"item", pathOrNull(world, DumpHooks::heldItem ? DumpHooks::heldItem() : nullptr)},
                 {"character", pathOrNull(world, DumpHooks::heldCharacter ? DumpHooks::heldCharacter() : nullptr)}};
    d["log"] = Log::lines();
    d["sounds"] = Audio::playedLog();
    json objects = json::array();
    for (GameObject* g : world.allObjects()) {
        Transform& t = g->transform();
        json o;
        o["id"] = g->id();
        o["path"] = world.pathOf(g);
        o["name"] = g->name;
        o["tag"] = g->tag;
        o["layer"] = Layers::layerToName(g->layer);
        o["activeSelf"] = g->activeSelf();
        o["activeInHierarchy"] = g->activeInHierarchy();
        o["position"] = vec(t.position());
        o["localPosition"] = vec(t.localPosition());
        o["rotation"] = t.rotation();
        o["localScale"] = vec(t.localScale());
        o["screen"] = vec(screenPointOf(*g));
        json comps = json::array(), fields = json::object();
        for (auto& c : g->components()) {
            const TypeInfo& ti = c->type();
            comps.push_back(ti.name);
            json f = json::object();
            for (auto& fi : ti.fields) f[fi.name] = fi.get(*c);
            // Written after the reflected fields, so it replaces one that is also called
            // "enabled".
            f["enabled"] = c->enabled();
            std::string key = ti.name;
            // Keeps several components of one type apart: three of type T get the keys "T", "T#2"
            // and "T#3", in component order.
            for (int n = 2; fields.contains(key); ++n) key = ti.name + "#" + std::to_string(n);
            fields[key] = f;
        }
        o["components"] = comps;
        // The keys below are left out when the object lacks the component, whereas an animator
        // without a current state gives null.
        if (auto* s = g->getComponent<SpriteRenderer>()) {
            o["sprite"] = s->sprite;
            o["sortingOrder"] = s->sortingOrder;
            o["alpha"] = s->color.a;
            o["bounds"] = box(s->bounds());
        }
        if (auto* c = g->getComponent<Collider2D>()) o["collider"] = box(c->bounds());
        if (auto* a = g->getComponent<Animator>())
            o["animator"] = a->currentState().empty() ? json(nullptr) : json(a->currentState());
        for (auto& extra : DumpHooks::extras) extra(*g, o);
        // Set after the hooks have run, so a "fields" key written by one of them is replaced.
        o["fields"] = fields;
        objects.push_back(std::move(o));
    }
    d["objects"] = std::move(objects);
    return d;
}

}  // namespace ph
