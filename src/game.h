// Tells the engine about this game (scenes, layers, execution order and the
// component types). Runs before any world is made; running it again is harmless.
#pragma once

namespace playhouse {
void describeGame();
}
