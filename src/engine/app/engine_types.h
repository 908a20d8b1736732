// The engine's own component types, registered by name for scene files.
#pragma once

namespace ph {
void registerEngineComponents();
}
