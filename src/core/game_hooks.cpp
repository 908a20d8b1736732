// What the game adds to the engine's start-up and to the scripted dump.
#include "platform/app.h"
#include "platform/dump.h"

namespace playhouse {

void installGameHooks() {}

}  // namespace playhouse
