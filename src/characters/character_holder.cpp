/*
 * Pairs people with panel buttons by index and moves a person between the panel and the room.
 * PickerControls turns a press into ShowCharacter and a release close by into FallIn; both go
 * through takeOut, which puts the person back under the parent noted in onStart. On a release over
 * the panel, the holder's onUpdate puts the held person away, then sets each button from whether
 * its person is in view. Character::current, the person being held, is the state both components
 * read on release, so the order in which it is cleared matters.
 */
#include "characters/character_holder.h"

#include <algorithm>

#include "characters/character.h"
#include "core/mouse_over.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

using namespace ph;

// ---------------------------------------------------------------- picker

void CharacterHolder::onCreate() { instance = this; }

// Behind each button a greyed copy of its face, shown while the button is
// not: the panel always shows the whole family, lit for whoever can be taken
// out. The copy takes no press; what lies behind it does.
void CharacterHolder::onStart() {
    homes.clear();
    // A destroyed person still gets an entry, a null one, so that homes[i] keeps matching
    // Characters[i].
    for (GameObject* person : Characters) homes.push_back(alive(person) ? person->transform().parent() : nullptr);
    for (GameObject* button : Buttons) {
        if (!alive(button) || button->transform().find(kShadeSuffix)) continue;
        Transform* parent = button->transform().parent();
        bool was = button->activeSelf();
        // The copy is taken while the button is switched on; the button's own state is put back
        // right after.
        button->setActive(true);
        GameObject* shade = SceneLoader::instantiate(*button, parent);
        button->setActive(was);
        shade->name = button->name + kShadeSuffix;
        for (Graphic* g : shade->getComponentsInChildren<Graphic>(true)) {
            g->raycastTarget = false;
            g->color = kShadeColor;
        }
        // The copy takes over the button's place among the siblings and the button moves one
        // later: with the button at 3, the copy gets 3 and the button 4, which keeps the copy
        // behind it.
        if (parent) shade->transform().setSiblingIndex(button->transform().siblingIndex());
    }
}

void CharacterHolder::onDestroy() {
    // A newer holder may already have taken the slot; its pointer must survive this one's end.
    if (instance == this) instance = nullptr;
}

// The shorter list decides, so an index below this is valid in both: six people and five buttons
// give 5.
int CharacterHolder::count() const { return static_cast<int>(std::min(Characters.size(), Buttons.size())); }

// Null stands for an index out of range as well as for a destroyed person, so callers need one
// test and may pass an unchecked index.
GameObject* CharacterHolder::personAt(int i) const {
    if (i < 0 || i >= static_cast<int>(Characters.size())) return nullptr;
    GameObject* g = Characters[static_cast<size_t>(i)];
    return alive(g) ? g : nullptr;
}

Character* CharacterHolder::characterAt(int i) const {
    GameObject* g = personAt(i);
    return g ? g->getComponent<Character>() : nullptr;
}

// Buttons that are switched off are passed over, so a person already in view cannot be summoned
// through theirs. The grey copies are siblings of the buttons, not children, and give -1.
int CharacterHolder::buttonAt(const GameObject* ui) const {
    if (!alive(ui)) return -1;
    for (int i = 0; i < count(); ++i) {
        GameObject* b = Buttons[static_cast<size_t>(i)];
        if (alive(b) && b->activeInHierarchy() && ui->transform().isChildOf(&b->transform())) return i;
    }
    return -1;
}

void CharacterHolder::onUpdate() {
    GameObject* ui = MouseOver::instance ? MouseOver::instance->currentUI : nullptr;
    // Let go anywhere over the panel (its buttons included), a person goes back in.
    if (Input::pointerReleased() && alive(ui) && ui->transform().isChildOf(&transform()) && alive(Character::current)) {
        GameObject* held = &Character::current->gameObject();
        auto it = std::find(Characters.begin(), Characters.end(), held);
        if (it != Characters.end()) {
            size_t i = static_cast<size_t>(it - Characters.begin());
            if (i < Buttons.size() && alive(Buttons[i])) Buttons[i]->setActive(true);
            // Must come before the loop below: it then finds this person inactive and shows the
            // button in the same frame.
            held->setActive(false);
        }
    }
    // A button shows for everyone not seen: put away, on another floor, out
    // of the view or behind this panel.
    for (int i = 0; i < count(); ++i) {
        GameObject* button = Buttons[static_cast<size_t>(i)];
        if (alive(button)) button->setActive(!seen(characterAt(i)));
    }
}

// Whether at least half of the person's posture picture is on screen and not
// under the panel. The root's own renderer is only a marker at the feet.
bool CharacterHolder::seen(Character* c) const {
    // Asks the whole hierarchy, so a person whose own object is on but whose parent is switched
    // off counts as unseen.
    if (!c || !c->gameObject().activeInHierarchy()) return false;
    SpriteRenderer* image = c->postureImage();
    if (!image || !image->isVisible()) return false;
    Camera* cam = Camera::main();
    // With no camera there is nothing to measure against; the person counts as seen and the button
    // stays hidden.
    if (!cam) return true;
    Bounds b = image->bounds();
    Vec2 lo = cam->worldToScreenPoint({b.min.x, b.min.y, 0}), hi = cam->worldToScreenPoint({b.max.x, b.max.y, 0});
    Bounds person;
    person.encapsulate(lo);
    person.encapsulate(hi);
    auto area = [](const Bounds& r) { return r.valid ? std::max(0.0f, r.size().x) * std::max(0.0f, r.size().y) : 0.0f; };
    // Rectangles that are apart, or merely touch at an edge, give back an untouched Bounds, which
    // is not valid and for which area() returns 0.
    auto overlap = [](const Bounds& a, const Bounds& r) {
        Bounds o;
        if (!a.valid || !r.valid) return o;
        Vec2 mn{std::max(a.min.x, r.min.x), std::max(a.min.y, r.min.y)}, mx{std::min(a.max.x, r.max.x), std::min(a.max.y, r.max.y)};
        if (mn.x < mx.x && mn.y < mx.y) {
            o.encapsulate(mn);
            o.encapsulate(mx);
        }
        return o;
    };
    float whole = area(person);
    if (whole <= 0) return true;
    const World& w = world();
    Bounds screen;
    screen.encapsulate({0, 0});
    screen.encapsulate({static_cast<float>(w.screenWidth), static_cast<float>(w.screenHeight)});
    Bounds shown = overlap(person, screen);
    auto* rt = getComponent<RectTransform>();
    // The panel is cut against the part on screen, not the whole person, so a part that is off
    // screen is not subtracted twice. Say a person covers 100 by 200 pixels, 20000 in all, with
    // 16000 on screen: a panel hiding 7000 of those leaves 9000, less than half, and the button
    // shows; one hiding 6000 leaves exactly 10000, which still counts as seen.
    float free = area(shown) - (rt ? area(overlap(shown, rt->screenRect())) : 0.0f);
    return free >= 0.5f * whole;
}

// Out of the panel a person belongs to no seat or furniture any more, only
// to the family again.
void CharacterHolder::takeOut(int i) {
    GameObject* g = personAt(i);
    if (!g) return;
    // An index past the end of homes, or a home destroyed since, leaves the person without a
    // parent.
    Transform* home = static_cast<size_t>(i) < homes.size() ? homes[static_cast<size_t>(i)] : nullptr;
    g->setActive(true);
    g->transform().setParent(alive(home) ? home : nullptr);
    g->transform().setRotation(0);
}

void CharacterHolder::ShowCharacter(int i) {
    GameObject* g = personAt(i);
    if (!g) return;
    // Whoever was held before is forgotten first. The person must also be active and back under
    // their home before DragFromMenu starts the new hold.
    Character::current = nullptr;
    takeOut(i);
    if (Character* c = characterAt(i)) c->DragFromMenu();
}

// Dad, first in the list, comes into the room beside the panel when he is
// nowhere on screen.
void CharacterHolder::ShowDad() {
    Character::current = nullptr;
    // The first button's state, last set in onUpdate, tells whether he is out of view. If it is
    // off nothing drops in, though the current hold has been cleared all the same.
    if (Characters.empty() || Buttons.empty() || !alive(Buttons[0]) || !Buttons[0]->activeSelf()) return;
    FallIn(0);
}

void CharacterHolder::FallIn(int i) {
    GameObject* g = personAt(i);
    if (!g) return;
    takeOut(i);
    Character* c = characterAt(i);
    if (!c) return;
    // Ends the hold. A tap is released over the panel, where onUpdate would otherwise take this
    // person for one being handed back and put them away again.
    if (Character::current == c) Character::current = nullptr;
    Vec3 at = entryPoint(i);
    // Tapped in one after another, each lands beside the one before, away
    // from the panel, instead of on the same spot.
    Character* last = alive(lastFallen) ? lastFallen : nullptr;
    if (last && last != c && last->gameObject().activeInHierarchy() && alive(last->collider) && alive(c->collider)) {
        Bounds there = last->collider->bounds();
        float half = c->collider->bounds().size().x / 2;
        // Steps aside only when the two would overlap in x. Say the last person spans 400 to 500
        // and the new one is 80 wide, entering at 480: they would span 440 to 520, so with the
        // panel on the right x becomes 400 - 40 - 10 = 350, and with it on the left 500 + 40 + 10
        // = 550. People who came in earlier than the last are not compared.
        if (at.x + half > there.min.x && at.x - half < there.max.x)
            at.x = panelOnRight() ? there.min.x - half - kEntryGap : there.max.x + half + kEntryGap;
    }
    c->FallFromMenu(at);
    lastFallen = c;
}

bool CharacterHolder::panelOnRight() const {
    auto* rt = getComponent<RectTransform>();
    Bounds panel = rt ? rt->screenRect() : Bounds{};
    // Without a valid rectangle the panel counts as being on the right, so people are spaced out
    // leftwards.
    return !panel.valid || panel.center().x > static_cast<float>(world().screenWidth) / 2;
}

// Works in screen pixels and converts to world coordinates at the end. Without a valid panel
// rectangle it starts from the middle of the screen.
Vec3 CharacterHolder::entryPoint(int i) const {
    const World& w = world();
    auto* rt = getComponent<RectTransform>();
    Bounds panel = rt ? rt->screenRect() : Bounds{};
    float scale = rt && rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f;
    Vec2 screen{static_cast<float>(w.screenWidth) / 2, static_cast<float>(w.screenHeight) / 2};
    if (panel.valid) {
        bool onRight = panel.center().x > static_cast<float>(w.screenWidth) / 2;
        // The margin is in design pixels and has to be scaled: at a canvas scale of 0.5 the 140
        // become 70, so a right-hand panel starting at 1700 gives 1630.
        screen.x = onRight ? panel.min.x - kEntryMargin * scale : panel.max.x + kEntryMargin * scale;
        screen.y = panel.center().y;
    }
    if (i >= 0 && i < static_cast<int>(Buttons.size()) && alive(Buttons[static_cast<size_t>(i)]))
        if (auto* b = Buttons[static_cast<size_t>(i)]->getComponent<RectTransform>(); b && b->screenRect().valid)
            screen.y = b->screenRect().center().y;
    Camera* cam = Camera::main();
    return cam ? cam->screenToWorldPoint(screen) : Vec3{screen.x, screen.y, 0};
}

// ---------------------------------------------------------------- controls

void PickerControls::onUpdate() {
    CharacterHolder* h = alive(holder) ? holder : getComponent<CharacterHolder>();
    if (!h) return;
    if (Input::pointerPressed()) {
        // The index is kept until release rather than looked up again, because the button goes
        // dark as soon as its person comes into view.
        pressed = h->buttonAt(MouseOver::instance ? MouseOver::instance->currentUI : nullptr);
        pressPoint = Input::pointerPosition();
        if (pressed >= 0) h->ShowCharacter(pressed);
    }
    if (Input::pointerReleased() && pressed >= 0) {
        int i = pressed;
        pressed = -1;
        Character* c = h->characterAt(i);
        // The person must still be the one held, and the finger close to where it went down. With
        // 24 allowed, a move of 10 by 20 pixels (about 22.4) is a tap and one of 20 by 20 (about
        // 28.3) is a drag.
        if (c && Character::current == c && distance(Input::pointerPosition(), pressPoint) <= TapDistance) h->FallIn(i);
    }
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(CharacterHolder) {
    t.field("Characters", &CharacterHolder::Characters);
    t.field("Buttons", &CharacterHolder::Buttons);
    t.method("ShowCharacter", &CharacterHolder::ShowCharacter);
    t.method("ShowDad", &CharacterHolder::ShowDad);
    t.method("FallIn", &CharacterHolder::FallIn);
}

PH_COMPONENT(PickerControls) {
    t.field("holder", &PickerControls::holder);
    t.field("TapDistance", &PickerControls::TapDistance);
}
