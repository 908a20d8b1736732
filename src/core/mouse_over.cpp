#include "core/mouse_over.h"

#include <climits>

#include "core/utilities.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

using namespace ph;

void MouseOver::onCreate() { instance = this; }

void MouseOver::onStart() { Layers = ph::Layers::AllMask & ~(1u << ph::Layers::nameToLayer("Drop")); }

void MouseOver::onDestroy() {
    if (instance == this) instance = nullptr;
}

void MouseOver::show(const std::string& label) {
    if (alive(currentText)) currentText->text = label;
}

void MouseOver::onUpdate() {
    currentUI = GetOverUIObject();
    if (currentUI) {
        current = nullptr;
        show(currentUI->name);
        return;
    }
    Vec2 p = Zephlo::Utilities::MousePosition();
    // Trigger colliders (a held item among them) are not hit: what counts is
    // the thing below the lifted item.
    std::vector<Collider2D*> hits;
    for (Collider2D* c : Physics2D::of(world()).overlapPointAll(p, Layers))
        if (!c->isTrigger) hits.push_back(c);
    if (hits.empty()) {
        show("null");
        current = nullptr;
        return;
    }
    auto orderOf = [](Collider2D* c) {
        auto* s = c->gameObject().getComponent<SpriteRenderer>();
        return s ? s->sortingOrder : INT_MIN;  // scene data always has one; rank a bare collider last
    };
    Collider2D* best = hits[0];
    int bestOrder = orderOf(best);
    for (size_t i = 1; i < hits.size(); ++i) {
        int order = orderOf(hits[i]);
        if (order > bestOrder) {
            best = hits[i];
            bestOrder = order;
        } else if (order == bestOrder && hits[i]->transform().position().z < best->transform().position().z) {
            best = hits[i];
        }
    }
    current = &best->gameObject();
    show(current->name);
}

GameObject* MouseOver::GetOverUIObject() {
    EventSystem* es = EventSystem::current();
    if (!es) return nullptr;
    auto results = es->raycastAll(Input::pointerPosition());
    if (results.empty()) return nullptr;
    if (results.front()->layer == ph::Layers::IgnoreRaycast) return nullptr;
    return results.front();
}

bool MouseOver::IsPointerOverUIObject() {
    EventSystem* es = EventSystem::current();
    return es && !es->raycastAll(Input::pointerPosition()).empty();
}

bool RayCastHepler::CheckClick(const std::string& name) {
    if (!World::exists()) return false;
    // A press on a button drawn over the thing is the button's alone.
    if (MouseOver::GetOverUIObject()) return false;
    // The first collider as drawn, front to back: a thing drawn over the
    // stairs (the big remote) keeps its press from them.
    Collider2D* hit = Physics2D::current().overlapPoint(Zephlo::Utilities::MousePosition());
    if (!hit) return false;
    Log::line(hit->name());
    return hit->name() == name;
}

PH_COMPONENT(MouseOver) {
    t.field("currentText", &MouseOver::currentText);
    t.readOnly("current", [](const MouseOver& m) { return Codec<GameObject*>::write(alive(m.current) ? m.current : nullptr); });
    t.readOnly("currentUI", [](const MouseOver& m) { return Codec<GameObject*>::write(alive(m.currentUI) ? m.currentUI : nullptr); });
}
