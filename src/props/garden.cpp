/*
 * Runs a bubble machine that blows the effect of its charge, a flower bed that regrows what is
 * picked, flowers that fade when left lying, and a pot that shows what is dropped on it. Machine
 * and pot act on a pointer release and ask the toys helpers what is held. Bed and flowers meet in
 * FlowersGenerator::instance: the bed's repeated check takes a picked flower off its list, and a
 * lying flower may fade only once it is off that list.
 */
#include "props/garden.h"

#include <algorithm>

#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/scene_helpers.h"
#include "core/tag_manager.h"
#include "engine/anim/tween.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "props/toys.h"

using namespace ph;

namespace {

const std::string* pictureOf(const GameObject* g) {
    auto* r = alive(g) ? g->getComponent<SpriteRenderer>() : nullptr;
    return r ? &r->sprite : nullptr;
}

// An empty picture name matches nothing, so two objects that both lack a picture are not taken for
// the same kind.
bool samePicture(const GameObject* a, const GameObject* b) {
    const std::string *pa = pictureOf(a), *pb = pictureOf(b);
    return pa && pb && !pa->empty() && *pa == *pb;
}

ParticleSystem* particlesOf(GameObject* g) { return alive(g) ? g->getComponent<ParticleSystem>() : nullptr; }

void setAlpha(GameObject* g, float a) {
    if (!alive(g)) return;
    for (auto* r : g->getComponentsInChildren<SpriteRenderer>(true)) r->color.a = a;
}

}  // namespace

// ---------------------------------------------------------------- BubbleMachine

void BubbleMachine::stopEveryEffect() {
    for (GameObject* e : ChargesParticles)
        if (auto* p = particlesOf(e)) p->Stop();
}

// Charges[i] goes with ChargesParticles[i], and the charge is recognised by its picture, so a copy
// serves as well as the listed object. The old effect stops first, and the new one starts only if
// the machine is on. A charge that matches none leaves the effect as it was.
void BubbleMachine::pickEffectFor(const GameObject& charge) {
    for (size_t i = 0; i < Charges.size() && i < ChargesParticles.size(); ++i) {
        if (!samePicture(Charges[i], &charge)) continue;
        stopEveryEffect();
        if (isOn)
            if (auto* p = particlesOf(ChargesParticles[i])) p->Play();
        currentParticle = ChargesParticles[i];
    }
}

void BubbleMachine::onStart() {
    stopEveryEffect();
    // A charge already in the machine gets its effect here, so the first tap has something to
    // play.
    if (alive(current)) pickEffectFor(*current);
    setAlpha(foam, 0);
}

void BubbleMachine::onUpdate() {
    if (!Input::pointerReleased()) return;
    GameObject* g = toys::held();
    GameObject* under = toys::underPointer();
    // The release is meant for the machine if the held item lies in `collider`, or if the pointer
    // is over the machine or its charge. With nothing held it is a tap and switches the machine;
    // otherwise the item goes into the tube.
    bool a = g && toys::contains(collider, g->transform().position().xy());
    bool b = under && (under == &gameObject() || under == current);
    if (!a && !b) return;
    if (!g) return TurnOnOff();
    // If the slot lies inside the held object, as when the machine itself is dragged, hanging that
    // object under the slot would close a loop of parents.
    if (!alive(TubeSlot) || toys::isWithin(&TubeSlot->transform(), g->transform())) return;
    auto* item = g->getComponent<DraggableItem>();
    g->transform().setPosition(TubeSlot->transform().position());
    if (item) item->setSortingOrder(toys::ownOrder(*TubeSlot));
    g->transform().setParent(&TubeSlot->transform());
    if (item) {
        item->target = g->transform().position();  // a glide still under way must not pull it out again
        item->DeselectItem();
    }
    // Comes after the item is hung in the slot, where an older charge is still the first child and
    // can be told from the new one.
    ChangeCharge(g);
}

void BubbleMachine::ChangeCharge(GameObject* charge) {
    if (!alive(charge)) return;
    current = charge;
    if (alive(TubeSlot)) {
        const auto& inSlot = TubeSlot->transform().children();
        // A first child that is the charge itself means the slot held nothing else, and nothing is
        // thrown out.
        if (!inSlot.empty() && inSlot.front() != &charge->transform()) {
            Transform* old = inSlot.front();
            old->setParent(nullptr);
            if (auto* oldItem = old->gameObject().getComponent<DraggableItem>()) {
                // It falls beside the machine: lying on its front, it would
                // take the next tap meant for the machine.
                Vec3 from = old->position();
                auto* box = getComponent<Collider2D>();
                auto* own = old->gameObject().getComponent<Collider2D>();
                if (box && box->isActiveAndEnabled())
                    from.x = box->bounds().max.x + (own ? own->bounds().size().x / 2 : 0) + 10;
                oldItem->DropItemFromPosition(from);
            }
        }
    }
    pickEffectFor(*charge);
}

void BubbleMachine::TurnOnOff() {
    if (isOn) {
        isOn = false;
        stopParticle(currentParticle);
        // The foam is set to the starting end before each fade, so the fade covers the full range
        // whatever the foam showed before.
        setAlpha(foam, 1);
        if (alive(foam)) Tween::fadeTo(*foam, 0, kFoamFade);
    } else {
        isOn = true;
        playParticle(currentParticle);
        setAlpha(foam, 0);
        if (alive(foam)) Tween::fadeTo(*foam, 1, kFoamFade);
    }
}

void BubbleMachine::playParticle(GameObject* g) {
    if (auto* p = particlesOf(g)) p->Play();
    SoundManager::PlaySound(sound);
}

void BubbleMachine::stopParticle(GameObject* g) {
    if (auto* p = particlesOf(g)) p->Stop();
    SoundManager::StopSound(sound);
}

// ---------------------------------------------------------------- FlowersGenerator

void FlowersGenerator::onStart() {
    instance = this;
    invokeRepeating("CheckForDestroy", kCheckEvery, kCheckEvery);
    const auto& children = transform().children();
    flowers.clear();
    // The last child is left out: of five children the first four are listed. Writing i + 1 < size
    // also keeps a bed without children from wrapping below zero.
    for (size_t i = 0; i + 1 < children.size(); ++i) flowers.push_back(&children[i]->gameObject());
    if (flowers.empty()) return;
    // The same flower may be drawn twice, so kHiddenDraws is the most that can be hidden and not
    // an exact number. Hidden flowers stay in the list.
    for (int i = 0; i < kHiddenDraws; ++i)
        flowers[static_cast<size_t>(Random::range(0, static_cast<int>(flowers.size())))]->setActive(false);
}

void FlowersGenerator::onDestroy() {
    // Cleared only if it is still this bed, so that the end of an older one does not unhook a
    // newer one.
    if (instance == this) instance = nullptr;
}

// A flower counts as picked once it has a new parent outside the bed. In the hand, without a
// parent or hung directly on a draggable item, it is not yet picked and nothing regrows.
bool FlowersGenerator::picked(const GameObject& flower) const {
    if (!alive(&flower) || toys::held() == &flower) return false;
    Transform* parent = flower.transform().parent();
    if (!parent || parent->gameObject().getComponent<DraggableItem>()) return false;
    // Anywhere inside the bed (its own copies included) is still in the bed.
    return !toys::isWithin(parent, transform());
}

void FlowersGenerator::CheckForDestroy() {
    // One pass over a copy: the copies appended on the way stand in the bed
    // and are never taken for picked ones.
    std::vector<GameObject*> before = flowers;
    for (GameObject* f : before) {
        if (!alive(f) || !picked(*f)) continue;
        // Off the list first: from here on FlowersDestroy may let the flower fade, and regrow()
        // appends its replacement.
        flowers.erase(std::remove(flowers.begin(), flowers.end(), f), flowers.end());
        regrow(*f);
    }
    flowers.erase(std::remove_if(flowers.begin(), flowers.end(), [](GameObject* f) { return !alive(f); }), flowers.end());
}

// Grows a random template at the picked flower's startPos, not where it lies now, and gives it the
// same sorting order. Without templates nothing grows, though the picked flower has already left
// the list.
void FlowersGenerator::regrow(GameObject& pickedFlower) {
    if (!alive(templates) || templates->children().empty()) return;
    const auto& kinds = templates->children();
    GameObject& original = kinds[static_cast<size_t>(Random::range(0, static_cast<int>(kinds.size())))]->gameObject();
    auto* was = pickedFlower.getComponent<DraggableItem>();
    GameObject* copy = SceneLoader::instantiate(original, &transform());
    copy->setActive(true);
    copy->transform().setPosition(was ? was->startPos : pickedFlower.transform().position());
    if (auto* r = copy->getComponent<SpriteRenderer>()) r->sortingOrder = was ? was->sortingOrder : toys::ownOrder(pickedFlower);
    copy->transform().setParent(&transform());
    flowers.push_back(copy);
    // Starts at nothing and grows to full size over kGrowTime.
    copy->transform().setLocalScale({0, 0, 0});
    Tween::scaleTo(*copy, {1, 1, 1}, kGrowTime);
    copy->transform().setLocalRotation(0);
    lastInstance = copy;
}

// ---------------------------------------------------------------- FlowersDestroy

void FlowersDestroy::onUpdate() {
    // Lying under a parent with DropRegions starts the timer, and leaving it cancels the timer, so
    // a flower picked up in time gets the whole kLyingTime again. `destroy` marks the timer as
    // started; without it each frame would start another.
    Transform* parent = transform().parent();
    if (parent && parent->gameObject().getComponent<DropRegions>()) {
        if (destroy) return;
        invokeRepeating("CheckForDestroy", kLyingTime, kLyingTime);
        destroy = true;
    } else if (destroy) {
        cancelInvoke("CheckForDestroy");
        destroy = false;
    }
}

// A flower the bed still lists is left alone, and the repeating timer asks again after another
// kLyingTime. Otherwise the timer ends here, while `destroy` stays set so that onUpdate() does not
// start it anew during the fade.
void FlowersDestroy::CheckForDestroy() {
    FlowersGenerator* bed = FlowersGenerator::instance;
    if (bed && std::find(bed->flowers.begin(), bed->flowers.end(), &gameObject()) != bed->flowers.end()) return;
    cancelInvoke("CheckForDestroy");
    auto* item = getComponent<DraggableItem>();
    // Taken out before the fade, so code that walks AllItems no longer meets a flower on its way
    // out.
    if (item) DraggableItem::AllItems.erase(std::remove(DraggableItem::AllItems.begin(), DraggableItem::AllItems.end(), item),
                                            DraggableItem::AllItems.end());
    Tween::fadeTo(gameObject(), 0, kFadeTime).onComplete(&gameObject(), "Destroy");
}

// ---------------------------------------------------------------- FlowerPot

int FlowerPot::slotFor(const GameObject& item) const {
    // Tag "flower1" means slot 0, "flower2" slot 1 and so on. With several such tags the highest
    // wins, and with none the item goes to slot 0.
    int slot = 0;
    for (size_t i = 0; i < flowersIn.size(); ++i)
        if (TagManager::GetTag(&item, "flower" + std::to_string(i + 1))) slot = static_cast<int>(i);
    return slot;
}

void FlowerPot::onUpdate() {
    GameObject* g = toys::held();
    // slotFor() answers 0 even when there are no slots, so an empty flowersIn has to be turned
    // away before the indexing below.
    if (!g || !toys::releasedOn(gameObject()) || flowersIn.empty()) return;
    // A pot let go over itself, or over a pot it carries, stays a pot.
    if (toys::isWithin(&transform(), g->transform())) return;
    GameObject* slot = flowersIn[static_cast<size_t>(slotFor(*g))];
    const std::string* picture = pictureOf(g);
    // The slot takes over only the picture, replacing the one it showed; the dropped item itself
    // is switched off and not hung in the pot.
    if (auto* r = alive(slot) ? slot->getComponent<SpriteRenderer>() : nullptr; r && picture) r->sprite = *picture;
    g->setActive(false);
    // An item that is switched off must not remain the one in hand.
    DraggableItem::current = nullptr;
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(BubbleMachine) {
    t.field("Charges", &BubbleMachine::Charges);
    t.field("ChargesParticles", &BubbleMachine::ChargesParticles);
    t.field("foam", &BubbleMachine::foam);
    t.field("current", &BubbleMachine::current);
    t.field("TubeSlot", &BubbleMachine::TubeSlot);
    t.field("sound", &BubbleMachine::sound);
    t.field("collider", &BubbleMachine::collider);
    t.readOnly("isOn", [](const BubbleMachine& m) { return json(m.running()); });
    // An effect that no longer lives is written as null.
    t.readOnly("currentParticle", [](const BubbleMachine& m) { return Codec<GameObject*>::write(alive(m.effect()) ? m.effect() : nullptr); });
    t.method("ChangeCharge", &BubbleMachine::ChangeCharge);
    t.method("TurnOnOff", &BubbleMachine::TurnOnOff);
    t.method("playParticle", &BubbleMachine::playParticle);
    t.method("stopParticle", &BubbleMachine::stopParticle);
    // Gives the first problem as text, or an empty string for none. Three Charges with two
    // ChargesParticles give "has 2 ChargesParticles for 3 Charges", since the lists are paired by
    // index; spare effects do no harm.
    t.setupRules([](const BubbleMachine& m) -> std::string {
        if (m.ChargesParticles.size() < m.Charges.size())
            return "has " + std::to_string(m.ChargesParticles.size()) + " ChargesParticles for " +
                   std::to_string(m.Charges.size()) + " Charges";
        if (!m.TubeSlot) return "has no TubeSlot";
        return "";
    });
}

PH_COMPONENT(FlowersGenerator) {
    t.field("flowers", &FlowersGenerator::flowers);
    t.field("templates", &FlowersGenerator::templates);
    t.readOnly("lastInstance", [](const FlowersGenerator& g) { return Codec<GameObject*>::write(alive(g.latest()) ? g.latest() : nullptr); });
    // onStart() sets its repeating check by this string, so both have to change together.
    t.method("CheckForDestroy", &FlowersGenerator::CheckForDestroy);
    t.setupRules([](const FlowersGenerator& g) -> std::string {
        if (!g.templates || g.templates->children().empty()) return "has no template flowers to regrow from (templates)";
        return "";
    });
}

PH_COMPONENT(FlowersDestroy) {
    t.readOnly("destroy", [](const FlowersDestroy& d) { return json(d.scheduled()); });
    t.method("CheckForDestroy", &FlowersDestroy::CheckForDestroy);
}

PH_COMPONENT(FlowerPot) { t.field("flowersIn", &FlowerPot::flowersIn); }
