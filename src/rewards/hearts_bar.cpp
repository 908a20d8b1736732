#include "rewards/hearts_bar.h"

#include "platform/reflect.h"

using namespace ph;

PH_COMPONENT(HeartOnCharacter) {
    t.field("added", &HeartOnCharacter::added);
    t.field("clickSound", &HeartOnCharacter::clickSound);
}
