// The engine's own component types, registered by name for scene files.
#pragma once

#include <string>
#include <vector>

namespace ph {
void registerEngineComponents();
// Their names, as scene files use them.
const std::vector<std::string>& engineComponentNames();
}
