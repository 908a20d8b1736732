#include "props/toys.h"

#include <algorithm>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/tag_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"

using namespace ph;

// ---------------------------------------------------------------- shared questions

namespace toys {

GameObject* held() { return alive(DraggableItem::current) ? &DraggableItem::current->gameObject() : nullptr; }

GameObject* underPointer() { return MouseOver::instance ? MouseOver::instance->current : nullptr; }

bool releasedOn(const GameObject& g) { return Input::pointerReleased() && underPointer() == &g; }

Vec2 pictureCentre(const GameObject& g) {
    if (auto* r = g.getComponent<SpriteRenderer>()) {
        Bounds b = r->bounds();
        if (b.valid) return b.center();
    }
    return g.transform().position().xy();
}

bool contains(const Collider2D* c, Vec2 p) { return c && c->isActiveAndEnabled() && c->overlapPoint(p); }

int ownOrder(const GameObject& g) {
    auto* r = g.getComponent<SpriteRenderer>();
    return r ? r->sortingOrder : 0;
}

bool isWithin(const Transform* t, const Transform& ancestor) {
    for (; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

}  // namespace toys

using toys::held;
using toys::underPointer;

namespace {

DraggableItem* itemOf(GameObject* g) { return alive(g) ? g->getComponent<DraggableItem>() : nullptr; }
DraggableItem* itemOf(Transform* t) { return alive(t) ? t->gameObject().getComponent<DraggableItem>() : nullptr; }

void showPicture(Component& c, const std::string& picture) {
    auto* r = c.getComponent<SpriteRenderer>();
    if (r && !picture.empty() && r->sprite != picture) r->sprite = picture;
}

}  // namespace

// ---------------------------------------------------------------- Blocks

DraggableItem* Blocks::item() const { return getComponent<DraggableItem>(); }

bool Blocks::inToyBox() const { return toyBox && transform().parent() == toyBox; }

void Blocks::onStart() {
    MagnetCollider = getComponent<Collider2D>();
    const auto& children = transform().children();
    dropRegion = children.empty() ? nullptr : children.front()->gameObject().getComponent<DropRegions>();
}

void Blocks::onUpdate() {
    DraggableItem* mine = item();
    // A press on a block takes that block with what stands on it, not the
    // block above it: a tower comes apart where the finger touches it.
    if (mine && !DraggableItem::current && !Character::current && Input::pointerPressed() &&
        underPointer() == &gameObject())
        mine->selectThis();

    if (mine && DraggableItem::current == mine && movingToToyBox()) {
        stopRoutine(kMoveToToyBox);
        Vec3 p = transform().position();
        transform().setPosition({p.x, p.y, mine->startPos.z});
    }

    GameObject* g = held();
    if (g && Input::pointerReleased() && !Tags.empty() && TagManager::GetTag(g, Tags[0]) && g != &gameObject() &&
        !(toyBox && g->transform().parent() == toyBox) && !toys::isWithin(&transform(), g->transform())) {
        GameObject* under = underPointer();
        Transform* p = alive(under) ? under->transform().parent() : nullptr;
        if (toyBox && p == toyBox) {
            if (auto* gi = itemOf(g)) {
                gi->DeselectItem();
                gi->FindDropRegion();
            }
        } else if (under == &gameObject() || toys::contains(MagnetCollider, toys::pictureCentre(*g)) ||
                   (MagnetCollider &&
                    toys::contains(g->getComponent<Collider2D>(), toys::pictureCentre(MagnetCollider->gameObject())))) {
            attract(g);
        }
    }

    if (dropRegion) dropRegion->IsEnabled = !inToyBox();
}

void Blocks::DoAction(Transform* other) {
    if (!alive(other)) return;
    // A block never stacks on itself or on a block of its own stack.
    bool own = toys::isWithin(&transform(), *other);
    if (!own && !Tags.empty() && TagManager::GetTag(other, Tags[0]) && !inToyBox()) return attract(&other->gameObject());
    if (auto* i = itemOf(other)) {
        if (own) return i->FindDropRegionDown();
        i->FindDropRegion();
    }
}

void Blocks::attract(GameObject* o) {
    DraggableItem* oi = itemOf(o);
    if (!oi || toys::isWithin(&transform(), o->transform())) return;
    if (inToyBox()) {
        oi->DeselectItem();
        return oi->FindDropRegion();
    }
    // Let go here, so its own release step does not drop it elsewhere.
    if (DraggableItem::current == oi) oi->DeselectItem();
    Transform& t = o->transform();
    t.setParent(&transform());
    Transform* rest = transform().find("Drop Region");
    float y = rest ? rest->position().y : transform().position().y;
    Vec3 p = t.position();
    oi->target = {p.x, y, p.z};
    oi->setSortingOrderFromLowest(toys::ownOrder(gameObject()) + 1);
    t.setPosition(oi->target);
}

Routine Blocks::moveToDestination(Vec3 target) {
    for (;;) {
        Vec3 p = transform().position();
        if (distance(p, target) <= 5) co_return;
        if (DraggableItem::current == item()) co_return;
        p = p + (target - p) * std::min(1.0f, 5 * Time::deltaTime);
        if (distance(p, target) <= 10) p = target;
        transform().setPosition(p);
        co_await nextFrame();
    }
}

// ---------------------------------------------------------------- ToyBox

bool ToyBox::opened() const {
    if (!alive(ToyBoxDoors)) return true;
    Component* door = ToyBoxDoors->gameObject().getComponentByType("Doors");
    const FieldInfo* f = door ? door->type().field("opened") : nullptr;
    if (!f || !f->get) return true;
    json v = f->get(*door);
    return !v.is_boolean() || v.get<bool>();
}

void ToyBox::onUpdate() {
    GameObject* g = held();
    if (!g || !toys::releasedOn(gameObject()) || !opened() || !TagManager::GetTag(g, "Cube")) return;
    // Every block of a carried stack goes in once, the carried one first.
    std::vector<GameObject*> stack{g};
    for (Blocks* b : g->getComponentsInChildren<Blocks>())
        if (&b->gameObject() != g) stack.push_back(&b->gameObject());
    for (GameObject* b : stack) MoveToToyBox(b);
}

void ToyBox::MoveToToyBox(GameObject* box) {
    DraggableItem* bi = itemOf(box);
    if (!bi || points.size() < kSpots) return;
    box->transform().setParent(&transform());
    if (auto* r = box->getComponent<SpriteRenderer>()) r->sortingOrder = toys::ownOrder(gameObject()) - 10;
    if (DraggableItem::current) DraggableItem::current->DeselectItem();
    bi->DeselectItem();
    Transform* spot = points[static_cast<size_t>(currentIndex)];
    Vec3 target = alive(spot) ? spot->position() : transform().position();
    bi->target = target;  // an unfinished glide onto a region must not pull it back out
    if (auto* block = box->getComponent<Blocks>()) {
        block->stopRoutine(Blocks::kMoveToToyBox);
        block->startRoutine(Blocks::kMoveToToyBox, block->moveToDestination(target));
    }
    currentIndex = currentIndex == kSpots - 1 ? 0 : currentIndex + 1;
}

// ---------------------------------------------------------------- Trash

void Trash::DoAction(Transform* current) {
    DraggableItem* ci = itemOf(current);
    if (!ci) return;
    if (alive(item)) {
        // Busy: the item falls where it was let go, as any released item does.
        return ci->FindDropRegionDown();
    }
    item = current;
    done = false;
    auto* box = getComponent<Collider2D>();
    Bounds b = box ? box->bounds() : Bounds{};
    Vec3 p = current->position();
    current->setPosition({p.x, b.valid ? b.max.y : transform().position().y, p.z});
    ci->target = current->position();
    ci->setSortingOrderFromLowest(toys::ownOrder(gameObject()) + 1);
    stopRoutine("moveToDestination");
    startRoutine("moveToDestination", moveToDestination());
    SoundManager::PlaySound(sound);
}

void Trash::onUpdate() {
    // Taken back out of the bin before it was swallowed: the bin is free again.
    if (alive(item) && DraggableItem::current == itemOf(item)) {
        stopRoutine("moveToDestination");
        item = nullptr;
        done = true;
    }
}

Routine Trash::moveToDestination() {
    while (!done) {
        if (!alive(item)) {
            item = nullptr;
            done = true;
            co_return;
        }
        Vec3 p = item->position(), bin = transform().position();
        p = p + (bin - p) * std::min(1.0f, kSwallowRate * Time::deltaTime);
        item->setPosition(p);
        if (distance(p, bin) < kDoneDistance) {
            done = true;
            Transform* gone = item;
            item = nullptr;
            if (auto* gi = itemOf(gone)) {
                if (TagManager::GetTag(gone, "Destroy"))
                    gi->Destroy();
                else
                    gi->ResetItem(true);
            }
            co_return;
        }
        co_await nextFrame();
    }
}

// ---------------------------------------------------------------- Book

void Book::setOpenedState() { showPicture(*this, OpenedState); }
void Book::setClosedState() { showPicture(*this, ClosedState); }

void Book::onUpdate() {
    if (DraggableItem::current && DraggableItem::current == getComponent<DraggableItem>()) setClosedState();
    Transform* parent = transform().parent();
    Transform* owner = parent ? parent->parent() : nullptr;
    if (owner && owner->gameObject().getComponent<Character>()) setOpenedState();
}

// ---------------------------------------------------------------- PlayItem

void PlayItem::onStart() {
    if (CurrentState.empty()) CurrentState = StopAnimation;
}

void PlayItem::onUpdate() {
    if (!toys::releasedOn(gameObject())) return;
    auto* animator = getComponent<Animator>();
    if (CurrentState == StopAnimation) {
        SoundManager::StopSound(StopSound);
        SoundManager::PlaySound(PlaySound);
        CurrentState = PlayAnimation;
    } else {
        SoundManager::StopSound(PlaySound);
        SoundManager::PlaySound(StopSound);
        CurrentState = StopAnimation;
    }
    if (animator && !CurrentState.empty()) animator->Play(CurrentState);
}

// ---------------------------------------------------------------- ClickPlay

void ClickPlay::onUpdate() {
    if (!DraggableItem::current && toys::releasedOn(gameObject())) Click();
}

void ClickPlay::Click() {
    if (alive(ToSetActive)) ToSetActive->gameObject().setActive(IsActive);
    if (alive(target) && !method.empty()) target->gameObject().sendMessage(method, {}, true);
    if (!animationName.empty())
        if (auto* animator = getComponent<Animator>()) animator->Play(animationName);
    if (alive(ClickSound)) SoundManager::PlaySound(ClickSound);
    if (DisableSelf) gameObject().setActive(false);
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(Blocks) {
    t.field("Tags", &Blocks::Tags);
    t.field("MagnetCollider", &Blocks::MagnetCollider);
    t.field("toyBox", &Blocks::toyBox);
    t.readOnly("moveToToyBox", [](const Blocks& b) { return json(b.movingToToyBox()); });
    t.method("DoAction", &Blocks::DoAction);
    t.method("attract", &Blocks::attract);
    t.setupRules([](const Blocks& b) -> std::string {
        if (b.Tags.empty()) return "needs the word of stacking items in Tags[0] (Tags is empty)";
        if (!b.getComponent<DraggableItem>()) return "needs a DraggableItem beside it";
        const auto& c = b.transform().children();
        if (c.empty() || !c.front()->gameObject().getComponent<DropRegions>())
            return "needs its own drop region on its first child";
        if (!b.transform().find("Drop Region")) return "needs a child named \"Drop Region\"";
        return "";
    });
}

PH_COMPONENT(ToyBox) {
    t.field("points", &ToyBox::points);
    t.field("ToyBoxDoors", &ToyBox::ToyBoxDoors);
    t.readOnly("currentIndex", [](const ToyBox& b) { return json(b.nextSpot()); });
    t.readOnly("opened", [](const ToyBox& b) { return json(b.opened()); });
    t.method("MoveToToyBox", &ToyBox::MoveToToyBox);
    t.setupRules([](const ToyBox& b) -> std::string {
        if (b.points.size() < ToyBox::kSpots)
            return "needs " + std::to_string(ToyBox::kSpots) + " points, has " + std::to_string(b.points.size());
        for (size_t i = 0; i < b.points.size(); ++i)
            if (!b.points[i]) return "points[" + std::to_string(i) + "] is none";
        return "";
    });
}

PH_COMPONENT(Trash) {
    t.field("sound", &Trash::sound);
    t.readOnly("item", [](const Trash& b) { return Codec<Transform*>::write(alive(b.swallowing()) ? b.swallowing() : nullptr); });
    t.method("DoAction", &Trash::DoAction);
    t.setupRules([](const Trash& b) -> std::string {
        return b.getComponent<Collider2D>() ? "" : "needs a 2D box collider beside it";
    });
}

PH_COMPONENT(Book) {
    t.field("OpenedState", &Book::OpenedState);
    t.field("ClosedState", &Book::ClosedState);
    t.method("setOpenedState", &Book::setOpenedState);
    t.method("setClosedState", &Book::setClosedState);
}

PH_COMPONENT(PlayItem) {
    t.field("PlayAnimation", &PlayItem::PlayAnimation);
    t.field("StopAnimation", &PlayItem::StopAnimation);
    t.field("CurrentState", &PlayItem::CurrentState);
    t.field("PlaySound", &PlayItem::PlaySound);
    t.field("StopSound", &PlayItem::StopSound);
}

PH_COMPONENT(ClickPlay) {
    t.field("target", &ClickPlay::target);
    t.field("method", &ClickPlay::method);
    t.field("animationName", &ClickPlay::animationName);
    t.field("ClickSound", &ClickPlay::ClickSound);
    t.field("ToSetActive", &ClickPlay::ToSetActive);
    t.field("IsActive", &ClickPlay::IsActive);
    t.field("DisableSelf", &ClickPlay::DisableSelf);
    t.method("Click", &ClickPlay::Click);
}
