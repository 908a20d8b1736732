#include "platform/network.h"

#include "engine/io/settings.h"

namespace ph {

bool Network::isReachable() { return Settings::getInt(kReachableKey, 1) != 0; }

void Network::setReachable(bool reachable) { Settings::setInt(kReachableKey, reachable ? 1 : 0); }

}  // namespace ph
