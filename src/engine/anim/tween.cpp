/*
 * Carries object properties and the screen overlay from a start value to a target over time.
 * `start` and `punch` put a TweenState into the object's Tweener, whose onUpdate hands its list to
 * `runTweens`; the screen fade keeps its own list in a ScreenTicker and goes through the same
 * function. There `advance` counts time, reads the start value once the delay is over, and writes
 * through `apply` and `applyEnd`. Handles carry an id and look the state up in a shared registry,
 * so they may outlive it. Cancelling marks a state dead and leaves its removal to the next run.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/render/sprite.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

namespace ph {

namespace detail {

struct TweenState;

namespace {

enum class TweenKind { Move, MoveLocal, Scale, Rotate, PunchPosition, PunchScale, PunchRotation, Fade, Screen };

// What a tween changes; a starting tween stops the others on its channel.
enum class Channel { Position, Scale, Rotation, Alpha, Screen };

// Groups kinds by the property they write, so Move, MoveLocal and PunchPosition displace one
// another although they use different setters.
Channel channelOf(TweenKind k) {
    switch (k) {
        case TweenKind::Move:
        case TweenKind::MoveLocal:
        case TweenKind::PunchPosition: return Channel::Position;
        case TweenKind::Scale:
        case TweenKind::PunchScale: return Channel::Scale;
        case TweenKind::Rotate:
        case TweenKind::PunchRotation: return Channel::Rotation;
        case TweenKind::Fade: return Channel::Alpha;
        case TweenKind::Screen: return Channel::Screen;
    }
    return Channel::Screen;
}

// Punches end at `from`, not `to`, so stopping one early has to put the property back; the other
// kinds may stay where they are.
bool isPunch(TweenKind k) {
    return k == TweenKind::PunchPosition || k == TweenKind::PunchScale || k == TweenKind::PunchRotation;
}

// Frame times summed in floats drift by a few ulps; this much short of the
// end still counts as there.
constexpr float kTimeSlack = 1e-4f;

// Every live tween by id, for the handles.
std::unordered_map<int, TweenState*>& registry() {
    // Holds the pointers without owning them: a state enters itself when constructed and leaves in
    // its destructor, so no entry outlasts its state.
    static std::unordered_map<int, TweenState*> r;
    return r;
}
// Ids start at 1, which leaves 0 free for a handle that names no tween.
int g_nextId = 1;

}  // namespace

struct TweenState {
    TweenState() : id(g_nextId++), createdFrame(Time::frameCount) { registry()[id] = this; }
    ~TweenState() { registry().erase(id); }
    // A copy would carry the same id, and destroying either one would drop the registry entry of
    // both.
    TweenState(const TweenState&) = delete;
    TweenState& operator=(const TweenState&) = delete;

    // One colour of a fade with its own start alpha, so parts that begin at different alphas reach
    // the target together.
    struct FadeTarget {
        int objectId;  // looked up each frame: a child may be destroyed mid-fade
        Color* color;
        float from;
    };

    int id;
    TweenKind kind = TweenKind::Move;
    GameObject* object = nullptr;  // null for the screen fade; the state lives in its Tweener
    Vec3 from{}, to{};             // rotation and alpha use x; punches: `to` is the amount
    int vibrato = 10;
    float elasticity = 1;
    Color screenColor{0, 0, 0, 1};
    std::vector<FadeTarget> fades;

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    int loops = 1;
    bool yoyo = false;
    int completeTargetId = 0;  // by id: the target may be gone by then
    std::string completeMethod;
    Arg completeArg;

    long long createdFrame;
    float elapsed = 0;  // since the delay began
    // Set when the delay is over, just before `from` is read. Until then the tween displaces
    // nothing, and `kill` has no rest value to restore.
    bool started = false;
    // A dead state stays in its list until the next `runTweens` sweep, so whoever reads a list
    // must check this.
    bool dead = false;
};

}  // namespace detail

using detail::Channel;
using detail::TweenKind;
using detail::TweenState;

namespace {

std::vector<Tween::ColorFinder>& colorFinders() {
    // The first finder covers sprites and UI graphics; addColorFinder appends the rest. Being
    // built on first use, the list can be added to even during static initialisation.
    static std::vector<Tween::ColorFinder> finders = {[](GameObject& g, std::vector<Color*>& out) {
        for (SpriteRenderer* s : g.getComponents<SpriteRenderer>()) out.push_back(&s->color);
        for (Graphic* ui : g.getComponents<Graphic>()) out.push_back(&ui->color);
    }};
    return finders;
}

// A global rather than part of a world, so the last overlay colour stays after its fade has ended
// or its world has gone.
Color g_screen{0, 0, 0, 0};

// A sine that makes `vibrato` full swings while (1 - p) shrinks it to nothing; elasticity scales
// just the negative half. With vibrato 10 and elasticity 0.5, p = 0.025 gives 1 * 0.975 = 0.975,
// and p = 0.075 gives -1 * 0.5 * 0.925 = -0.4625.
float punchWave(const TweenState& s, float p) {
    float wave = std::sin(p * static_cast<float>(s.vibrato) * 2 * kPi);
    if (wave < 0) wave *= s.elasticity;
    return wave * (1 - p);
}

// Puts the property at progress `k` (eased, 0 start .. 1 end).
void apply(TweenState& s, float k) {
    // Null for the screen fade, whose case below does not use it.
    Transform* t = s.object ? &s.object->transform() : nullptr;
    switch (s.kind) {
        case TweenKind::Move: t->setPosition(lerp(s.from, s.to, k)); break;
        case TweenKind::MoveLocal: t->setLocalPosition(lerp(s.from, s.to, k)); break;
        case TweenKind::Scale: t->setLocalScale(lerp(s.from, s.to, k)); break;
        case TweenKind::Rotate: t->setLocalRotation(lerp(s.from.x, s.to.x, k)); break;
        case TweenKind::PunchPosition: t->setLocalPosition(s.from + s.to * punchWave(s, k)); break;
        case TweenKind::PunchScale: t->setLocalScale(s.from + s.to * punchWave(s, k)); break;
        case TweenKind::PunchRotation: t->setLocalRotation(s.from.x + s.to.x * punchWave(s, k)); break;
        case TweenKind::Fade:
            // The id is checked before the colour pointer is used; a target whose object is gone
            // is skipped and the others go on fading.
            for (auto& f : s.fades)
                if (s.object->world().findById(f.objectId)) f.color->a = lerp(f.from, s.to.x, k);
            break;
        case TweenKind::Screen:
            g_screen = {s.screenColor.r, s.screenColor.g, s.screenColor.b, lerp(s.from.x, s.to.x, k)};
            break;
    }
}

// Exact end values, not a lerp at 1 (which may miss by an ulp).
void applyEnd(TweenState& s, bool backwards) {
    Transform* t = s.object ? &s.object->transform() : nullptr;
    Vec3 v = backwards ? s.from : s.to;
    switch (s.kind) {
        case TweenKind::Move: t->setPosition(v); break;
        case TweenKind::MoveLocal: t->setLocalPosition(v); break;
        case TweenKind::Scale: t->setLocalScale(v); break;
        case TweenKind::Rotate: t->setLocalRotation(v.x); break;
        // For punches both directions end at rest, so `backwards` plays no part.
        case TweenKind::PunchPosition: t->setLocalPosition(s.from); break;
        case TweenKind::PunchScale: t->setLocalScale(s.from); break;
        case TweenKind::PunchRotation: t->setLocalRotation(s.from.x); break;
        case TweenKind::Fade:
            for (auto& f : s.fades)
                if (s.object->world().findById(f.objectId)) f.color->a = backwards ? f.from : s.to.x;
            break;
        case TweenKind::Screen:
            g_screen = {s.screenColor.r, s.screenColor.g, s.screenColor.b, v.x};
            break;
    }
}

// Stops a tween; a punch that had started goes back to rest.
void kill(TweenState& s) {
    if (s.dead) return;
    // A punch still in its delay has not read `from` yet; restoring it would write an unset value
    // over the real one.
    if (s.started && isPunch(s.kind) && alive(s.object)) applyEnd(s, false);
    s.dead = true;
}

// Reads the start value from the object as it is now. It must run after displaced tweens are
// killed, or a punch would be caught in mid-swing and its offset taken for the rest value.
void capture(TweenState& s) {
    Transform& t = s.object->transform();
    switch (s.kind) {
        case TweenKind::Move: s.from = t.position(); break;
        case TweenKind::MoveLocal:
        case TweenKind::PunchPosition: s.from = t.localPosition(); break;
        case TweenKind::Scale:
        case TweenKind::PunchScale: s.from = t.localScale(); break;
        case TweenKind::Rotate:
        case TweenKind::PunchRotation: s.from = {t.localRotation(), 0, 0}; break;
        case TweenKind::Fade: {
            // Each colour is kept with the id of its object, so the fade can
            // tell when that object is gone.
            s.fades.clear();
            std::vector<GameObject*> subtree = {s.object};
            // Walks breadth-first over a vector that grows during the loop, hence the index:
            // push_back may move the storage and would break iterators.
            for (size_t i = 0; i < subtree.size(); ++i)
                for (Transform* c : subtree[i]->transform().children()) subtree.push_back(&c->gameObject());
            for (GameObject* g : subtree) {
                std::vector<Color*> own;
                // Finders may report the same colour twice, for example when a component matches
                // two of them; it is kept once.
                for (auto& find : colorFinders()) find(*g, own);
                for (Color* c : own)
                    if (std::none_of(s.fades.begin(), s.fades.end(), [c](auto& f) { return f.color == c; }))
                        s.fades.push_back({g->id(), c, c->a});
            }
            break;
        }
        case TweenKind::Screen: break;  // its start is given
    }
}

// Advances one tween by dt; true when it has just finished.
bool advance(TweenState& s, float dt, std::vector<std::unique_ptr<TweenState>>& siblings) {
    if (s.dead) return false;
    // Ends the tween without touching the property. Returning false also means that no completion
    // message is sent.
    if (s.object && !alive(s.object)) { s.dead = true; return false; }
    if (s.createdFrame == Time::frameCount) return false;  // made this frame: starts moving next frame
    s.elapsed += dt;
    // `elapsed` includes the delay, so the time left over when the delay ends is not lost: with a
    // delay of 0.5 and elapsed at 0.52, the first value written is for t = 0.02.
    if (s.elapsed < s.delay - detail::kTimeSlack) return false;
    if (!s.started) {
        // Tweens still in their delay are left alone, so moves queued with growing delays do not
        // cancel each other up front. If two on one channel start in the same frame, the later one
        // in the list wins.
        for (auto& other : siblings)
            if (other.get() != &s && other->started && !other->dead &&
                detail::channelOf(other->kind) == detail::channelOf(s.kind))
                kill(*other);
        s.started = true;
        if (s.kind != TweenKind::Screen) capture(s);
    }
    // The slack lets a tween start slightly before its delay is up, which would make t negative.
    float t = std::max(0.0f, s.elapsed - s.delay);
    // A zero duration finishes at once whatever the loop count, and this also keeps the division
    // below from dividing by zero. With duration 0.5 and 2 loops the end is at t = 1.0, less the
    // slack.
    if (s.duration <= 0 || (s.loops > 0 && t >= s.duration * static_cast<float>(s.loops) - detail::kTimeSlack)) {
        // With yoyo the last play has index loops - 1, and odd plays run backwards: 2 loops end at
        // `from`, 3 loops at `to`.
        applyEnd(s, s.yoyo && s.loops > 0 && (s.loops - 1) % 2 == 1);
        return true;
    }
    // The whole part is the number of finished plays, the fraction the progress of the current
    // one. For duration 0.5 and t = 0.8, cycles is 1.6: play 1 at p = 0.6, which yoyo mirrors to
    // 0.4.
    float cycles = t / s.duration;
    float whole = std::floor(cycles);
    float p = cycles - whole;
    if (s.yoyo && static_cast<long long>(whole) % 2 == 1) p = 1 - p;
    // Easing comes after the mirroring, so a backward play retraces the same curve.
    apply(s, evaluate(s.ease, p));
    return false;
}

// Runs a list of tweens for one frame. Completion messages go out last, once
// the list is tidy, as a receiver may start, cancel or destroy anything.
void runTweens(std::vector<std::unique_ptr<TweenState>>& list) {
    // Copies of what the message needs, since the finished states are destroyed before anything is
    // sent.
    struct Done {
        int target;
        std::string method;
        Arg arg;
    };
    std::vector<Done> done;
    World* world = World::exists() ? &World::current() : nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        TweenState& s = *list[i];
        float dt = s.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
        if (advance(s, dt, list)) {
            // Makes the handle inactive before any receiver runs, and marks the state for the
            // sweep below.
            s.dead = true;
            if (s.completeTargetId && !s.completeMethod.empty())
                done.push_back({s.completeTargetId, s.completeMethod, s.completeArg});
        }
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& s) { return s->dead; }), list.end());
    // The target is looked up at the moment of sending, because an earlier message in this loop
    // may have destroyed it. Without a world nothing is sent.
    for (Done& d : done)
        if (GameObject* g = world ? world->findById(d.target) : nullptr) g->sendMessage(d.method, d.arg, true);
}

// The screen fade belongs to no object: it is run at the end of each frame by
// a call that books itself again while a fade runs. The world owns the booked
// call, so the fade goes with the world.
struct ScreenTicker : std::enable_shared_from_this<ScreenTicker> {
    std::vector<std::unique_ptr<TweenState>> tweens;
    // True while a tick is waiting in the world; it prevents two ticks in one frame, which would
    // advance the fade twice.
    bool booked = false;

    void book() {
        booked = true;
        // The callback holds a strong reference and g_ticker a weak one, so the ticker lives as
        // long as a call is booked or running.
        World::current().atEndOfFrame([self = shared_from_this()] { self->tick(); });
    }
    void tick() {
        // Cleared first, because a completion receiver inside `runTweens` may call cameraFade,
        // which books again by itself; the check below then sees that and does not book a second
        // time.
        booked = false;
        runTweens(tweens);
        if (!tweens.empty() && !booked) book();
    }
};
std::weak_ptr<ScreenTicker> g_ticker;

// Common path for tweens on objects. A dead object yields an empty handle, on which the options do
// nothing, and a negative time counts as zero.
TweenHandle start(GameObject& obj, TweenKind kind, Vec3 to, float seconds) {
    if (!alive(&obj)) return {};
    auto s = std::make_unique<TweenState>();
    s->kind = kind;
    s->object = &obj;
    s->to = to;
    s->duration = std::max(0.0f, seconds);
    return TweenHandle(Tweener::of(obj).add(std::move(s)).id);
}

TweenHandle punch(GameObject& obj, TweenKind kind, Vec3 amount, float seconds, int vibrato, float elasticity) {
    TweenHandle h = start(obj, kind, amount, seconds);
    // Sets the punch fields after the tween has been added; it has not moved yet, as a tween waits
    // for the next frame. An empty handle has id 0 and finds nothing.
    auto it = detail::registry().find(h.id());
    if (it != detail::registry().end()) {
        it->second->vibrato = std::max(1, vibrato);
        it->second->elasticity = clamp01(elasticity);
    }
    return h;
}

}  // namespace

// ---------------------------------------------------------------- handle

TweenState* TweenHandle::state() const {
    auto& r = detail::registry();
    auto it = r.find(id_);
    // A cancelled tween is still registered until the sweep, so `dead` must be checked as well as
    // presence.
    return it == r.end() || it->second->dead ? nullptr : it->second;
}

bool TweenHandle::active() const { return state() != nullptr; }

TweenHandle& TweenHandle::delay(float seconds) {
    if (auto* s = state()) s->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::ease(Ease curve) {
    if (auto* s = state()) s->ease = curve;
    return *this;
}

TweenHandle& TweenHandle::onComplete(GameObject* target, std::string method, Arg arg) {
    if (auto* s = state()) {
        // An id of 0 means no receiver, and `runTweens` then drops the message.
        s->completeTargetId = alive(target) ? target->id() : 0;
        s->completeMethod = std::move(method);
        s->completeArg = std::move(arg);
    }
    return *this;
}

TweenHandle& TweenHandle::ignoreTimeScale(bool value) {
    if (auto* s = state()) s->unscaled = value;
    return *this;
}

TweenHandle& TweenHandle::loops(int count, bool yoyo) {
    if (auto* s = state()) {
        // Any negative count loops until cancelled; 0 is raised to one play.
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->yoyo = yoyo;
    }
    return *this;
}

void TweenHandle::cancel() {
    if (auto* s = state()) kill(*s);
}

// ---------------------------------------------------------------- helpers

TweenHandle Tween::moveTo(GameObject& obj, Vec3 worldTarget, float seconds) {
    return start(obj, TweenKind::Move, worldTarget, seconds);
}

TweenHandle Tween::moveLocalTo(GameObject& obj, Vec3 localTarget, float seconds) {
    return start(obj, TweenKind::MoveLocal, localTarget, seconds);
}

TweenHandle Tween::scaleTo(GameObject& obj, Vec3 localScale, float seconds) {
    return start(obj, TweenKind::Scale, localScale, seconds);
}

TweenHandle Tween::rotateTo(GameObject& obj, float degrees, float seconds) {
    return start(obj, TweenKind::Rotate, {degrees, 0, 0}, seconds);
}

TweenHandle Tween::punchScale(GameObject& obj, Vec3 amount, float seconds, int vibrato, float elasticity) {
    return punch(obj, TweenKind::PunchScale, amount, seconds, vibrato, elasticity);
}

TweenHandle Tween::punchPosition(GameObject& obj, Vec3 amount, float seconds, int vibrato, float elasticity) {
    return punch(obj, TweenKind::PunchPosition, amount, seconds, vibrato, elasticity);
}

TweenHandle Tween::punchRotation(GameObject& obj, float degrees, float seconds, int vibrato, float elasticity) {
    return punch(obj, TweenKind::PunchRotation, {degrees, 0, 0}, seconds, vibrato, elasticity);
}

TweenHandle Tween::fadeTo(GameObject& obj, float alpha, float seconds) {
    return start(obj, TweenKind::Fade, {alpha, 0, 0}, seconds);
}

void Tween::addColorFinder(ColorFinder finder) { colorFinders().push_back(std::move(finder)); }

TweenHandle Tween::cameraFade(float fromAlpha, float toAlpha, float seconds, Color color) {
    auto ticker = g_ticker.lock();
    if (!ticker) {
        ticker = std::make_shared<ScreenTicker>();
        g_ticker = ticker;
    }
    // Dead states are swept by the next tick, and no completion message is sent for the fade being
    // replaced.
    for (auto& s : ticker->tweens) s->dead = true;
    auto s = std::make_unique<TweenState>();
    s->kind = TweenKind::Screen;
    s->from = {fromAlpha, 0, 0};
    s->to = {toAlpha, 0, 0};
    s->screenColor = color;
    s->duration = std::max(0.0f, seconds);
    s->unscaled = true;
    // Shown at once, since the new state is first advanced in a later frame.
    g_screen = {color.r, color.g, color.b, fromAlpha};
    // Read before the move below, which leaves `s` null.
    int id = s->id;
    ticker->tweens.push_back(std::move(s));
    if (!ticker->booked) ticker->book();
    return TweenHandle(id);
}

Color Tween::screenFade() { return g_screen; }

void Tween::resetScreenFade() {
    if (auto ticker = g_ticker.lock())
        for (auto& s : ticker->tweens) s->dead = true;
    g_screen = {0, 0, 0, 0};
}

void Tween::cancel(GameObject& obj) {
    if (auto* t = obj.getComponent<Tweener>()) t->cancelAll();
}

void Tween::cancelAll(GameObject& obj) {
    cancel(obj);
    for (Transform* c : obj.transform().children()) cancelAll(c->gameObject());
}

bool Tween::isTweening(const GameObject& obj) {
    auto* t = obj.getComponent<Tweener>();
    // Asks for live tweens rather than for a Tweener, because the component stays on the object
    // after its tweens have ended.
    return t && t->count() > 0;
}

// ---------------------------------------------------------------- component

Tweener::Tweener() = default;
// Defined here because the header just declares TweenState, and unique_ptr needs the full type to
// delete it.
Tweener::~Tweener() = default;

Tweener& Tweener::of(GameObject& obj) {
    if (auto* t = obj.getComponent<Tweener>()) return *t;
    return *obj.addComponent<Tweener>();
}

int Tweener::count() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& s) { return !s->dead; }));
}

void Tweener::cancelAll() {
    for (auto& s : tweens_) kill(*s);
}

TweenState& Tweener::add(std::unique_ptr<TweenState> state) {
    tweens_.push_back(std::move(state));
    // The reference and the registry's pointer stay valid when the vector grows: it moves the
    // unique_ptrs, not the states.
    return *tweens_.back();
}

void Tweener::onUpdate() { runTweens(tweens_); }

// Destroying the states removes them from the registry, so handles still held elsewhere turn
// inactive.
void Tweener::onDestroy() { tweens_.clear(); }

PH_COMPONENT(Tweener) {
    t.readOnly("running", [](const Tweener& w) { return json(w.count()); });
}

}  // namespace ph
