// What the game adds to the engine's start-up and to the scripted dump.
#include "platform/app.h"
#include "platform/device.h"
#include "platform/overlay.h"
#include "platform/sdk.h"
#include "platform/services_setup.h"

namespace playhouse {

void installGameHooks() {
    ph::AppHooks::startup = [](const ph::AppOptions& options) {
        ph::configureServices(options.dataDir, options.lowEnd);
        ph::Device::setScreenSize(options.width, options.height);
    };
    ph::Overlay::notice = [] { return ph::Sdk::toastText(); };
}

}  // namespace playhouse
