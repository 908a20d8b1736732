// Particle effects: an emitter that sends out small pictures (bubbles, drops,
// sparkles) that fly, fall under gravity, grow or shrink and change colour
// over their life. Particles are plain data in world space, so moving the
// emitter does not drag the ones already out. Drawn among the sprites by
// sorting layer and sort order.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace ph {

struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float rotation = 0;
    float spin = 0;  // degrees per second
};

class ParticleSystem : public Component {
public:
    std::string sprite;  // picture of one particle
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    float rate = 10;        // particles per second while playing
    int burst = 0;          // particles sent out at once on Play
    float duration = 1;     // seconds of emission when not looping
    bool looping = true;
    bool playOnAwake = true;
    float lifetime = 1;     // seconds
    float lifetimeSpread = 0;  // +- seconds
    float speed = 100;      // units per second
    float speedSpread = 0;  // +- units per second
    float direction = 90;   // degrees, 90 = up
    float spread = 30;      // total cone angle in degrees
    Vec2 gravity{0, 0};     // units per second squared
    Vec2 emitBox{0, 0};     // size of the box particles start in, around the emitter
    Vec2 offset{0, 0};      // where that box sits, from the emitter (foam on a head above the point it is put at)
    float startSize = 1, endSize = 1;  // picture scale over life
    float spinSpread = 0;   // +- degrees per second
    Color startColor{}, endColor{};
    int maxParticles = 200;

    void Play();
    void Stop();   // no new particles; the ones out fly on
    void Clear();  // removes the ones out
    bool isPlaying() const { return emitting_; }
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // What one particle looks like at its age.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    void onEnable() override;
    void onStart() override;
    void onDisable() override;
    void picturesInUse(std::vector<std::string>& out) const override { out.push_back(sprite); }
    void onUpdate() override;

private:
    void emit(int count);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float elapsed_ = 0;
    float owed_ = 0;  // fraction of a particle carried to the next frame
};

}  // namespace ph
