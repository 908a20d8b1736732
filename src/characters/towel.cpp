/*
 * Changes a towel's picture as it is carried, hung or folded, and places it on a rail at the
 * release. While DraggableItem::current is the towel's own item, each frame shows the open picture
 * and lets the object under the pointer decide the sound. Rails enter a shared list when enabled,
 * and the release tests the pointer against it. The towel's update must run before its item's in
 * the release frame, because the item clears current there and the towel would then return early.
 */
#include "characters/towel.h"

#include <algorithm>

#include "characters/character.h"
#include "characters/clothes.h"
#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/utilities.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"

using namespace ph;

// Only the first enabling records the picture; a later one could find the towel hanging or folded
// and take that for the default.
void Towel::onEnable() {
    if (enabledOnce) return;
    enabledOnce = true;
    if (auto* r = getComponent<SpriteRenderer>()) defaultState = r->sprite;
}

void Towel::onUpdate() {
    auto* item = getComponent<DraggableItem>();
    if (!item || DraggableItem::current != item) {
        if (rubbing) SoundManager::StopSound(sound);
        rubbing = false;
        return;
    }
    SetDragState();
    GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
    if (alive(under)) {
        // Started once as the towel reaches a person, not again every frame.
        bool onPerson = under->getComponent<Character>() != nullptr;
        if (onPerson && !rubbing) SoundManager::PlaySound(sound);
        if (!onPerson && rubbing) SoundManager::StopSound(sound);
        rubbing = onPerson;
    }
    if (!Input::pointerReleased()) return;
    if (rubbing) SoundManager::StopSound(sound);
    rubbing = false;
    Vec2 finger = Zephlo::Utilities::MousePosition();
    bool canHang = false;
    // The loop runs on after a match, so where rails overlap the last one in the list places the
    // towel.
    for (TowelHangRegion* rail : TowelHangRegion::allRegions) {
        if (!alive(rail) || !rail->isActiveAndEnabled()) continue;
        auto* box = rail->getComponent<BoxCollider2D>();
        if (!box || !box->overlapPoint(finger)) continue;
        Log::line("in towel region " + rail->name());
        if (auto* r = getComponent<SpriteRenderer>()) r->sortingOrder = kHangingOrder;
        // Ends the carry here, so that the item's own update finds itself not held and looks for
        // no drop region.
        item->DeselectItem();
        DraggableItem::current = nullptr;
        SetHangState();
        auto* look = getComponent<SpriteRenderer>();
        Vec3 top = alive(rail->HangPosition) ? rail->HangPosition->transform().position() : rail->transform().position();
        // Measured after SetHangState, so it is the hanging picture's height. With the top at y
        // 300 and extents.y 40, the towel goes to y 220.
        float height = look ? 2 * look->bounds().extents().y : 0;
        transform().setPosition({top.x, top.y - height, transform().position().z});
        canHang = true;
    }
    Log::line(std::string("canHang= ") + (canHang ? "True" : "False"));
    // With no rail hit, current stays set and the item's own update still handles the drop.
    if (!canHang) SetFoldState();
}

void Towel::show(const std::string& picture) { showAndFit(gameObject(), picture); }
void Towel::SetDefaultState() { show(defaultState); }
void Towel::SetFoldState() {
    if (!Folded.empty()) show(Folded);
}
void Towel::SetHangState() {
    if (!Hang.empty()) show(Hang);
}
void Towel::SetDragState() {
    if (!Opened.empty()) show(Opened);
}

// The flag keeps a rail that is enabled again from being listed twice. A disabled rail stays
// listed, which is why the towel checks isActiveAndEnabled.
void TowelHangRegion::onEnable() {
    if (registered) return;
    registered = true;
    // A list left from an earlier visit starts afresh (rails also leave it
    // when destroyed, so no entry outlives its rail).
    if (!allRegions.empty() && !alive(allRegions.front())) {
        allRegions.clear();
        Log::line("Clear All TowelHangRegions");
    }
    allRegions.push_back(this);
}

void TowelHangRegion::onDestroy() {
    allRegions.erase(std::remove(allRegions.begin(), allRegions.end(), this), allRegions.end());
}

PH_COMPONENT(Towel) {
    t.field("Opened", &Towel::Opened);
    t.field("Folded", &Towel::Folded);
    t.field("Hang", &Towel::Hang);
    t.field("sound", &Towel::sound);
    t.method("SetDefaultState", &Towel::SetDefaultState);
    t.method("SetFoldState", &Towel::SetFoldState);
    t.method("SetHangState", &Towel::SetHangState);
    t.method("SetDragState", &Towel::SetDragState);
}

PH_COMPONENT(TowelHangRegion) { t.field("HangPosition", &TowelHangRegion::HangPosition); }
