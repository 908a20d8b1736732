// Hearts that rise over characters and props for caring play. For now the
// collectable heart object itself: shown by its character, remembered as
// collected once tapped (the bar that collects it comes with the hearts bar).
#pragma once

#include "engine/core/object.h"

class HeartOnCharacter : public ph::Component {
public:
    bool added = false;                  // collected; cleared whenever the heart is shown again
    ph::Transform* clickSound = nullptr;  // sound object played on every tap
    static inline bool CanAddHeart = true;
};
