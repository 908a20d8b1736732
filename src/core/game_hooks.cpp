// What the game adds to the engine's start-up and to the scripted dump.
#include "game.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "platform/device.h"
#include "platform/network.h"
#include "engine/ui/overlay.h"
#include "platform/sdk.h"
#include "platform/services_setup.h"
#include "engine/anim/tween.h"

namespace playhouse {

void installGameHooks() {
    describeGame();
    ph::AppHooks::startup = [](const ph::AppOptions& options) {
        ph::configureServices(options.dataDir, options.lowEnd);
        ph::Device::setScreenSize(options.width, options.height);
        // A scripted run is exact: pictures fetched during it arrive on a fixed frame.
        ph::Network::setWaitForFetches(!options.script.empty());
        // Scripted runs are silent and keep no sound device busy.
        if (options.script.empty())
            ph::Audio::useMixer();
        else
            ph::Audio::useSilent();
    };
    // The sound device closes before the graphics libraries shut down.
    ph::AppHooks::shutdown = [] { ph::Audio::useSilent(); };
    ph::Overlay::notice = [] { return ph::Sdk::toastText(); };
    ph::Overlay::fade = [] { return ph::Tween::screenFade(); };
}

}  // namespace playhouse
