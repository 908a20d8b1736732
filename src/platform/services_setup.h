// Start-up of the platform services: the data directory, the settings store,
// the device facts, the build settings and fresh desktop implementations of
// the outside services.
#pragma once

#include <string>

namespace ph {

// `dataDir` empty: the user's data directory. `lowEnd`: the --low-end flag.
// Safe to call again (tests do, each with its own directory).
void configureServices(const std::string& dataDir, bool lowEnd);

}  // namespace ph
