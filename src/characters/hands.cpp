/*
 * Lets a hand hold draggable items and a mouth use them up. Each frame a hand first lines itself
 * up with the person's current picture and then looks for an item released over it; a caught item
 * becomes its child, and having children is what marks the hand as full. The mouth watches
 * DraggableItem::current and counts down while that item is over it, at zero calling Eat(), which
 * either takes one bite or ends in EatItem(). InMouth carries the item between these steps, and
 * tags decide what is edible and what becomes of it afterwards.
 */
#include "characters/hands.h"

#include <algorithm>

#include "characters/character.h"
#include "characters/clothes.h"
#include "core/draggable_item.h"
#include "core/item_states.h"
#include "core/tag_manager.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"
#include "engine/core/time.h"

using namespace ph;

// ---------------------------------------------------------------- hands

Character* Hands::owner() const {
    // Only the direct parent is tried, so the result is null for a hand placed any deeper in the
    // person.
    Transform* p = transform().parent();
    return p ? p->gameObject().getComponent<Character>() : nullptr;
}

// Holding comes before catching, so an item caught in this frame gets its sort order and place
// from hold() in the next one.
void Hands::onUpdate() {
    Character* character = owner();
    hold(character);
    catchReleased(character);
}

void Hands::hold(Character* character) {
    auto* col = getComponent<Collider2D>();
    SpriteRenderer* image = character ? character->postureImage() : nullptr;
    // The hand's own marker is hit before the body, so a release over the
    // hand reaches it and a press on it grabs the person.
    if (auto* marker = getComponent<SpriteRenderer>(); marker && image) marker->sortingOrder = image->sortingOrder;
    // An empty hand stops here: its collider is solid and it does not follow the posture's mark.
    if (transform().childCount() == 0) {
        if (col) col->setTrigger(false);
        return;
    }
    if (col) col->setTrigger(true);
    int order = image ? image->sortingOrder : 0;
    for (Transform* child : transform().children())
        if (auto* item = child->gameObject().getComponent<DraggableItem>()) item->setSortingOrder(order);
    if (!character || !alive(character->currentState)) return;
    // The mark is a child of the current posture with the same name as this hand. A posture
    // without one leaves the hand where it is.
    Transform* mark = character->currentState->find(name());
    if (!mark) return;
    // The world position has to be set before the depth, because it overwrites z as well. The held
    // items are children and move along.
    transform().setPosition(mark->position());
    Vec3 local = transform().localPosition();
    transform().setLocalPosition({local.x, local.y, kHeldDepth});
}

void Hands::catchReleased(Character* character) {
    DraggableItem* item = DraggableItem::current;
    if (!Input::pointerReleased() || !alive(item)) return;
    auto* itemCollider = item->getComponent<Collider2D>();
    auto* own = getComponent<Collider2D>();
    if (!itemCollider || !own) return;
    // The item's bounds have to contain the centre of the hand, not the other way round. An item
    // reaching from x 0 to 20 is caught by a hand centred at x 10, but not by one centred at 25
    // that merely touches it.
    if (!itemCollider->bounds().contains(own->bounds().center())) return;
    Log::line("Overlap");
    // Clothes are put on instead of being held, so they never become children of the hand here.
    if (auto* clothes = item->getComponent<Clothes>()) {
        clothes->Wear(character);
        return;
    }
    item->transform().setParent(&transform());
    item->SetInHandsPoint(transform());
    // A towel stays carried: it is only draped over the hand.
    if (item->name().find("Towel__") == std::string::npos) item->DeselectItem();
}

// Hands the item over without a release or an overlap test; clothes are again worn rather than
// held. The item is not deselected here.
void Hands::DoAction(Transform* current) {
    if (!alive(current)) return;
    if (auto* clothes = current->gameObject().getComponent<Clothes>()) {
        clothes->Wear(owner());
        return;
    }
    current->setParent(&transform());
    if (auto* item = current->gameObject().getComponent<DraggableItem>()) item->SetInHandsPoint(transform());
}

void Hands::DropItems() {
    // The search covers everything below the hand, not just direct children.
    for (DraggableItem* item : gameObject().getComponentsInChildren<DraggableItem>()) item->DropItem();
}

// ---------------------------------------------------------------- mouth

void Mouth::onCreate() {
    // A dead first entry is taken to mean that the list is left over from mouths that are gone, so
    // it is emptied before this one joins. The other entries are not tested.
    if (!AllMouths.empty() && !alive(AllMouths.front())) {
        AllMouths.clear();
        Log::line("Clear All Mouths");
    }
    AllMouths.push_back(this);
}

void Mouth::onDestroy() { AllMouths.erase(std::remove(AllMouths.begin(), AllMouths.end(), this), AllMouths.end()); }

void Mouth::onUpdate() {
    // The mouth sits where the posture's picture has it, as the hands do, so
    // a seated person is fed, washed and brushed at the face.
    Transform* root = transform().parent();
    auto* person = root ? root->gameObject().getComponent<Character>() : nullptr;
    if (person && alive(person->currentState))
        if (Transform* anchor = person->currentState->find(gameObject().name)) {
            Vec3 at = anchor->position();
            transform().setPosition({at.x, at.y, transform().position().z});
        }
    DraggableItem* held = DraggableItem::current;
    auto* col = getComponent<Collider2D>();
    auto* picture = alive(held) ? held->getComponent<SpriteRenderer>() : nullptr;
    // The centre of the item's picture has to stay over the mouth. Leaving it restarts the count,
    // so a bite needs an unbroken half second, about 30 frames at 60 a second.
    if (!col || !picture || !col->overlapPoint(picture->bounds().center())) {
        currentEatTime = maxEatTime;
        return;
    }
    // Not cleared when the item moves away, so inMouth() may still name the previous item.
    // timeLeft() below the full time shows that one is being held there now.
    InMouth = &held->transform();
    currentEatTime -= Time::deltaTime;
    if (currentEatTime <= 0) {
        // Restarted before eating, so the next bite takes another full wait.
        currentEatTime = maxEatTime;
        Eat();
    }
}

void Mouth::Eat() {
    if (!alive(InMouth)) return;
    GameObject& food = InMouth->gameObject();
    auto* tags = food.getComponent<TagManager>();
    // Food without tags cannot be eaten, and "Empty" keeps finished food from being eaten again.
    if (!tags || (!tags->GetTag("CanEat") && !tags->GetTag("CanDrink")) || tags->GetTag("Empty")) return;
    // MultiItemStates takes precedence; ItemStates is consulted only when the food has none.
    if (auto* looks = food.getComponent<MultiItemStates>()) {
        PlaySound();
        // A drink shows its next picture and is finished by the same sip.
        if (looks->setNextImage() && !tags->GetTag("CanDrink")) return;
        EatItem();
        return;
    }
    PlaySound();
    auto* states = food.getComponent<ItemStates>();
    // A true result leaves the food for another bite. False, or no ItemStates at all, finishes it
    // with this one.
    if (states && states->setNextState()) return;
    EatItem();
}

void Mouth::EatItem() {
    if (!alive(InMouth)) return;
    GameObject& food = InMouth->gameObject();
    auto* tags = food.getComponent<TagManager>();
    auto* item = food.getComponent<DraggableItem>();
    // Tagged before anything else, so an item that is neither destroyed nor reset is refused by
    // the next Eat().
    if (tags) tags->AddTag("Empty");
    if (tags && tags->GetTag("Destroy") && item) item->Destroy();
    // A reset item also has to leave the hand: clearing DraggableItem::current ends the drag, and
    // the mouth then has nothing to count down for.
    if (tags && tags->GetTag("Reset") && item) {
        item->ResetItem(true);
        InMouth = nullptr;
        if (DraggableItem* held = DraggableItem::current) {
            if (auto* c = held->getComponent<Collider2D>()) c->setTrigger(false);
            DraggableItem::current = nullptr;
        }
    }
}

void Mouth::PlaySound() {
    AudioSource* s = TagManager::GetTag(InMouth, "CanEat") ? eatSound : drinkSound;
    // A sound still playing is left to finish, so quick bites do not restart it.
    if (alive(s) && !s->isPlaying()) s->Play();
}

// Nothing is eaten here; the item is only sent to look for a drop region.
void Mouth::DoAction(Transform* other) {
    if (!alive(other)) return;
    Log::line(other->name() + " in Mouth");
    if (auto* item = other->gameObject().getComponent<DraggableItem>()) item->FindDropRegion();
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(Hands) {
    t.method("DoAction", &Hands::DoAction);
    t.method("DropItems", &Hands::DropItems);
}

PH_COMPONENT(Mouth) {
    t.field("eatSound", &Mouth::eatSound);
    t.field("drinkSound", &Mouth::drinkSound);
    t.readOnly("InMouth", [](const Mouth& m) { return Codec<Transform*>::write(alive(m.inMouth()) ? m.inMouth() : nullptr); });
    t.readOnly("currentEatTime", [](const Mouth& m) { return json(m.timeLeft()); });
    t.method("Eat", &Mouth::Eat);
    t.method("EatItem", &Mouth::EatItem);
    t.method("PlaySound", &Mouth::PlaySound);
    t.method("DoAction", &Mouth::DoAction);
}
