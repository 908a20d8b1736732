/*
 * Sends out particles, moves them and drops the expired, and works out their size and colour by
 * age. Play restarts the emission clock and emits the burst; each update then moves what is out
 * before emitting what the rate asks for. Disabling the component stops emission, clears the
 * particles and takes it off the render registry's list.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/visibility.h"

namespace ph {

namespace {
// A half-width of zero or less gives exactly 0 without drawing a random number.
float spreadOf(float half) { return half > 0 ? Random::range(-half, half) : 0.0f; }
}  // namespace

void ParticleSystem::onEnable() {
    auto& v = RenderRegistry::of(world()).particleSystems;
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void ParticleSystem::onDisable() {
    auto& v = RenderRegistry::of(world()).particleSystems;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    emitting_ = false;
    particles_.clear();
}

void ParticleSystem::onStart() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    emitting_ = true;
    elapsed_ = 0;
    owed_ = 0;
    emit(burst);
}

void ParticleSystem::Stop() { emitting_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    Vec3 origin = transform().position();
    // Particles beyond maxParticles are dropped, not owed to a later frame.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // spread is the whole cone, so half goes to each side: direction 90 with spread 30 gives
        // 75 to 105 degrees.
        float angle = (direction + spreadOf(spread / 2)) * 3.14159265f / 180;
        // Stops at 0 so that a wide speedSpread cannot send particles backwards.
        float v = std::max(0.0f, speed + spreadOf(speedSpread));
        Particle p;
        p.position = {origin.x + offset.x + spreadOf(emitBox.x / 2), origin.y + offset.y + spreadOf(emitBox.y / 2)};
        p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
        // The minimum keeps the age / lifetime divisions away from zero.
        p.lifetime = std::max(0.05f, lifetime + spreadOf(lifetimeSpread));
        p.spin = spreadOf(spinSpread);
        particles_.push_back(p);
    }
}

void ParticleSystem::onUpdate() {
    float dt = Time::deltaTime;
    // Age and move: explicit Euler is plenty for drops and bubbles.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Clearing out before emitting makes room under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // Comes after the movement so that particles already out fly on once emission has stopped.
    if (!emitting_) return;
    elapsed_ += dt;
    owed_ += rate * dt;
    // At rate 10 and 0.016 s a frame, 0.16 is owed each time; the seventh frame reaches 1.12,
    // sends one and carries 0.12.
    int n = static_cast<int>(owed_);
    owed_ -= static_cast<float>(n);
    emit(n);
    // Checked last, so the frame that reaches the duration still emits its share.
    if (!looping && elapsed_ >= duration) emitting_ = false;
}

float ParticleSystem::sizeOf(const Particle& p) const { return lerp(startSize, endSize, p.age / p.lifetime); }

Color ParticleSystem::colorOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return {lerp(startColor.r, endColor.r, t), lerp(startColor.g, endColor.g, t), lerp(startColor.b, endColor.b, t),
            lerp(startColor.a, endColor.a, t)};
}

PH_COMPONENT(ParticleSystem) {
    t.field("sprite", &ParticleSystem::sprite);
    t.field("sortingLayer", &ParticleSystem::sortingLayer);
    t.field("sortingOrder", &ParticleSystem::sortingOrder);
    t.field("rate", &ParticleSystem::rate);
    t.field("burst", &ParticleSystem::burst);
    t.field("duration", &ParticleSystem::duration);
    t.field("looping", &ParticleSystem::looping);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("lifetime", &ParticleSystem::lifetime);
    t.field("lifetimeSpread", &ParticleSystem::lifetimeSpread);
    t.field("speed", &ParticleSystem::speed);
    t.field("speedSpread", &ParticleSystem::speedSpread);
    t.field("direction", &ParticleSystem::direction);
    t.field("spread", &ParticleSystem::spread);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("emitBox", &ParticleSystem::emitBox);
    t.field("offset", &ParticleSystem::offset);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("endSize", &ParticleSystem::endSize);
    t.field("spinSpread", &ParticleSystem::spinSpread);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("endColor", &ParticleSystem::endColor);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.readOnly("playing", [](const ParticleSystem& p) { return json(p.isPlaying()); });
    t.readOnly("count", [](const ParticleSystem& p) { return json(p.particles().size()); });
    t.method("Play", &ParticleSystem::Play);
    t.method("Stop", &ParticleSystem::Stop);
    t.method("Clear", &ParticleSystem::Clear);
}

}  // namespace ph
