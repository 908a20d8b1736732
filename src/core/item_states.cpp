/*
 * Switches the pictures of items as they are filled, used up or reset. ItemStates and
 * MultiItemStates remember the picture name and find their index by looking it up in the list,
 * while Food reads the name back from the renderer. StateChanger watches the held item each frame,
 * schedules Change() once a suitable item is in place, and cancels it when the item leaves.
 * Change() then moves the item's MultiItemStates to the new state and removes the old tag, which
 * keeps the same item from being filled again. NumberRange is a separate interval helper.
 */
#include "core/item_states.h"

#include <algorithm>

#include "core/draggable_item.h"
#include "core/scene_helpers.h"
#include "core/tag_manager.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/dump.h"

using namespace ph;

namespace {
// An index the picture list does not have would show garbage; it is ignored.
bool inRange(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// Returns the first match, so a picture listed twice always reports its earlier place. The -1 for
// an unknown picture is relied on by the callers: adding one to it leads to the first picture.
int indexOf(const std::vector<std::string>& list, const std::string& picture) {
    auto it = std::find(list.begin(), list.end(), picture);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
}  // namespace

// ---------------------------------------------------------------- ItemStates

void ItemStates::onCreate() {
    if (current.empty())
        if (auto* r = getComponent<SpriteRenderer>()) current = r->sprite;
    // If the starting picture is not in the list this is -1, and setDefaultState() then does
    // nothing, since setState() ignores it.
    defaultState = GetIndex();
}

void ItemStates::setState(int i) {
    if (!inRange(i, states.size())) return;
    current = states[i];
    if (auto* r = getComponent<SpriteRenderer>()) r->sprite = current;
}

int ItemStates::GetIndex() const { return indexOf(states, current); }
// With three pictures, index 2 gives 3 == 3 and is last. An unknown picture gives 0, which counts
// as last only for an empty list; otherwise setNextState() moves on to picture 0.
bool ItemStates::IsLast() const { return GetIndex() + 1 == static_cast<int>(states.size()); }

bool ItemStates::setNextState() {
    if (IsLast()) return false;
    setState(GetIndex() + 1);
    return true;
}

void ItemStates::setDefaultState() { setState(defaultState); }

// ---------------------------------------------------------------- MultiItemStates

void MultiItemStates::onCreate() {
    for (const State& s : states)
        if (s.StateName == defaultStateName) currentState = s;  // the last of equal names wins
    if (currentImage.empty())
        if (auto* r = getComponent<SpriteRenderer>()) currentImage = r->sprite;
    // The index is searched in currentState.images, so the state and the image both have to be
    // settled before this line.
    defaultImageIndex = GetIndex();
    defaultState = currentState;
}

void MultiItemStates::setImage(int i) {
    if (!inRange(i, currentState.images.size())) return;
    currentImage = currentState.images[i];
    if (auto* r = getComponent<SpriteRenderer>()) r->sprite = currentImage;
}

int MultiItemStates::GetIndex() const { return indexOf(currentState.images, currentImage); }
bool MultiItemStates::IsLast() const { return GetIndex() + 1 == static_cast<int>(currentState.images.size()); }

bool MultiItemStates::setNextImage() {
    if (IsLast()) return false;
    setImage(GetIndex() + 1);
    return true;
}

void MultiItemStates::setState(int i) {
    if (!inRange(i, states.size())) return;
    setState(states[i]);
}

void MultiItemStates::setState(const State& state) {
    // The state changes even if it has no pictures; setImage(0) is then ignored and the old
    // picture stays on screen.
    currentState = state;
    setImage(0);
}

void MultiItemStates::setState(const std::string& stateName) {
    // There is no early exit, so among equal names the last one stays, as in onCreate(). An
    // unknown name changes nothing.
    for (const State& s : states)
        if (s.StateName == stateName) setState(s);
}

void MultiItemStates::setDefaultState() {
    currentState = defaultState;
    // This first call matters when defaultImageIndex is -1: the second is then ignored and the
    // first picture remains.
    setImage(0);
    setImage(defaultImageIndex);
}

bool MultiItemStates::HaveState(const std::string& stateName) const {
    return std::any_of(states.begin(), states.end(), [&](const State& s) { return s.StateName == stateName; });
}

bool MultiItemStates::IsState(const std::string& stateName) const { return currentState.StateName == stateName; }

// ---------------------------------------------------------------- StateChanger

void StateChanger::onUpdate() {
    Transform* candidate = nullptr;
    // A static changer tests whichever item is held against its own collider. A movable one works
    // only while it is itself held, and searches for an item to fill.
    if (isStatic) {
        if (DraggableItem::current) candidate = &DraggableItem::current->transform();
    } else if (auto* own = getComponent<DraggableItem>(); own && DraggableItem::current == own) {
        candidate = IntersectDraggableItem();
    }

    bool over = candidate != nullptr;
    if (over && isStatic) {
        auto* area = getComponent<Collider2D>();
        auto* r = candidate->gameObject().getComponent<SpriteRenderer>();
        Vec2 centre = r && r->bounds().valid ? r->bounds().center() : candidate->position().xy();
        over = area && area->overlapPoint(centre);
    }

    if (!over) {
        // Leaving early drops the pending change, so an item that goes away after 0.3 seconds and
        // returns has to wait the full half second again.
        cancelInvoke("Change");
        changing = false;
        return;
    }
    auto* tags = candidate->gameObject().getComponent<TagManager>();
    auto* looks = candidate->gameObject().getComponent<MultiItemStates>();
    // The item needs the old tag and a look for the new state. The changing flag stops each
    // further frame from scheduling another Change().
    if (!tags || !looks || !looks->HaveState(newState) || !tags->GetTag(oldState) || changing) return;
    current = candidate;
    changing = true;
    invoke("Change", kChangeDelay);
}

void StateChanger::onDisable() {
    // A tap turned off stops the water: a change under way does not happen.
    cancelInvoke("Change");
    // Left set, the flag would keep onUpdate() from scheduling anything while an item is still
    // over the changer after it is turned on again.
    changing = false;
}

void StateChanger::Change() {
    // Cleared before the checks, so that an early return below cannot leave the changer blocked.
    changing = false;
    if (ifSameState) {
        auto* own = getComponent<MultiItemStates>();
        // With ifSameState the changer must itself show newState and have a picture left after the
        // current one, or nothing is poured.
        if (!own || !own->IsState(newState) || own->IsLast()) return;
    }
    // The item was remembered when the delay began and may have been destroyed since.
    if (!alive(current)) return;
    if (auto* looks = current->gameObject().getComponent<MultiItemStates>()) looks->setState(newState);
    if (auto* tags = current->gameObject().getComponent<TagManager>()) tags->RemoveTag(oldState);
    PlaySound();
    if (!isStatic) {
        // Tip as if pouring, then stand up again.
        Tween::rotateTo(gameObject(), fillRotation, 0.5f).ease(Ease::OutQuad);
        // Both turns are started together. The first takes 0.5 and this one waits 1, so the tilt
        // is held for the 0.5 between them.
        Tween::rotateTo(gameObject(), 0, 0.5f).delay(1).ease(Ease::InOutQuad);
    }
}

void StateChanger::PlaySound() { SoundManager::PlaySound(Sound); }

// Returns the last match in AllItems, not the nearest, skipping the changer itself and inactive
// items.
Transform* StateChanger::IntersectDraggableItem() {
    auto* area = getComponent<Collider2D>();
    if (!area) return nullptr;
    Bounds b = area->bounds();
    auto* self = getComponent<DraggableItem>();
    Transform* found = nullptr;
    // Queries are 2D, so the depth alignment of the test is implicit.
    for (DraggableItem* item : DraggableItem::AllItems) {
        if (item == self || !item->gameObject().activeInHierarchy()) continue;
        Transform* fill = item->transform().find("Fill Region");
        bool match = false;
        // A direct "Fill Region" child decides alone: any overlap with its box is enough, and if
        // it has no box the item is not matched. Other items need the centre of their collider
        // inside the area.
        if (fill && fill->parent() == &item->transform()) {
            auto* box = fill->gameObject().getComponent<BoxCollider2D>();
            match = box && box->bounds().intersects(b);
        } else if (auto* c = item->getComponent<Collider2D>()) {
            match = b.contains(c->bounds().center());
        }
        if (match) found = &item->transform();
    }
    return found;
}

void StateChanger::onTriggerEnter(Collider2D& other) { Log::line(other.gameObject().name); }

// ---------------------------------------------------------------- Food

Food* Food::getCurrentStateComponent() {
    auto all = gameObject().getComponents<Food>();
    // A lone Food is returned whatever its name. With several, the one named by this component's
    // current is chosen, or null if there is none.
    if (all.size() == 1) return all.front();
    if (all.empty() || current.empty()) return nullptr;
    for (Food* f : all)
        if (f->consumeName == current) return f;
    return nullptr;
}

Food* Food::getStateComponent(const std::string& stateName) {
    for (Food* f : gameObject().getComponents<Food>())
        if (f->consumeName == stateName) return f;
    return nullptr;
}

void Food::fillConsumeStateByName(const std::string& stateName) {
    // Checked first so that an unknown name leaves every component untouched. After it, current is
    // written to all of the object's Food components, which keeps them in agreement, but only
    // those with the matching name are refilled.
    if (!getStateComponent(stateName)) return;
    for (Food* f : gameObject().getComponents<Food>()) {
        f->current = stateName;
        if (f->consumeName == stateName) {
            f->consumed = false;
            f->setFilledState();
        }
    }
}

void Food::setFilledState() { setState(0); }

void Food::setState(int i) {
    if (!inRange(i, states.size())) return;
    if (auto* r = getComponent<SpriteRenderer>()) r->sprite = states[i];
}

// The index comes from the renderer that the object's Food components share, so a picture
// belonging to another content gives -1.
int Food::GetIndex() const {
    auto* r = getComponent<SpriteRenderer>();
    return r ? indexOf(states, r->sprite) : -1;
}

bool Food::IsLast() const { return GetIndex() + 1 == static_cast<int>(states.size()); }

void Food::setNextState() {
    // From a picture outside this list the step goes from -1 to 0, which is the full picture.
    if (!IsLast()) setState(GetIndex() + 1);
}

std::string Food::getCurrentSprite() const {
    int i = GetIndex();
    return inRange(i, states.size()) ? states[i] : std::string();
}

// ---------------------------------------------------------------- NumberRange

NumberRange::NumberRange(int _min, int _max, const std::string& name) : nrMin(_min), nrMax(_max), _name(name) {
    // Only equal bounds are refused, and only by this constructor. Reversed bounds are accepted,
    // though no number then passes verify().
    if (_min == _max) throw std::invalid_argument("Minimum and maximum cannot be equal!");
}

// For bounds 2 and 5, EQ_MIN_ONLY accepts 2 to 4, EQ_MAX_ONLY 3 to 5, EQ_NONE 3 and 4, and EQ 2 to
// 5. The throw at the end is reached only by a value cast from outside the enum.
bool NumberRange::verify(int nr, ComparisonMethod m) const {
    switch (m) {
        case ComparisonMethod::EQ_MIN_ONLY: return nrMin <= nr && nr < nrMax;
        case ComparisonMethod::EQ_MAX_ONLY: return nrMin < nr && nr <= nrMax;
        case ComparisonMethod::EQ_NONE: return nrMin < nr && nr < nrMax;
        case ComparisonMethod::EQ: return nrMin <= nr && nr <= nrMax;
    }
    throw std::invalid_argument("Bad comparison method!");
}

std::vector<int> NumberRange::getArray() const {
    std::vector<int> out;
    // Works for reversed bounds too: 5 and 2 give 2, 3, 4, 5, always rising and with both ends
    // included.
    for (int i = std::min(nrMin, nrMax); i <= std::max(nrMin, nrMax); ++i) out.push_back(i);
    return out;
}

std::string NumberRange::ToString() const { return "[" + std::to_string(nrMin) + "-" + std::to_string(nrMax) + "]"; }

// ---------------------------------------------------------------- descriptions

namespace ph {
json Codec<State>::write(const State& s) {
    return {{"StateName", s.StateName}, {"images", Codec<std::vector<std::string>>::write(s.images)}};
}

// A key that is absent leaves its field as it was. An unknown key stops the reading, but fields
// already read keep their new values.
void Codec<State>::read(const json& j, State& s, FieldSink& sink) {
    if (!j.is_object()) return sink.error("expected a state {\"StateName\": ..., \"images\": [...]}");
    for (auto& [key, value] : j.items()) {
        if (key == "StateName")
            Codec<std::string>::read(value, s.StateName, sink);
        else if (key == "images")
            Codec<std::vector<std::string>>::read(value, s.images, sink);
        else
            return sink.error("a state has no field \"" + key + "\"");
    }
}
}  // namespace ph

PH_COMPONENT(ItemStates) {
    t.field("states", &ItemStates::states);
    t.field("current", &ItemStates::current);
    t.method("setNextState", &ItemStates::setNextState);
    t.method("setDefaultState", &ItemStates::setDefaultState);
    t.method("setState", &ItemStates::setState);
}

PH_COMPONENT(MultiItemStates) {
    t.field("states", &MultiItemStates::states);
    t.field("defaultStateName", &MultiItemStates::defaultStateName);
    t.readOnly("currentState", [](const MultiItemStates& m) { return json(m.GetCurrentState().StateName); });
    t.readOnly("currentImage", [](const MultiItemStates& m) { return json(m.currentImageName()); });
    t.method("setNextImage", &MultiItemStates::setNextImage);
    t.method("setDefaultState", &MultiItemStates::setDefaultState);
    t.method("setImage", &MultiItemStates::setImage);
    // setState has three overloads, so the cast is needed to pick the one taking a name.
    t.method("setStateByName", static_cast<void (MultiItemStates::*)(const std::string&)>(&MultiItemStates::setState));
}

PH_COMPONENT(StateChanger) {
    t.field("oldState", &StateChanger::oldState);
    t.field("newState", &StateChanger::newState);
    t.field("Sound", &StateChanger::Sound);
    t.field("isStatic", &StateChanger::isStatic);
    t.field("ifSameState", &StateChanger::ifSameState);
    t.field("fillRotation", &StateChanger::fillRotation);
    t.readOnly("changing", [](const StateChanger& c) { return json(c.isChanging()); });
    t.method("Change", &StateChanger::Change);
    t.method("PlaySound", &StateChanger::PlaySound);
}

PH_COMPONENT(Food) {
    t.field("consumeName", &Food::consumeName);
    t.field("current", &Food::current);
    t.field("states", &Food::states);
    t.field("consumed", &Food::consumed);
    t.method("setFilledState", &Food::setFilledState);
    t.method("setNextState", &Food::setNextState);
}

namespace {
// The look an item with named states shows, in the dump beside its picture.
[[maybe_unused]] const bool kDumpState = [] {
    // Runs during static initialisation, so the hook is registered without any call from
    // elsewhere; the constant exists only to trigger it.
    ph::DumpHooks::extras.push_back([](ph::GameObject& g, nlohmann::json& o) {
        if (auto* m = g.getComponent<MultiItemStates>()) o["state"] = m->GetCurrentState().StateName;
    });
    return true;
}();
}  // namespace
