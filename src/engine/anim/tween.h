// Tweens: a property of an object changes smoothly to a target over some
// seconds.
//
//   Tween::moveTo(cup, shelfSpot, 0.4f).ease(Ease::OutBack).onComplete(&cup, "OnPlaced");
//   Tween::punchScale(gameObject(), {0.2f, 0.2f, 0}, 0.3f);
//
// A tween lives in a Tweener component on the object it changes, added on
// first use, so it pauses with its object, stops when the object is destroyed
// and is never carried into a copy of the object.
//
// Timing: a tween advances from the frame after the one it was made in, by
// scaled frame time unless told to ignore the time scale. Its start value is
// read when it starts (after its delay), so a delayed tween continues from
// wherever an earlier one left the object. When a tween starts, any tween
// still running on the same property of the same object (position, scale,
// rotation or alpha) is stopped without its completion message; a stopped
// punch first puts its property back at rest.
//
// The default curve is Ease::Linear.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ph {

namespace detail {
struct TweenState;
}

// Names a tween. The options are set right after making it; every call is a
// no-op once the tween has ended or was cancelled.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(int id) : id_(id) {}
    int id() const { return id_; }
    bool active() const;  // waiting for its delay or running

    TweenHandle& delay(float seconds);
    TweenHandle& ease(Ease curve);
    // When the last loop ends, `method` is sent by name to `target` (if it
    // still exists). Never sent for a cancelled or superseded tween.
    TweenHandle& onComplete(GameObject* target, std::string method, Arg arg = {});
    TweenHandle& ignoreTimeScale(bool value = true);
    // Plays `count` times in all (-1: until cancelled); with yoyo every second
    // play runs backwards, so an even count ends where it began.
    TweenHandle& loops(int count, bool yoyo = false);
    // Stops where it is, without the completion message (a punch returns to rest).
    void cancel();

private:
    detail::TweenState* state() const;
    int id_ = 0;
};

class Tween {
public:
    // Position: world or local target; the depth (z) is tweened as well.
    static TweenHandle moveTo(GameObject& obj, Vec3 worldTarget, float seconds);
    static TweenHandle moveLocalTo(GameObject& obj, Vec3 localTarget, float seconds);
    static TweenHandle scaleTo(GameObject& obj, Vec3 localScale, float seconds);
    // Local rotation in degrees, the literal way: 0 to 360 is one full turn.
    static TweenHandle rotateTo(GameObject& obj, float degrees, float seconds);

    // Punches shake a property around its rest value and end exactly at rest.
    // `vibrato`: swings over the whole punch; `elasticity` 0..1: how far it
    // swings back past rest (0: only towards `amount`).
    static TweenHandle punchScale(GameObject& obj, Vec3 amount, float seconds, int vibrato = 10,
                                  float elasticity = 1);
    static TweenHandle punchPosition(GameObject& obj, Vec3 amount, float seconds, int vibrato = 10,
                                     float elasticity = 1);
    static TweenHandle punchRotation(GameObject& obj, float degrees, float seconds, int vibrato = 10,
                                     float elasticity = 1);

    // Alpha of every coloured thing on the object and its children (inactive
    // ones too), each from its own current alpha.
    static TweenHandle fadeTo(GameObject& obj, float alpha, float seconds);
    // Fades drive the colours of sprites and UI graphics; other kinds with a
    // colour join here, once, at start-up: Tween::fadesColorOf(&Glow::tint).
    template <class T>
    static void fadesColorOf(Color T::*member);

    // The full-screen overlay: its alpha goes from `fromAlpha` (set at once)
    // to `toAlpha`. One at a time: a new one replaces the running one. It
    // ignores the time scale unless told otherwise, and it survives scene
    // changes.
    static TweenHandle cameraFade(float fromAlpha, float toAlpha, float seconds, Color color = {0, 0, 0, 1});
    // What the renderer lays over everything; alpha 0 when there is nothing.
    static Color screenFade();
    // Clears the overlay and stops its fade (new sessions, tests).
    static void resetScreenFade();

    static void cancel(TweenHandle handle) { handle.cancel(); }
    // Stops the object's own tweens; cancelAll also those of its children.
    static void cancel(GameObject& obj);
    static void cancelAll(GameObject& obj);
    static bool isTweening(const GameObject& obj);

    using ColorFinder = std::function<void(GameObject&, std::vector<Color*>&)>;
    static void addColorFinder(ColorFinder finder);
};

// Holds and runs the tweens of its object. Added on demand by Tween.
class Tweener : public Component {
public:
    Tweener();
    ~Tweener() override;

    static Tweener& of(GameObject& obj);  // gets or adds it
    int count() const;                    // tweens waiting or running
    void cancelAll();                     // as Tween::cancel(object)

    void onUpdate() override;
    void onDestroy() override;  // tweens end with their object, silently

    // Used by Tween.
    detail::TweenState& add(std::unique_ptr<detail::TweenState> state);
    const std::vector<std::unique_ptr<detail::TweenState>>& tweens() const { return tweens_; }

private:
    std::vector<std::unique_ptr<detail::TweenState>> tweens_;
};

template <class T>
void Tween::fadesColorOf(Color T::*member) {
    addColorFinder([member](GameObject& g, std::vector<Color*>& out) {
        for (T* c : g.getComponents<T>()) out.push_back(&(c->*member));
    });
}

// Scene files name a curve ("OutBack"); a number is accepted too.
template <>
struct Codec<Ease> {
    static json write(Ease e) { return easeName(e); }
    static void read(const json& j, Ease& e, FieldSink& s) {
        if (j.is_string()) {
            if (!easeFromName(j.get<std::string>(), e)) s.error("unknown ease \"" + j.get<std::string>() + "\"");
            return;
        }
        if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < kEaseCount) {
            e = static_cast<Ease>(j.get<int>());
            return;
        }
        s.error("expected an ease name such as \"OutQuad\"");
    }
};

}  // namespace ph
