// Game time as components read it. The world advances it once per frame.
#pragma once

namespace ph {

struct Time {
    static inline float deltaTime = 0;          // scaled frame time
    static inline float unscaledDeltaTime = 0;  // frame time ignoring the time scale
    static inline float time = 0;               // scaled game clock since the play session started
    static inline float unscaledTime = 0;
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 0.02f;
    static inline long long frameCount = 0;
    static void reset() {
        deltaTime = unscaledDeltaTime = time = unscaledTime = 0;
        timeScale = 1;
        frameCount = 0;
    }
};

}  // namespace ph
