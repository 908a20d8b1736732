/*
 * Plays keyframed states on an object and its children, and converts those states to and from
 * JSON. Play() picks a state, sets the time and poses the object at once; later onUpdate() adds
 * scaled frame time, handles the state ends it passes and poses again. Both pose through sample(),
 * which reads current_ and time_, so these must be set first. Waking objects and sending events
 * can run code that calls Play() or edits states, so the current state is held as an index and
 * range-checked.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/core/time.h"

namespace ph {

namespace {

// Frame times summed in floats drift by a few ulps; this much short of a key
// or of the end still counts as there.
constexpr float kTimeSlack = 1e-4f;

// At most this many state ends are handled in one frame, so a chain of
// zero-length states cannot spin.
constexpr int kMaxEndsPerFrame = 16;

// The value of the last key at or before t (the first before any key).
template <class T>
const T* held(const std::vector<Keyframe<T>>& keys, float t) {
    if (keys.empty()) return nullptr;
    const T* v = &keys.front().value;
    for (auto& k : keys) {
        // Keys must be in time order, since the walk stops at the first later one. With keys at 0
        // and 1.8 and t at 1.79995, 1.8 is not above 1.80005, so the second value already shows.
        if (k.time > t + kTimeSlack) break;
        v = &k.value;
    }
    return v;
}

float mix(float a, float b, float k) { return lerp(a, b, k); }
Vec2 mix(Vec2 a, Vec2 b, float k) { return a + (b - a) * k; }

// Straight-line value between the keys around t; false without keys.
template <class T>
bool between(const std::vector<Keyframe<T>>& keys, float t, T& out) {
    if (keys.empty()) return false;
    if (t <= keys.front().time) { out = keys.front().value; return true; }
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        // Here a.time <= t < b.time, so the fraction stays within 0..1. For keys [0, 0], [1, 15],
        // [2, 0] and t = 1.5 the second pair matches and gives 7.5. Past the first key, two keys
        // at the same time make a jump to the later value.
        if (t < b.time) {
            float span = b.time - a.time;
            out = span > 0 ? mix(a.value, b.value, (t - a.time) / span) : b.value;
            return true;
        }
    }
    out = keys.back().value;
    return true;
}

void setPicture(Transform& t, const std::string& sprite) {
    if (auto* r = t.gameObject().getComponent<SpriteRenderer>()) r->sprite = sprite;
}

// The list argument must be the one that belongs to property, because sample() and the track's
// codec look at that one alone.
template <class T>
AnimTrack makeTrack(std::string path, AnimProperty property, std::vector<Keyframe<T>> keys,
                    std::vector<Keyframe<T>> AnimTrack::*list) {
    AnimTrack t;
    t.path = std::move(path);
    t.property = property;
    t.*list = std::move(keys);
    return t;
}

}  // namespace

// ---------------------------------------------------------------- tracks

AnimTrack AnimTrack::picture(std::string path, std::vector<Keyframe<std::string>> keys) {
    return makeTrack(std::move(path), AnimProperty::Picture, std::move(keys), &AnimTrack::pictures);
}
AnimTrack AnimTrack::position(std::string path, std::vector<Keyframe<Vec2>> keys) {
    return makeTrack(std::move(path), AnimProperty::Position, std::move(keys), &AnimTrack::vectors);
}
AnimTrack AnimTrack::scale(std::string path, std::vector<Keyframe<Vec2>> keys) {
    return makeTrack(std::move(path), AnimProperty::Scale, std::move(keys), &AnimTrack::vectors);
}
AnimTrack AnimTrack::rotation(std::string path, std::vector<Keyframe<float>> keys) {
    return makeTrack(std::move(path), AnimProperty::Rotation, std::move(keys), &AnimTrack::angles);
}
AnimTrack AnimTrack::active(std::string path, std::vector<Keyframe<bool>> keys) {
    return makeTrack(std::move(path), AnimProperty::Active, std::move(keys), &AnimTrack::flags);
}

// ---------------------------------------------------------------- playing

const AnimState* Animator::state(std::string_view name) const {
    // The first state wins when names repeat. The result points into states and goes stale when
    // that list changes.
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Play(std::string stateName) { Play(stateName, 0.0f); }

void Animator::Play(const std::string& stateName, float normalizedTime) {
    const AnimState* s = state(stateName);
    if (!s) {
        Log::line("Animator on " + name() + ": no state \"" + stateName + "\"");
        return;
    }
    for (auto& track : s->tracks)
        if (!transform().find(track.path))
            Log::line("Animator on " + name() + ": state \"" + s->name + "\" has no child \"" + track.path + "\"");
    // All of this is set before sample() runs, because an object woken there may call Play()
    // itself, and that inner call must have the last word.
    ++plays_;
    playFrame_ = Time::frameCount;
    // An explicit Play() before the first enable also cancels the default state.
    defaultDone_ = true;
    // An index stays usable if states reallocates. A fraction of 0.25 in a state of length 2
    // starts at 0.5 seconds; a negative length counts as 0.
    enter(static_cast<int>(s - states.data()), clamp01(normalizedTime) * std::max(0.0f, s->length));
    sample();
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[current_].name : none;
}

float Animator::normalizedTime() const {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return 0;
    float len = states[current_].length;
    // A state of no length counts as fully played, which also avoids dividing by zero.
    return len > 0 ? clamp01(time_ / len) : 1;
}

void Animator::enter(int index, float seconds) {
    current_ = index;
    time_ = seconds;
    ended_ = false;
}

void Animator::sample() {
    // Playing a different state from inside the loop ends it, so old tracks do not overwrite the
    // new pose. Playing the same state again does not: the remaining tracks read the new time_.
    const int cur = current_;
    // By index, re-checked each time: waking an object (active track) runs its
    // components, which may play another state or change the list.
    for (size_t i = 0; cur == current_ && cur >= 0 && cur < static_cast<int>(states.size()) &&
                       i < states[cur].tracks.size();
         ++i) {
        const AnimTrack& track = states[cur].tracks[i];
        Transform* target = transform().find(track.path);
        if (!alive(target)) continue;
        switch (track.property) {
            case AnimProperty::Picture:
                if (auto* v = held(track.pictures, time_)) setPicture(*target, *v);
                break;
            case AnimProperty::Active:
                if (auto* v = held(track.flags, time_)) {
                    // Copied first, as setActive() may run code that edits states and leaves v
                    // dangling. Nothing from track is read after the call.
                    bool on = *v;
                    target->gameObject().setActive(on);
                }
                break;
            case AnimProperty::Position: {
                Vec2 v;
                if (between(track.vectors, time_, v)) target->setLocalPosition({v, target->localPosition().z});
                break;
            }
            case AnimProperty::Scale: {
                Vec2 v;
                if (between(track.vectors, time_, v)) target->setLocalScale({v, target->localScale().z});
                break;
            }
            case AnimProperty::Rotation: {
                float v;
                if (between(track.angles, time_, v)) target->setLocalRotation(v);
                break;
            }
        }
    }
}

void Animator::playDefault() {
    // Returns with defaultDone_ still false, so a name filled in after onEnable() is picked up by
    // onStart().
    if (defaultState.empty()) return;
    // Set before Play(), so an unknown default name is logged once and not tried again from
    // onStart().
    defaultDone_ = true;
    Play(defaultState);
}

// The default state starts on the first enable; an animator built in code,
// whose states are filled in after it was added, starts it on its first frame.
void Animator::onEnable() {
    if (!defaultDone_) playDefault();
}

void Animator::onStart() {
    if (!defaultDone_) playDefault();
}

void Animator::onUpdate() {
    // An ended state is no longer sampled, so its tracks stop overwriting what other code does to
    // their targets.
    if (current_ < 0 || current_ >= static_cast<int>(states.size()) || ended_) return;
    if (playFrame_ == Time::frameCount) return;
    float dt = Time::deltaTime * std::max(0.0f, speed);
    if (dt <= 0) return;
    time_ += dt;
    // Each pass handles one state end. Say a 0.8 second state with a 2 second next state is at
    // 0.79 when 0.03 arrives: it ends with 0.02 over, the next is entered at 0.02, and the second
    // pass breaks out to sample it. At the limit, the time left stays in time_ for the next frame.
    for (int ends = 0; ends < kMaxEndsPerFrame; ++ends) {
        if (current_ >= static_cast<int>(states.size())) return;  // an event receiver emptied the list
        const float length = std::max(0.0f, states[current_].length);
        if (time_ < length - kTimeSlack) break;

        // Copied: the event receiver may change the list of states.
        const bool loop = states[current_].loop;
        const std::string next = states[current_].next;
        const std::string event = states[current_].event;
        // The slack can end a state slightly early, which would make the difference negative.
        float over = std::max(0.0f, time_ - length);
        time_ = length;
        sample();  // the state's last pose, even if the frame stepped past it
        if (!event.empty()) {
            // Comparing current_ instead would miss a receiver that plays the same state again.
            unsigned before = plays_;
            gameObject().sendMessage(event, {}, true);
            // After a Play() the new state has already posed itself, so the old state's ending
            // must not go on and replace it.
            if (plays_ != before || gameObject().destroyed() || !isActiveAndEnabled()) return;
            if (current_ >= static_cast<int>(states.size())) return;
        }
        if (loop) {
            // Without this, a looping state of no length would repeat its end, and its event, up
            // to the limit in one frame.
            if (length <= 0) return;
            // With length 0.1 and time_ at 0.35, three ends are handled and the event is sent
            // three times, leaving 0.05.
            time_ = over;
        } else if (const AnimState* n = next.empty() ? nullptr : state(next)) {
            // The next state is looked up after the event, so n points into the list as the
            // receiver left it.
            enter(static_cast<int>(n - states.data()), over);
        } else {
            if (!next.empty()) Log::line("Animator on " + name() + ": no state \"" + next + "\"");
            // An unknown next state ends like none at all. The last pose is already applied, so
            // the final sample() is not needed.
            ended_ = true;
            return;
        }
    }
    sample();
}

PH_COMPONENT(Animator) {
    t.field("states", &Animator::states);
    t.field("defaultState", &Animator::defaultState);
    t.field("speed", &Animator::speed);
    t.method("Play", static_cast<void (Animator::*)(std::string)>(&Animator::Play));
    t.binds([](const Animator& a, BindingList& out) {
        for (const AnimState& st : a.states)
            out.push_back({"states: state \"" + st.name + "\": event", &a.gameObject(), st.event});
    });
    t.readOnly("currentState", [](const Animator& a) { return json(a.currentState()); });
    t.readOnly("normalizedTime", [](const Animator& a) { return json(a.normalizedTime()); });
}

// ---------------------------------------------------------------- scene files

namespace {

// Puts where an error is in front of it ("state \"Idle\": track 2: ...").
class PrefixSink final : public FieldSink {
public:
    // Holds inner by reference, so it must not outlive it. Nested sinks put the outermost prefix
    // first, as in: state "Idle": track 2: key 3: time is negative.
    PrefixSink(FieldSink& inner, std::string prefix) : inner_(inner), prefix_(std::move(prefix)) {}
    void error(const std::string& message) override { inner_.error(prefix_ + message); }
    void deferRef(const std::string& path, std::function<void(GameObject*)> apply) override {
        inner_.deferRef(path, std::move(apply));
    }

private:
    FieldSink& inner_;
    std::string prefix_;
};

// Must follow the order of AnimProperty, because the codec casts between index and enum. A new
// property also needs the literal 5 raised in both codec functions.
const char* const kPropertyNames[] = {"picture", "position", "scale", "rotation", "active"};

template <class T>
json writeKeys(const std::vector<Keyframe<T>>& keys) {
    json a = json::array();
    for (auto& k : keys) a.push_back(json::array({k.time, Codec<T>::write(k.value)}));
    return a;
}

// False after reporting an error.
bool checkKeys(const std::set<std::string, std::less<>>& allowed, const json& j, FieldSink& s) {
    for (auto& [key, value] : j.items())
        if (!allowed.count(key)) {
            s.error("unknown field \"" + key + "\"");
            // The callers return before resetting their target, so an unknown field leaves it as
            // it was.
            return false;
        }
    return true;
}

template <class T>
void readKeys(const json& j, std::vector<Keyframe<T>>& keys, FieldSink& s) {
    if (!j.is_array()) return s.error("expected a list of [time, value] keys");
    keys.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        PrefixSink at(s, "key " + std::to_string(i + 1) + ": ");
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) return at.error("expected [time, value]");
        Keyframe<T> key;
        key.time = k[0].get<float>();
        if (key.time < 0) return at.error("time is negative");
        // Equal times are allowed and make a jump. Falling times are refused, as held() and
        // between() stop at the first later key.
        if (!keys.empty() && key.time < keys.back().time) return at.error("keys must be in time order");
        Codec<T>::read(k[1], key.value, at);
        keys.push_back(std::move(key));
    }
}

}  // namespace

json Codec<AnimProperty>::write(AnimProperty p) {
    int i = static_cast<int>(p);
    return i >= 0 && i < 5 ? kPropertyNames[i] : "position";
}

void Codec<AnimProperty>::read(const json& j, AnimProperty& p, FieldSink& s) {
    if (j.is_string())
        for (int i = 0; i < 5; ++i)
            if (j.get<std::string>() == kPropertyNames[i]) {
                p = static_cast<AnimProperty>(i);
                return;
            }
    // p is left as it was, so a track with a bad property stays at Position and its keys are then
    // read as vectors.
    s.error("expected a property: picture, position, scale, rotation or active");
}

json Codec<AnimTrack>::write(const AnimTrack& t) {
    json j = {{"path", t.path}, {"property", Codec<AnimProperty>::write(t.property)}};
    switch (t.property) {
        case AnimProperty::Picture: j["keys"] = writeKeys(t.pictures); break;
        case AnimProperty::Position:
        case AnimProperty::Scale: j["keys"] = writeKeys(t.vectors); break;
        case AnimProperty::Rotation: j["keys"] = writeKeys(t.angles); break;
        case AnimProperty::Active: j["keys"] = writeKeys(t.flags); break;
    }
    return j;
}

void Codec<AnimTrack>::read(const json& j, AnimTrack& t, FieldSink& s) {
    if (!j.is_object()) return s.error("expected a track {\"path\", \"property\", \"keys\"}");
    if (!checkKeys({"path", "property", "keys"}, j, s)) return;
    if (!j.contains("property")) return s.error("a track needs a \"property\"");
    t = AnimTrack{};
    if (j.contains("path")) Codec<std::string>::read(j["path"], t.path, s);
    // Read before the keys, because the property decides which list they go to and how their
    // values are parsed.
    Codec<AnimProperty>::read(j["property"], t.property, s);
    // A track without keys is accepted; sample() finds no value for it and leaves the target
    // alone.
    if (!j.contains("keys")) return;
    const json& keys = j["keys"];
    switch (t.property) {
        case AnimProperty::Picture: readKeys(keys, t.pictures, s); break;
        case AnimProperty::Position:
        case AnimProperty::Scale: readKeys(keys, t.vectors, s); break;
        case AnimProperty::Rotation: readKeys(keys, t.angles, s); break;
        case AnimProperty::Active: readKeys(keys, t.flags, s); break;
    }
}

json Codec<AnimState>::write(const AnimState& st) {
    json tracks = json::array();
    for (auto& t : st.tracks) tracks.push_back(Codec<AnimTrack>::write(t));
    json j = {{"name", st.name}, {"length", st.length}, {"loop", st.loop}, {"tracks", tracks}};
    if (!st.next.empty()) j["next"] = st.next;
    if (!st.event.empty()) j["event"] = st.event;
    return j;
}

void Codec<AnimState>::read(const json& j, AnimState& st, FieldSink& s) {
    if (!j.is_object()) return s.error("expected a state {\"name\", \"length\", ...}");
    // Checked ahead of the other fields, since the name goes in front of each later message.
    if (!j.contains("name") || !j["name"].is_string()) return s.error("a state needs a \"name\"");
    PrefixSink in(s, "state \"" + j["name"].get<std::string>() + "\": ");
    if (!checkKeys({"name", "length", "loop", "next", "event", "tracks"}, j, in)) return;
    st = AnimState{};
    st.name = j["name"].get<std::string>();
    if (j.contains("length")) Codec<float>::read(j["length"], st.length, in);
    if (st.length < 0) return in.error("length is negative");
    if (j.contains("loop")) Codec<bool>::read(j["loop"], st.loop, in);
    if (j.contains("next")) Codec<std::string>::read(j["next"], st.next, in);
    if (j.contains("event")) Codec<std::string>::read(j["event"], st.event, in);
    if (!j.contains("tracks")) return;
    const json& tracks = j["tracks"];
    if (!tracks.is_array()) return in.error("expected \"tracks\" to be a list");
    // Sized up front, so a track that fails to read keeps its place in the list. One rejected
    // before its reset stays a default track without keys.
    st.tracks.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        PrefixSink at(in, "track " + std::to_string(i + 1) + ": ");
        Codec<AnimTrack>::read(tracks[i], st.tracks[i], at);
    }
}

}  // namespace ph
