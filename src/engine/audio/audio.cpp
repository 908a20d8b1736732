/*
 * Each AudioSource keeps its own clock from frame time, while a backend makes the sound under
 * voice numbers the source holds. Play and PlayOneShot ask the backend for the clip's length, then
 * for a voice; onUpdate later sends volume changes and hands back voices whose time has run out.
 * The backend, master settings, played log and list of enabled sources sit in one shared state. A
 * backend swap makes the listed sources drop their voice numbers, because a number means nothing
 * to another backend.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/io/assets.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"

namespace ph {

namespace {

// Frame times summed in floats drift by a few ulps; this much short of the
// end of a clip still counts as the end.
constexpr float kTimeSlack = 1e-4f;

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    float masterVolume = 1;
    bool masterMute = false;
    std::vector<std::string> played;
    // Not owned. onEnable adds a source; onDisable and the destructor take it out, so no pointer
    // outlives its object.
    std::vector<AudioSource*> sources;  // enabled ones
    std::set<std::string, std::less<>> reportedMissing;
};

// Built on first call, so it is ready however early another part of the program asks for it.
AudioState& audio() {
    static AudioState s;
    return s;
}

// A missing clip is reported once, then stays quiet.
void reportMissing(const std::string& clip) {
    // insert().second is true only for a name not yet in the set, and the set is never emptied, so
    // a backend change does not bring the message back.
    if (audio().reportedMissing.insert(clip).second) Log::line("Audio: no sound \"" + clip + "\"");
}

// ---------------------------------------------------------------- SDL_mixer

class MixerBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 32;  // taps come fast; voices overlap

    static std::unique_ptr<MixerBackend> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::line(std::string("Audio: no audio subsystem: ") + SDL_GetError());
            return nullptr;
        }
        // If the device fails to open, the subsystem started above is given back, so a null result
        // leaves nothing held.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            Log::line(std::string("Audio: cannot open the device: ") + Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        Mix_AllocateChannels(kChannels);
        return std::unique_ptr<MixerBackend>(new MixerBackend());
    }

    // Undoes open() in reverse. Channels are halted first because a playing channel reads its
    // chunk's samples, and the chunks are freed while the mixer is still open.
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Returns 0 when the clip cannot be loaded or no channel will take it. The unnamed parameter
    // is the pitch, which is not applied here.
    int play(const std::string& clip, float volume, float, bool loop) override {
        Mix_Chunk* c = chunk(clip);
        if (!c) return 0;
        int ch = Mix_GroupAvailable(-1);
        if (ch < 0) {  // all busy: the oldest sound gives way to the newest
            ch = Mix_GroupOldest(-1);
            if (ch < 0) return 0;
            Mix_HaltChannel(ch);
        }
        Mix_Volume(ch, toMixer(volume));  // before playing, so no sample goes out too loud
        if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) return 0;
        int voice = next_++;
        // Overwriting the entry retires the voice that was here. If voice 7 had this channel and
        // voice 40 takes it, a later stop(7) finds no channel and leaves 40 sounding.
        voiceOn_[static_cast<size_t>(ch)] = voice;
        return voice;
    }
    void stop(int voice) override {
        int ch = channelOf(voice);
        if (ch < 0) return;
        Mix_HaltChannel(ch);
        voiceOn_[static_cast<size_t>(ch)] = 0;
    }
    void pause(int voice) override {
        if (int ch = channelOf(voice); ch >= 0) Mix_Pause(ch);
    }
    void resume(int voice) override {
        if (int ch = channelOf(voice); ch >= 0) Mix_Resume(ch);
    }
    void setVolume(int voice, float volume) override {
        if (int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, toMixer(volume));
    }

private:
    MixerBackend() { voiceOn_.assign(kChannels, 0); }

    // Clamps first because Mix_Volume treats a negative value as a query and changes nothing.
    // Rounds to SDL_mixer's 0..128 scale, so 0.5 becomes 64.
    static int toMixer(float volume) {
        return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    // A channel is reused once its sound ends, so a voice is found by the
    // number last started there, never by the channel alone.
    int channelOf(int voice) const {
        // 0 marks a channel with no voice in voiceOn_, so looking it up would match the first idle
        // channel.
        if (voice <= 0) return -1;
        for (size_t i = 0; i < voiceOn_.size(); ++i)
            if (voiceOn_[i] == voice) return static_cast<int>(i);
        return -1;
    }
    Mix_Chunk* chunk(const std::string& clip) {
        auto it = chunks_.find(clip);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(Assets::soundFile(clip).c_str());
        if (!c) Log::line("Audio: cannot load \"" + clip + "\": " + Mix_GetError());
        chunks_[clip] = c;  // a failure is remembered too, so it is not retried every tap
        return c;
    }

    // Owns the loaded chunks until the destructor; a null value marks a clip that failed to load.
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
    std::vector<int> voiceOn_;  // per channel
    int next_ = 1;
};

}  // namespace

// ---------------------------------------------------------------- backends

float AudioBackend::clipLength(const std::string& clip) { return Assets::soundLength(clip); }

// Accepts any clip name without looking for the file. The entry stays until stop() or release(),
// since nothing here ends by itself.
int SilentAudioBackend::play(const std::string& clip, float volume, float, bool loop) {
    int id = next_++;
    voices_[id] = {clip, volume, loop, false};
    return id;
}

// Looks the voice up with find, as operator[] would create an entry for a number that has already
// ended.
void SilentAudioBackend::pause(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = true;
}

void SilentAudioBackend::resume(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}

void SilentAudioBackend::setVolume(int voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

// ---------------------------------------------------------------- global

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Backends here number voices from 1, so a kept number could steer another source's sound. The
    // source's clock runs on, but its clip is not started again on the new backend. Disabled
    // sources need no call, as onDisable has already stopped their voices.
    for (AudioSource* s : audio().sources) s->forgetVoices();
    audio().backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

void Audio::useSilent() { setBackend(std::make_unique<SilentAudioBackend>()); }

bool Audio::useMixer() {
    // The old backend's destructor halts every channel and closes the device, so it has to run
    // before the new one opens.
    audio().backend.reset();  // the device is opened once at a time
    if (auto mixer = MixerBackend::open()) {
        setBackend(std::move(mixer));
        return true;
    }
    useSilent();
    return false;
}

AudioBackend& Audio::backend() {
    if (!audio().backend) audio().backend = std::make_unique<SilentAudioBackend>();
    return *audio().backend;
}

void Audio::setMasterVolume(float volume) { audio().masterVolume = std::clamp(volume, 0.0f, 1.0f); }
float Audio::masterVolume() { return audio().masterVolume; }
void Audio::setMasterMute(bool mute) { audio().masterMute = mute; }
bool Audio::masterMute() { return audio().masterMute; }

const std::vector<std::string>& Audio::playedLog() { return audio().played; }
void Audio::clearLog() { audio().played.clear(); }

// ---------------------------------------------------------------- source

float AudioSource::effectiveVolume(float scale) const {
    if (mute || Audio::masterMute()) return 0;
    // The clamp comes before the master volume, so a large scale cannot outweigh it: volume 1,
    // scale 3 and master 0.5 give 0.5. Volume 0.8, scale 0.5 and master 0.5 give 0.2.
    return std::clamp(volume * scale, 0.0f, 1.0f) * Audio::masterVolume();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    // Only the clip's own voice is cut off; one-shots of this source go on.
    if (voice_) Audio::backend().stop(voice_);
    voice_ = 0;
    // Logged before the length is known, so a missing clip appears in the log too.
    audio().played.push_back(clip);
    length_ = Audio::backend().clipLength(clip);
    playing_ = paused_ = false;
    time_ = 0;
    // Leaves playing_ false, and so guarantees a positive length_ to the fmod in onUpdate.
    if (length_ <= 0) return reportMissing(clip);
    playing_ = true;
    looping_ = loop;
    startFrame_ = Time::frameCount;
    sentVolume_ = effectiveVolume();
    // May be 0 when the backend has no voice to give; playing_ and time_ still run as if it
    // sounded.
    voice_ = Audio::backend().play(clip, sentVolume_, pitch, looping_);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (!isActiveAndEnabled() || clipName.empty()) return;
    audio().played.push_back(clipName);
    float length = Audio::backend().clipLength(clipName);
    if (length <= 0) return reportMissing(clipName);
    int voice = Audio::backend().play(clipName, effectiveVolume(volumeScale), pitch, false);
    // Without a voice there is nothing to follow, so no entry is kept.
    if (voice) oneShots_.push_back({voice, length, volumeScale, Time::frameCount});
}

void AudioSource::Stop() {
    stopVoices();
    playing_ = paused_ = false;
    time_ = 0;
}

// One-shots are not paused; they keep sounding and counting down.
void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (voice_) Audio::backend().pause(voice_);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (voice_) Audio::backend().resume(voice_);
}

void AudioSource::stopVoices() {
    if (voice_) Audio::backend().stop(voice_);
    voice_ = 0;
    for (auto& s : oneShots_) Audio::backend().stop(s.voice);
    oneShots_.clear();
}

// Makes no backend call, because the voices' backend may already be destroyed, as in useMixer().
void AudioSource::forgetVoices() {
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::onEnable() {
    audio().sources.push_back(this);
    if (!awakeDone_ && playOnAwake && !clip.empty()) {
        // Set before playing, so enabling the source again does not replay the clip and onStart
        // does not start it twice.
        awakeDone_ = true;
        Play();
    }
}

// A source built in code gets its clip after it was added (and enabled), so
// playOnAwake is looked at once more on its first frame.
void AudioSource::onStart() {
    if (!awakeDone_ && playOnAwake && !clip.empty()) Play();
    // Set even if nothing played, so a clip assigned after this needs an explicit Play().
    awakeDone_ = true;
}

void AudioSource::onUpdate() {
    if (!playing_ && !voice_ && oneShots_.empty()) return;  // silent: nothing to follow
    // Unscaled, because sounds keep their speed when game time is slowed or stopped.
    const float dt = Time::unscaledDeltaTime;
    AudioBackend& backend = Audio::backend();

    float v = effectiveVolume();
    // sentVolume_ starts at -1, which no effective volume equals, so the first comparison sends.
    // One-shots get the new value with their own scale.
    if (v != sentVolume_) {
        sentVolume_ = v;
        if (voice_) backend.setVolume(voice_, v);
        for (auto& s : oneShots_) backend.setVolume(s.voice, effectiveVolume(s.scale));
    }

    for (auto& s : oneShots_)
        if (s.startFrame != Time::frameCount) s.left -= dt;
    // Moves finished one-shots to the back, keeping the rest in order, so they can be released and
    // then erased as one range. With 0.00005 s left, a one-shot already counts as finished.
    auto over = std::stable_partition(oneShots_.begin(), oneShots_.end(),
                                      [](const OneShot& s) { return s.left > kTimeSlack; });
    for (auto it = over; it != oneShots_.end(); ++it) backend.release(it->voice);
    oneShots_.erase(over, oneShots_.end());

    // A clip started this frame has not played any of it yet.
    if (!playing_ || paused_ || startFrame_ == Time::frameCount) return;
    time_ += dt;
    if (looping_) {
        // Keeps the overshoot: in a 2 s clip, 1.99 plus a 0.02 step becomes 0.01.
        time_ = std::fmod(time_, length_);
    } else if (time_ >= length_ - kTimeSlack) {
        // release, not stop: the voice ran out by itself, and the silent backend uses this to drop
        // its entry.
        if (voice_) backend.release(voice_);
        voice_ = 0;
        playing_ = false;
        time_ = 0;
    }
}

void AudioSource::onDisable() {
    Stop();
    auto& list = audio().sources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void AudioSource::onDestroy() { Stop(); }

// Covers a source destroyed while still listed, which setBackend would otherwise call through a
// dangling pointer. Finding nothing to remove is harmless.
AudioSource::~AudioSource() {
    auto& list = audio().sources;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

PH_COMPONENT(AudioSource) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("mute", &AudioSource::mute);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("pitch", &AudioSource::pitch);
    t.method("Play", &AudioSource::Play);
    t.method("Stop", &AudioSource::Stop);
    t.method("Pause", &AudioSource::Pause);
    t.method("UnPause", &AudioSource::UnPause);
    // Goes through the getter, so a paused source reads as not playing.
    t.readOnly("isPlaying", [](const AudioSource& s) { return json(s.isPlaying()); });
    t.readOnly("time", [](const AudioSource& s) { return json(s.time()); });
}

}  // namespace ph
