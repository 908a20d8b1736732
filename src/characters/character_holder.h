// The character picker: a side panel with one button per family member who
// is not on screen. A press on a button brings that person to the finger, a
// quick tap lets them drop into the room beside the panel, and a person let go
// over the panel goes back into it.
#pragma once

#include <vector>

#include "engine/core/object.h"

class Character;

class CharacterHolder : public ph::Component {
public:
    static constexpr float kEntryMargin = 140;  // design pixels between the panel and a dropped-in person
    static constexpr float kEntryGap = 10;      // world units between two people dropped in one after another
    static constexpr const char* kShadeSuffix = " Shade";
    static constexpr ph::Color kShadeColor{0.55f, 0.55f, 0.55f, 0.6f};

    std::vector<ph::GameObject*> Characters;  // character roots, one per button
    std::vector<ph::GameObject*> Buttons;     // Buttons[i] belongs to Characters[i]
    static inline CharacterHolder* instance = nullptr;

    void ShowCharacter(int i);
    void ShowDad();
    // Person i comes out of the panel and drops to the floor beside it.
    void FallIn(int i);
    // The index of the shown button that is `ui` or holds it, or -1.
    int buttonAt(const ph::GameObject* ui) const;
    Character* characterAt(int i) const;
    // Where a person dropping in from button i starts: beside the panel, at the button's height.
    ph::Vec3 entryPoint(int i) const;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    int count() const;
    bool seen(Character* c) const;
    bool panelOnRight() const;
    void takeOut(int i);
    std::vector<ph::Transform*> homes;  // each person's parent when the house opened
    Character* lastFallen = nullptr;
    ph::GameObject* personAt(int i) const;
};

// A press on a picker button summons its person to the finger; released
// again without moving (a tap), the person drops into the room instead.
class PickerControls : public ph::Component {
public:
    CharacterHolder* holder = nullptr;  // none: the picker on this object
    float TapDistance = 24;             // screen pixels the finger may move in a tap

    void onUpdate() override;

private:
    int pressed = -1;
    ph::Vec2 pressPoint{};
};
