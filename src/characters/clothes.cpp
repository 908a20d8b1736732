/*
 * Dresses people by switching and renaming pictures they already carry. During set-up a piece
 * claims its three posture pictures for each possible wearer, moves them under the posture anchors
 * and joins AllClothes. On release over a person, Wear finds the set in use by its names, sends
 * the piece it belongs to back into the room through DropCloth, and gives those names to its own
 * pictures. A piece must therefore be set up before GetClothObject can recognise it as the one
 * worn.
 */
#include "characters/clothes.h"

#include <algorithm>

#include "characters/character.h"
#include "characters/character_holder.h"
#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"

using namespace ph;

namespace {

// The order is shared with anchorOf and with the stored picture lists. Standing must stay first:
// Wear checks the first picture's parent against the Standing anchor.
const char* const kPostures[3] = {"Standing", "Sitting", "Sleeping"};

// The posture must be 0 to 2, as it is not checked. An anchor that is unset or destroyed gives
// null.
Transform* anchorOf(Character& c, int posture) {
    Transform* anchors[3] = {c.Standing, c.Sitting, c.Sleeping};
    return alive(anchors[posture]) ? anchors[posture] : nullptr;
}

Character* characterUnderPointer() {
    GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
    return alive(under) ? under->getComponent<Character>() : nullptr;
}

}  // namespace

void showAndFit(GameObject& thing, const std::string& picture) {
    auto* look = thing.getComponent<SpriteRenderer>();
    // Returns at once when the picture is already shown, which keeps the call SetDragState makes
    // in each frame of a drag cheap.
    if (!look || look->sprite == picture) return;
    look->sprite = picture;
    const Sprite* p = look->picture();
    auto* box = thing.getComponent<BoxCollider2D>();
    if (!p || !box) return;
    constexpr float kInset = 8;  // the soft outline's outer edge is not the thing
    Vec2 lo = p->localMin(), hi = p->localMax();
    // The inset comes off the whole width and height, half of it at either side. A picture from
    // (0, 0) to (100, 60) gets a box of 92 by 52 centred on (50, 30); a very small one is kept at
    // 1 or more, so the size cannot turn negative.
    box->size = {std::max(1.0f, hi.x - lo.x - kInset), std::max(1.0f, hi.y - lo.y - kInset)};
    box->offset = (lo + hi) * 0.5f;
    box->refresh();
}

const char* clothTypeName(TypesOfCloth type) { return type == TypesOfCloth::pants ? "pants" : "shirt"; }

// Set-up and Wear write these names and Wear searches by them, so they have to be built here in
// one place.
std::string Clothes::currentName(const char* posture, TypesOfCloth type) {
    return std::string(posture) + "_current_" + clothTypeName(type);
}

// ---------------------------------------------------------------- set-up

// At the first frame rather than on enabling: the family is made after the
// rooms, and a piece can only claim its pictures once its wearers exist.
void Clothes::onStart() { setUpPiece(); }

// Runs once per piece, either at its first frame or earlier from Wear. The default picture is
// taken here, before this class changes it.
void Clothes::setUpPiece() {
    if (setUp) return;
    setUp = true;
    if (auto* r = getComponent<SpriteRenderer>()) defaultState = r->sprite;
    // A list left from an earlier visit of the scene starts afresh (pieces
    // also leave it when destroyed, so no entry ever outlives its piece).
    if (!AllClothes.empty() && !alive(AllClothes.front())) {
        AllClothes.clear();
        Log::line("Clear All Clothes");
    }
    AllClothes.push_back(this);
    bool worn = false;
    for (Character* c : Character::Characters) {
        if (!alive(c)) continue;
        Transform* sets = c->transform().find("Clothes");
        if (!sets || sets->childCount() == 0) continue;
        for (Transform* set : sets->children()) {
            if (set->name() != ClothName || set->childCount() == 0) continue;
            // The scratch list is refilled for each wearer; the entry stored below gets its own
            // copy.
            clothesReferences.clear();
            bool active = false;
            for (int p = 0; p < 3; ++p) {
                Transform* image = set->find(kPostures[p]);
                Transform* anchor = anchorOf(*c, p);
                if (!image || !anchor) continue;
                // In the posture picture's own sort order, just nearer (a top
                // over the pants): things in front of the person stay in front.
                auto* own = image->gameObject().getComponent<SpriteRenderer>();
                auto* body = anchor->gameObject().getComponent<SpriteRenderer>();
                if (own && body) own->sortingOrder = body->sortingOrder;
                // Moving the pictures takes them out of the set. The first piece of a given name
                // claims them, and a second piece of that name finds none and gets no entry for
                // this person.
                image->setParent(anchor, false);
                image->setLocalPosition({0, 0, ClothType == TypesOfCloth::shirt ? kTopDepth : kPantsDepth});
                active = active || image->gameObject().activeSelf();
                clothesReferences.push_back(&image->gameObject());
            }
            // Three pictures or no entry: with one missing, Wear treats this person as unable to
            // wear the piece.
            if (clothesReferences.size() != 3) break;
            // One picture switched on is enough to mark the set as worn. The three are then
            // switched on and renamed together, so Wear can find the set in each posture.
            if (active) {
                for (int p = 0; p < 3; ++p) {
                    clothesReferences[p]->name = currentName(kPostures[p], ClothType);
                    clothesReferences[p]->setActive(true);
                }
                worn = true;
            }
            clothReferencesForCharacters.emplace_back(c, clothesReferences);
            break;
        }
    }
    // A piece worn from the start is on its wearer, not in the room.
    if (worn) gameObject().setActive(false);
}

void Clothes::onDestroy() { AllClothes.erase(std::remove(AllClothes.begin(), AllClothes.end(), this), AllClothes.end()); }

// ---------------------------------------------------------------- each frame

void Clothes::onUpdate() {
    auto* item = getComponent<DraggableItem>();
    if (!item || DraggableItem::current != item) return;
    SetDragState();
    if (!Input::pointerReleased()) return;
    GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
    if (!alive(under)) {
        // With nothing under the pointer, the piece's own position is tried instead against the
        // active people, and the first whose collider holds it is dressed.
        Vec3 p = transform().position();
        for (Character* c : Character::Characters)
            if (alive(c) && c->gameObject().activeInHierarchy() && c->collider && c->collider->overlapPoint({p.x, p.y})) {
                Wear(c);
                return;
            }
        SetFoldState();
    } else if (auto* c = under->getComponent<Character>()) {
        Wear(c);
    } else {
        SetFoldState();
    }
}

// ---------------------------------------------------------------- dressing

void Clothes::Wear(Character* character) {
    if (!alive(character)) character = characterUnderPointer();
    if (!alive(character)) return;
    // A piece may be put on before its first frame, and without set-up it would have no pictures
    // to show.
    setUpPiece();
    // The set being worn of this kind, by its names.
    GameObject* wornImages[3] = {};
    bool allWorn = true;
    for (int p = 0; p < 3; ++p) {
        Transform* anchor = anchorOf(*character, p);
        Transform* image = anchor ? anchor->find(currentName(kPostures[p], ClothType)) : nullptr;
        wornImages[p] = image ? &image->gameObject() : nullptr;
        allWorn = allWorn && image;
    }
    // The names tell that something is worn but not which piece, so the standing picture is traced
    // back to its owner. Without one there is nothing to hand back.
    Clothes* worn = GetClothObject(wornImages[0] ? &wornImages[0]->transform() : nullptr);
    const std::vector<GameObject*>* mine = getClothesReferences(character);
    // Checked before the worn piece is dropped: someone who cannot wear this one keeps what they
    // have on, and this piece comes down beside them.
    if (!mine || mine->size() != 3) {
        DropCloth(this, character);
        return;
    }
    if (worn) DropCloth(worn, character);
    Transform* standing = (*mine)[0]->transform().parent();
    if (!alive(standing) || standing != character->Standing) {
        DropCloth(this, character);
        return;
    }
    // The old set gets its plain names back before the new one takes over the current names.
    // Otherwise an anchor would hold two children of the same name, and the next Wear could find
    // the wrong one.
    if (allWorn)
        for (int p = 0; p < 3; ++p) {
            wornImages[p]->setActive(false);
            wornImages[p]->name = kPostures[p];
        }
    // Now worn: it leaves the room (and the finger).
    if (auto* item = getComponent<DraggableItem>(); item && DraggableItem::current == item) item->DeselectItem();
    gameObject().setActive(false);
    for (int p = 0; p < 3; ++p) {
        (*mine)[p]->setActive(true);
        (*mine)[p]->name = currentName(kPostures[p], ClothType);
    }
    showOnPicker(character);
}

void Clothes::showOnPicker(Character* character) {
    CharacterHolder* picker = CharacterHolder::instance;
    if (!alive(picker)) return;
    auto& list = picker->Characters;
    auto at = std::find(list.begin(), list.end(), &character->gameObject());
    if (at == list.end()) {
        // A setup slip in the scene; the person is dressed all the same.
        Log::line("Wear: " + character->name() + " has no button in the picker");
        return;
    }
    size_t i = static_cast<size_t>(at - list.begin());
    if (i >= picker->Buttons.size() || !alive(picker->Buttons[i])) return;
    Transform& button = picker->Buttons[i]->transform();
    // The button's face is one child per outfit: the children are switched off, then the one named
    // like this piece is switched on. If there is no such child, they stay off.
    for (Transform* child : button.children()) child->gameObject().setActive(false);
    if (Transform* shown = button.find(ClothName)) shown->gameObject().setActive(true);
}

void Clothes::DropCloth(Clothes* cloth, Character* character) {
    if (!alive(cloth)) return;
    if (!alive(character)) character = characterUnderPointer();
    // A worn piece has been switched off since it was put on, so it has to be active again before
    // it can be folded and dropped.
    cloth->gameObject().setActive(true);
    cloth->SetFoldState();
    auto* item = cloth->getComponent<DraggableItem>();
    if (!item) return;
    Vec3 from = alive(character) ? character->transform().position() : cloth->transform().position();
    // A person at x 200 gets the piece at x 350, at their own height. If no person is found, the
    // offset is counted from where the piece itself lies.
    item->DropItemFromPosition(from + Vec3{kDropBeside, 0, 0});
}

Clothes* Clothes::GetClothObject(Transform* clothPose) {
    // Climbs from the picture to its anchor and on to the person, so the anchors must be direct
    // children of the object that holds the Character.
    if (!alive(clothPose) || !clothPose->parent() || !clothPose->parent()->parent()) return nullptr;
    auto* c = clothPose->parent()->parent()->gameObject().getComponent<Character>();
    if (!c) return nullptr;
    for (Clothes* piece : AllClothes) {
        if (!alive(piece)) continue;
        const auto* refs = piece->getClothesReferences(c);
        if (refs && std::find(refs->begin(), refs->end(), &clothPose->gameObject()) != refs->end()) return piece;
    }
    return nullptr;
}

// The pointer leads into this piece's own list and stays valid until setUpPiece adds to it, which
// is why Wear runs the set-up before asking.
const std::vector<GameObject*>* Clothes::getClothesReferences(const Character* c) const {
    for (const auto& entry : clothReferencesForCharacters)
        if (entry.character == c) return &entry.clothesReferences;
    return nullptr;
}

// ---------------------------------------------------------------- looks

void Clothes::show(const std::string& picture) { showAndFit(gameObject(), picture); }

void Clothes::SetDefaultState() { show(defaultState); }
// Without a fold picture the piece keeps the look it has; the hang and drag states follow the same
// rule.
void Clothes::SetFoldState() {
    if (!Fold.empty()) show(Fold);
}
void Clothes::SetHangState() {
    if (!Hang.empty()) show(Hang);
}
void Clothes::SetDragState() {
    if (!Drag.empty()) show(Drag);
}

PH_COMPONENT(Clothes) {
    t.field("ClothName", &Clothes::ClothName);
    t.field("ClothType", &Clothes::ClothType);
    t.field("Fold", &Clothes::Fold);
    t.field("Hang", &Clothes::Hang);
    t.field("Drag", &Clothes::Drag);
    t.method("SetDefaultState", &Clothes::SetDefaultState);
    t.method("SetFoldState", &Clothes::SetFoldState);
    t.method("SetHangState", &Clothes::SetHangState);
    t.method("SetDragState", &Clothes::SetDragState);
}
