// Keyframe animation: an Animator plays named states, one at a time; each
// state has tracks that set a property of the animator's object or of a
// descendant over the state's length.
//
// In a scene file:
//
//   {"type": "Animator", "defaultState": "Idle", "speed": 1,
//    "states": [
//      {"name": "Idle", "length": 2, "loop": true, "tracks": [
//        {"path": "Arm", "property": "rotation", "keys": [[0, 0], [1, 15], [2, 0]]},
//        {"path": "", "property": "picture", "keys": [[0, "mum/eyes_open"], [1.8, "mum/eyes_shut"]]}]},
//      {"name": "Wave", "length": 0.8, "next": "Idle", "event": "OnWaved", "tracks": [
//        {"path": "Arm/Hand", "property": "position", "keys": [[0, [0, 0]], [0.4, [0, 12]]]},
//        {"path": "Sparkle", "property": "active", "keys": [[0, true], [0.8, false]]}]}]}
//
// Keys are [time in seconds, value]. Position (local x, y; the drawing depth
// is left alone), scale (x, y) and rotation (local degrees) are interpolated
// linearly; picture (the SpriteRenderer's sprite) and active hold each value
// until the next key. Before the first key a track holds its first value,
// after the last its last value.
//
// States advance by scaled frame time; a state played during a frame shows
// its first pose in that frame and starts moving on the next.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ph {

enum class AnimProperty { Picture, Position, Scale, Rotation, Active };

template <class T>
struct Keyframe {
    float time = 0;
    T value{};
};

struct AnimTrack {
    std::string path;  // child path from the animator's object, "" for the object itself
    AnimProperty property = AnimProperty::Position;
    // Only the list that matches the property is used.
    std::vector<Keyframe<std::string>> pictures;
    std::vector<Keyframe<Vec2>> vectors;  // position, scale
    std::vector<Keyframe<float>> angles;  // rotation
    std::vector<Keyframe<bool>> flags;    // active

    static AnimTrack picture(std::string path, std::vector<Keyframe<std::string>> keys);
    static AnimTrack position(std::string path, std::vector<Keyframe<Vec2>> keys);
    static AnimTrack scale(std::string path, std::vector<Keyframe<Vec2>> keys);
    static AnimTrack rotation(std::string path, std::vector<Keyframe<float>> keys);
    static AnimTrack active(std::string path, std::vector<Keyframe<bool>> keys);
};

struct AnimState {
    std::string name;
    float length = 1;   // seconds
    bool loop = false;
    std::string next;   // played when a state that does not loop ends
    std::string event;  // sent by name to the object each time the state reaches its end
    std::vector<AnimTrack> tracks;
};

class Animator : public Component {
public:
    std::vector<AnimState> states;
    std::string defaultState;  // played when the animator first comes alive
    float speed = 1;           // 0 holds the pose; it never runs backwards

    // From the start, or from a fraction (0..1) of the state's length. The
    // pose is applied at once. An unknown name is logged and changes nothing.
    void Play(std::string stateName);
    void Play(const std::string& stateName, float normalizedTime);

    const std::string& currentState() const;  // "" before anything played
    // How far through the current state, 0..1; within the current loop for a
    // looping state; 1 once a state that does not loop has ended.
    float normalizedTime() const;
    bool finished() const { return ended_; }  // a state without loop or next reached its end
    const AnimState* state(std::string_view name) const;

    void onEnable() override;
    void onStart() override;
    void onUpdate() override;

private:
    void enter(int index, float seconds);
    void sample();
    void playDefault();

    int current_ = -1;
    float time_ = 0;  // seconds into the current state
    bool ended_ = false;
    bool defaultDone_ = false;
    unsigned plays_ = 0;  // counts Play calls, to notice one made by an event receiver
    long long playFrame_ = -1;
};

template <>
struct Codec<AnimProperty> {
    static json write(AnimProperty p);
    static void read(const json& j, AnimProperty& p, FieldSink& s);
};
template <>
struct Codec<AnimTrack> {
    static json write(const AnimTrack& t);
    static void read(const json& j, AnimTrack& t, FieldSink& s);
};
template <>
struct Codec<AnimState> {
    static json write(const AnimState& st);
    static void read(const json& j, AnimState& st, FieldSink& s);
};

}  // namespace ph
