// The media corner: a disc player whose discs each show their own programme
// on the television, a simple television switched by a tap, a remote that
// zooms up a large remote to fly a toy helicopter, a radio that steps through
// its stations, and the rewind sound heard when the house is reset.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace ph {
class AudioSource;
class BoxCollider2D;
}  // namespace ph
class HeartsAction;

// The platform's movie texture; nothing is played through it, a programme is
// whatever its object shows.
class SPluginsMovieTexture {};

// The video player's states, as the platform player reports them.
enum class MediaState { IDLE = 0, PREPARING = 1, PREPARED = 2, STARTED = 3, PAUSED = 4, STOPPED = 5, PLAYBACK_COMPLETED = 6 };

struct SEditorMovieTexture {
    int nativeTextureID = -1;
    MediaState mediaState = MediaState::IDLE;
    ph::AudioSource* audioSource = nullptr;
    bool isLooping = false;
    float normalizeVolume = 1;
};

// The movie facade away from the device: it keeps a record per native texture
// id, and every playback operation fails, as nothing plays video here.
class SPluginsEditorMovieTextureFacadeImpl {
public:
    std::map<int, SEditorMovieTexture> textures;

    void Stop(int id) { notImplemented("Stop", id); }
    void Pause(int id) { notImplemented("Pause", id); }
    void Resume(int id) { notImplemented("Resume", id); }
    int GetDuration(int id) { return notImplemented("GetDuration", id); }
    int GetCurrentPosition(int id) { return notImplemented("GetCurrentPosition", id); }
    bool IsLooping(int id) { return notImplemented("IsLooping", id); }
    bool IsPlaying(int id) { return notImplemented("IsPlaying", id); }
    bool IsPaused(int id) { return notImplemented("IsPaused", id); }
    void SetVolume(int id, float) { notImplemented("SetVolume", id); }
    void SetLooping(int id, bool) { notImplemented("SetLooping", id); }

private:
    [[noreturn]] static int notImplemented(const char* operation, int id) {
        throw std::logic_error(std::string(operation) + " is not implemented (texture " + std::to_string(id) + ")");
    }
};

// The video player of a programme object. It plays no video: the programme's
// own animation is what the television shows, shown and hidden by the disc
// player; the player's operations are kept as the place to fill should real
// playback ever be wanted.
class TV_Player : public ph::Component {
public:
    static inline TV_Player* instance = nullptr;
    std::string videoPath;
    SPluginsMovieTexture movieTexture;

    void Play();
    bool IsPaused() const { return false; }
    void LoadAsync() {}
    void Pause() {}
    void Resume() {}
    void SeekTo(int ms) { _seekTimeMS = ms; }
    void SetLooping(bool) {}
    void SetVolume(float) {}
    void Enable3DSound(bool) {}
    void Set3DSoundMinDistance(float) {}
    void Set3DSoundMaxDistance(float) {}

    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;

    bool canPlay() const { return _canPlay; }

private:
    bool _canPlay = false;
    bool enabledOnce_ = false;
    int _seekTimeMS = 0;
    std::string _volumeString;
};

// The disc player: a disc let go over it glides into the slot and its
// programme shows on the television; a tap on the television switches it off
// and on once a disc has played.
class DVD_Machine : public ph::Component {
public:
    static constexpr float kSettleDistance = 5;  // the glide is over this close to the slot
    static constexpr float kSnapDistance = 10;   // and snaps onto it from this close
    static constexpr float kGlideRate = 5;       // share of the remaining way per second
    static constexpr float kEjectSpacing = 50;   // ejected discs line up this far apart by index
    static constexpr float kFarAway = 2000;      // a camera this far from the television is elsewhere
    static constexpr float kOtherFloorY = 800;   // a camera above this looks at the upper floor

    ph::Transform* discIn = nullptr;
    ph::Transform* discOut = nullptr;
    std::vector<ph::GameObject*> Discs;
    std::vector<ph::GameObject*> Videos;
    bool TV_On = false;
    ph::GameObject* TV_Mask = nullptr;
    ph::GameObject* TV = nullptr;
    ph::Transform* sound = nullptr;
    HeartsAction* Hearts_DVD = nullptr;
    ph::BoxCollider2D* collider = nullptr;

    ph::Routine moveToDestination(ph::GameObject* disc, ph::Vec3 target);
    void PlayDisc(ph::GameObject* disc);

    ph::GameObject* lastDisc() const { return LastDisc; }
    ph::GameObject* video() const { return currentVideo; }

    void onEnable() override;
    void onUpdate() override;

private:
    void insert(ph::GameObject* disc);
    void toggleTV();
    void autoPause();
    static TV_Player* playerOf(ph::GameObject* video);

    ph::GameObject* LastDisc = nullptr;
    ph::GameObject* currentVideo = nullptr;
    bool enabledOnce_ = false;
};

// A television that needs no disc: a tap switches its picture on and off.
class PlayTV_SD : public ph::Component {
public:
    ph::GameObject* TV_Animation = nullptr;
    HeartsAction* Hearts_TV = nullptr;
    ph::Transform* TurnTVSound = nullptr;

    bool isOn() const { return TV_On; }

    void onUpdate() override;

private:
    bool TV_On = false;
};

// The small remote: a press on it sends `method` to `targetObject` (the
// remote's controller answers "ZoomInRemote") and shows `ToEnable`.
class ShowRemote : public ph::Component {
public:
    ph::Transform* targetObject = nullptr;
    std::string method;
    ph::GameObject* ToEnable = nullptr;

    void onUpdate() override;
};

// The large remote: it zooms up in the screen's bottom-right corner, its
// arrows fly the helicopter inside the screen's edges, and after some idle
// seconds (or on a floor change) it zooms away and the helicopter lands.
class RemoteControl : public ph::Component {
public:
    static constexpr float kZoomTime = 0.3f;
    static constexpr float kFlySpeed = 300;    // units per second
    static constexpr float kFlyDepth = -900;   // in front of the whole room while flying
    static constexpr int kFlyOrder = 300;      // drawn as a held item is
    static constexpr float kCornerInset = 30;  // from the screen's bottom-right corner
    static constexpr float kReadyScale = 0.7f;

    ph::GameObject* RemoteZoom = nullptr;
    ph::GameObject* ButtonUp = nullptr;
    ph::GameObject* ButtonDown = nullptr;
    ph::GameObject* ButtonLeft = nullptr;
    ph::GameObject* ButtonRight = nullptr;
    ph::GameObject* Helicopter = nullptr;
    // The screen's edges bound the flight; these are kept for the scenes.
    ph::GameObject* BorderUp = nullptr;
    ph::GameObject* BorderDown = nullptr;
    ph::GameObject* BorderLeft = nullptr;
    ph::GameObject* BorderRight = nullptr;
    ph::Transform* sound = nullptr;
    ph::Transform* TakeOff = nullptr;
    ph::Transform* Landing = nullptr;

    void ZoomInRemote(ph::Transform* t);
    void ZoomOutRemote();
    void Zoomed() { zoomed = true; }
    void ResetPosition();

    bool isZoomed() const { return zoomed; }
    float hideTime() const { return HideTime; }
    ph::Vec3 startPosition() const { return startPos; }

    void onEnable() override;
    void onUpdate() override;

private:
    ph::Vec3 startPos{};
    float HideTime = 0;
    float maxHideTime = 5;
    bool zoomed = false;
    bool enabledOnce_ = false;
};

// A radio: each tap switches it on at its next station, or off.
class Radio : public ph::Component {
public:
    static constexpr float kTuneDelay = 1;  // seconds of the switch-on sound before the station

    ph::Transform* sound = nullptr;  // its children are the stations, in order
    ph::Transform* radioOnSound = nullptr;
    // Shown while the radio plays (dancing notes), so a child sees it is on.
    ph::GameObject* playingLook = nullptr;

    void PlayRadio();
    void PlayRadioStation();

    bool playing() const { return Playing; }
    int nextStation() const { return index; }

    void onEnable() override;
    void onUpdate() override;

private:
    std::vector<ph::AudioSource*> sounds;
    bool Playing = false;
    int index = 0;
    bool enabledOnce_ = false;
};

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
