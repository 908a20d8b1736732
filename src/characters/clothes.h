// A piece of clothing lying in the house as a draggable item. Let go over a
// character's hand it is put on instead of being held.
#pragma once

#include <string>

#include "engine/core/object.h"

class Character;

class Clothes : public ph::Component {
public:
    std::string ClothName;  // the piece, as the character's picture sets name it

    void Wear(Character* character);
};
