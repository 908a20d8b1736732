/*
 * Hangs carried clothing from a closet pole and runs the doors in front of such places. While the
 * pointer is held inside the closet, onLateUpdate snaps the piece to the pole and notes the result
 * in SetOnPole and lastPos; on release, onUpdate reads both to settle the piece there. A door
 * switches its flag, animation, sound and contents together in ChangerDoorState, while
 * followPicture remakes its polygon when the picture changes. ClothDoor uses the same switch but
 * swaps between two colliders instead.
 */
#include "characters/closet.h"

#include "characters/character.h"
#include "characters/clothes.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/utilities.h"
#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/render/pictures.h"
#include "engine/render/sprite.h"

using namespace ph;

namespace {

// A door or a person under the pointer takes precedence over the closet: the closet then neither
// hangs the piece nor settles it.
bool underIsDoorOrPerson() {
    GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
    return alive(under) && (under->getComponent<Doors>() || under->getComponent<Character>());
}

}  // namespace

// ---------------------------------------------------------------- closet

void Closet::onCreate() {
    poles.clear();
    for (Transform* child : transform().children())
        if (child->name() == "Pole") poles.push_back(child);
}

Clothes* Closet::carriedPiece() const {
    DraggableItem* item = DraggableItem::current;
    return alive(item) ? item->getComponent<Clothes>() : nullptr;
}

// The closet's area may lie on a child off the hit-tested layers.
bool Closet::contains(Vec2 point) const {
    auto* area = gameObject().getComponentInChildren<Collider2D>();
    return area && area->overlapPoint(point);
}

void Closet::onLateUpdate() {
    Clothes* piece = carriedPiece();
    if (!piece || !Input::pointerHeld()) return;
    if (underIsDoorOrPerson()) {
        SetOnPole = false;
        return;
    }
    if (!contains(Zephlo::Utilities::MousePosition())) return;
    // Clothes::onUpdate gives the dragged piece its drag picture each frame, and this late pass
    // replaces it. It has to come before the bounds are read below, as they must be those of the
    // hanging picture.
    piece->SetHangState();
    SetOnPole = false;
    if (poles.empty() || !alive(poles.front())) return;
    Transform* pole = poles.front();
    auto* poleArea = pole->gameObject().getComponent<Collider2D>();
    auto* look = piece->getComponent<SpriteRenderer>();
    if (!poleArea || !look) return;
    Bounds b = look->bounds();
    Vec3 p = piece->transform().position();
    // Either the piece's top edge or its middle, at its own x, has to lie in the pole's area;
    // failing both, it keeps following the finger in its hanging picture.
    if (!poleArea->overlapPoint({p.x, b.max.y}) && !poleArea->overlapPoint({p.x, b.center().y})) return;
    SetOnPole = true;
    float hook = pole->childCount() > 0 ? pole->child(0)->position().y : pole->position().y;
    // Twice the extents is the full height, so the piece's position goes one height below the
    // hook: a hook at 500 and a piece 120 high give 380. x stays as the drag left it, which lets
    // the piece slide along the pole.
    lastPos = {p.x, hook - 2 * b.extents().y, p.z};
    piece->transform().setPosition(lastPos);
}

void Closet::onUpdate() {
    Clothes* piece = carriedPiece();
    if (!piece || !Input::pointerReleased() || !contains(Zephlo::Utilities::MousePosition())) return;
    // Cannot be null: carriedPiece found the piece on a DraggableItem's own object.
    auto* item = piece->getComponent<DraggableItem>();
    piece->SetDefaultState();
    // A piece brought in from outside that did not catch the pole is not settled here. One that
    // started in the closet is, whether or not it touches the pole.
    if (!contains({item->startPos.x, item->startPos.y}) && !SetOnPole) return;
    if (underIsDoorOrPerson()) {
        SetOnPole = false;
        return;
    }
    // The reset comes first so that the position on the pole, set after it, is the one that
    // stands.
    item->ResetItem(false);
    if (SetOnPole) {
        piece->transform().setPosition(lastPos);
        piece->SetHangState();
    }
    item->DeselectItem();
}

// ---------------------------------------------------------------- doors

void Doors::onCreate() {
    doorsCollider = getComponent<BoxCollider2D>();
    doorsColliderPolygon = getComponent<PolygonCollider2D>();
    // An empty name makes followPicture build the polygon now, even if a name was filled in
    // beforehand through the registered field.
    lastFrame.clear();
    followPicture();
    // Every picture of the swing is traced now, while the room loads, not in
    // the frame the door first shows it.
    if (auto* anim = getComponent<Animator>(); anim && doorsColliderPolygon)
        for (const AnimState& state : anim->states)
            for (const AnimTrack& track : state.tracks)
                for (const auto& key : track.pictures) Pictures::outline(key.value);
}

bool Doors::tapped() const {
    // The door the finger is on is the one drawn in front there (the first
    // collider found at a point is only the one made first).
    return Input::pointerPressed() && !alive(DraggableItem::current) && MouseOver::instance &&
           MouseOver::instance->current == &gameObject();
}

void Doors::followPicture() {
    auto* look = getComponent<SpriteRenderer>();
    if (!doorsColliderPolygon || !look || look->sprite == lastFrame) return;
    std::vector<Vec2> outline = Pictures::outline(look->sprite);
    // Noted before the outline is checked, so a picture without a usable one is not tried again
    // each frame. Fewer than three points enclose no area, and the polygon then keeps its previous
    // shape.
    lastFrame = look->sprite;
    if (outline.size() < 3) return;
    doorsColliderPolygon->points = std::move(outline);
    doorsColliderPolygon->refresh();
}

void Doors::onUpdate() {
    if (tapped()) ChangerDoorState();
    followPicture();
}

void Doors::ChangerDoorState() {
    bool opening = !opened;
    // Starts the swing from its beginning, even when the opposite one is still under way.
    if (auto* anim = getComponent<Animator>()) anim->Play(opening ? Open : Close, 0.0f);
    opened = opening;
    for (Transform* t : toEnable) {
        if (!alive(t)) continue;
        // An entry with drop regions stays active and just has them switched; other entries are
        // shown or hidden whole.
        if (auto* region = t->gameObject().getComponent<DropRegions>())
            region->IsEnabled = opening;
        else
            t->gameObject().setActive(opening);
    }
    SoundManager::PlaySound(opening ? OpenSound : CloseSound);
}

// The opened flag changes at the tap, not at the end of the swing, so jumping to the end brings
// the picture level with the flag.
void Doors::onDisable() {
    // Never left half open: the state in play jumps to its end.
    if (auto* anim = getComponent<Animator>(); anim && !anim->currentState().empty())
        anim->Play(anim->currentState(), 1.0f);
}

// Replaces Doors::onUpdate without calling it, so the polygon keeps the outline it was given in
// onCreate. After a tap exactly one of the two colliders is on, provided the door has both.
void ClothDoor::onUpdate() {
    if (!tapped()) return;
    ChangerDoorState();
    if (doorsCollider) doorsCollider->setEnabled(opened);
    if (doorsColliderPolygon) doorsColliderPolygon->setEnabled(!opened);
}

PH_COMPONENT(Closet) {
    t.field("lastPos", &Closet::lastPos);
    t.field("SetOnPole", &Closet::SetOnPole);
}

PH_COMPONENT(Doors) {
    t.field("Open", &Doors::Open);
    t.field("Close", &Doors::Close);
    t.field("opened", &Doors::opened);
    t.field("toEnable", &Doors::toEnable);
    t.field("lastFrame", &Doors::lastFrame);
    t.field("OpenSound", &Doors::OpenSound);
    t.field("CloseSound", &Doors::CloseSound);
    t.method("ChangerDoorState", &Doors::ChangerDoorState);
}

PH_COMPONENT(ClothDoor) { t.base("Doors"); }
