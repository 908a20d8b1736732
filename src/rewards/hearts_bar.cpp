#include "rewards/hearts_bar.h"

#include "engine/core/reflect.h"

using namespace ph;

PH_COMPONENT(HeartOnCharacter) {
    t.field("added", &HeartOnCharacter::added);
    t.field("clickSound", &HeartOnCharacter::clickSound);
}
