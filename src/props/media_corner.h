// The media corner's sounds that serve the whole run: the rewind heard when
// the house is reset.
#pragma once

#include "engine/core/object.h"

// One rewind sound for the whole run: a copy brought by a reloaded scene
// removes itself, the first one lives across scene loads.
class RewindSound : public ph::Component {
public:
    static inline RewindSound* instance = nullptr;

    // Plays the kept sound object, if there is one.
    static void PlayRewindSound();

    void onCreate() override;
    ~RewindSound() override;
};
