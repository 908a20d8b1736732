#include "characters/character.h"

#include <algorithm>

#include "characters/hands.h"
#include "platform/reflect.h"

void Character::onDestroy() {
    if (current == this) current = nullptr;
    Characters.erase(std::remove(Characters.begin(), Characters.end(), this), Characters.end());
}

PH_COMPONENT(Character) { t.field("currentState", &Character::currentState); }

PH_COMPONENT(Hands) {}
