// A family member the child can pick up and carry. What the pointer and item
// code needs of it: the held character and the picture of its posture now.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/sprite.h"

class Character : public ph::Component {
public:
    static inline Character* current = nullptr;  // the character held by the pointer
    static inline std::vector<Character*> Characters;
    ph::SpriteRenderer* currentState = nullptr;  // the posture picture shown now

    void onDestroy() override;
};
