// Whether the network is reachable. On the desktop this is a setting
// ("platform.network_reachable", 1 or 0; reachable when absent), so the
// offline paths can be played and tested.
#pragma once

namespace ph {

class Network {
public:
    static constexpr const char* kReachableKey = "platform.network_reachable";
    static bool isReachable();
    static void setReachable(bool reachable);
};

}  // namespace ph
