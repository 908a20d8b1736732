// Every test runs with the engine told about the game, as the binary does.
#include "game.h"

namespace {
const bool described = (playhouse::describeGame(), true);
}
