// Tests, benchmarks and fuzz targets run with the engine told about the game,
// as the binary does.
#include "game.h"

namespace {
const bool described = (playhouse::describeGame(), true);
}
