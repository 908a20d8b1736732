#include "characters/character_holder.h"

#include <algorithm>

#include "characters/character.h"
#include "core/mouse_over.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

using namespace ph;

// ---------------------------------------------------------------- picker

void CharacterHolder::onCreate() { instance = this; }

void CharacterHolder::onDestroy() {
    if (instance == this) instance = nullptr;
}

int CharacterHolder::count() const { return static_cast<int>(std::min(Characters.size(), Buttons.size())); }

GameObject* CharacterHolder::personAt(int i) const {
    if (i < 0 || i >= static_cast<int>(Characters.size())) return nullptr;
    GameObject* g = Characters[static_cast<size_t>(i)];
    return alive(g) ? g : nullptr;
}

Character* CharacterHolder::characterAt(int i) const {
    GameObject* g = personAt(i);
    return g ? g->getComponent<Character>() : nullptr;
}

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
            held->setActive(false);
        }
    }
    // A button shows for everyone not seen by a camera: put away, or on another floor.
    for (int i = 0; i < count(); ++i) {
        GameObject* person = Characters[static_cast<size_t>(i)];
        GameObject* button = Buttons[static_cast<size_t>(i)];
        if (!alive(button)) continue;
        auto* body = alive(person) ? person->getComponent<SpriteRenderer>() : nullptr;
        button->setActive(!(body && body->isVisible()));
    }
}

void CharacterHolder::ShowCharacter(int i) {
    GameObject* g = personAt(i);
    if (!g) return;
    Character::current = nullptr;
    g->setActive(true);
    if (Character* c = characterAt(i)) c->DragFromMenu();
}

// Dad, first in the list, comes into the room beside the panel when he is
// nowhere on screen.
void CharacterHolder::ShowDad() {
    Character::current = nullptr;
    if (Characters.empty() || Buttons.empty() || !alive(Buttons[0]) || !Buttons[0]->activeSelf()) return;
    FallIn(0);
}

void CharacterHolder::FallIn(int i) {
    GameObject* g = personAt(i);
    if (!g) return;
    g->setActive(true);
    Character* c = characterAt(i);
    if (!c) return;
    if (Character::current == c) Character::current = nullptr;
    c->FallFromMenu(entryPoint(i));
}

Vec3 CharacterHolder::entryPoint(int i) const {
    const World& w = world();
    auto* rt = getComponent<RectTransform>();
    Bounds panel = rt ? rt->screenRect() : Bounds{};
    float scale = rt && rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f;
    Vec2 screen{static_cast<float>(w.screenWidth) / 2, static_cast<float>(w.screenHeight) / 2};
    if (panel.valid) {
        bool onRight = panel.center().x > static_cast<float>(w.screenWidth) / 2;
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
        pressed = h->buttonAt(MouseOver::instance ? MouseOver::instance->currentUI : nullptr);
        pressPoint = Input::pointerPosition();
        if (pressed >= 0) h->ShowCharacter(pressed);
    }
    if (Input::pointerReleased() && pressed >= 0) {
        int i = pressed;
        pressed = -1;
        Character* c = h->characterAt(i);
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
