// Sounds. An AudioSource on an object plays clips by name ("pick_1" is
// build/assets/sounds/pick_1.wav) through the backend the front end chose: a
// silent one when headless, SDL_mixer in a window.
//
// Whether a source is playing and how far into its clip it is are kept by the
// source itself, from real frame time and the clip's length, so they are the
// same with or without a sound device. Every clip started is written to
// Audio::playedLog(), muted or not, so tests and dumps can tell what played.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace ph {

// Where sounds go. Voices are numbered by the backend, 0 meaning none.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // `volume` is final (source, master and mute applied), 0..1.
    virtual int play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // The source stopped following a voice that ran out by itself.
    virtual void release(int voice) { (void)voice; }
    // Seconds, 0 when the clip is unknown.
    virtual float clipLength(const std::string& clip);
};

// Plays nothing; keeps what would be sounding, for tests.
class SilentAudioBackend : public AudioBackend {
public:
    struct Voice {
        std::string clip;
        float volume = 1;
        bool loop = false;
        bool paused = false;
    };
    int play(const std::string& clip, float volume, float pitch, bool loop) override;
    void stop(int voice) override { voices_.erase(voice); }
    void pause(int voice) override;
    void resume(int voice) override;
    void setVolume(int voice, float volume) override;
    void release(int voice) override { voices_.erase(voice); }
    const std::map<int, Voice>& voices() const { return voices_; }

private:
    std::map<int, Voice> voices_;
    int next_ = 1;
};

class Audio {
public:
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static void useSilent();
    // SDL_mixer on the default device; false (and silent) when it cannot open.
    static bool useMixer();
    static AudioBackend& backend();  // silent until one is chosen

    // Over every source.
    static void setMasterVolume(float volume);  // 0..1
    static float masterVolume();
    static void setMasterMute(bool mute);
    static bool masterMute();

    static const std::vector<std::string>& playedLog();
    static void clearLog();
};

class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::string clip;  // sound name
    float volume = 1;  // 0..1
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;  // plays when first enabled
    float pitch = 1;           // passed to the backend; the desktop one plays at 1

    // From the start of `clip`. Nothing happens while the source is inactive.
    void Play();
    // Stops the clip and any one-shots of this source.
    void Stop();
    void Pause();
    void UnPause();
    // The clip at `volume * volumeScale`, over whatever else plays. It leaves
    // `clip` alone and does not count as playing.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);

    // From Play until the clip's length has passed (a looping clip until
    // stopped); false while paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    float time() const { return time_; }  // seconds into the clip

    void onEnable() override;
    void onStart() override;
    void onUpdate() override;
    void onDisable() override;
    void onDestroy() override;

    // After a backend change: the old voices are gone.
    void forgetVoices();

private:
    float effectiveVolume(float scale = 1) const;
    void stopVoices();

    struct OneShot {
        int voice;
        float left;  // seconds until it ends
        float scale;
        long long startFrame;
    };
    bool playing_ = false;
    bool looping_ = false;  // as it was when the clip started
    bool paused_ = false;
    float time_ = 0;
    float length_ = 0;
    int voice_ = 0;
    float sentVolume_ = -1;  // what the backend last heard, to send changes only
    long long startFrame_ = -1;
    std::vector<OneShot> oneShots_;
    bool awakeDone_ = false;
};

}  // namespace ph
