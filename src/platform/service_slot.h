// The one installed implementation of an outside service: the desktop one
// until another is installed (tests install fakes; nothing installed resets).
#pragma once

#include <memory>

namespace ph {

template <class Interface, class Desktop>
class ServiceSlot {
public:
    static Interface& get() { return *holder(); }
    static void install(std::unique_ptr<Interface> service) {
        holder() = service ? std::move(service) : std::make_unique<Desktop>();
    }

private:
    static std::unique_ptr<Interface>& holder() {
        static std::unique_ptr<Interface> h = std::make_unique<Desktop>();
        return h;
    }
};

}  // namespace ph
