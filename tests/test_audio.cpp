/*
 * Plays short generated clips through AudioSource components and checks, against a silent backend,
 * which voices exist and how loud they are. Each test writes its own WAV files to a temporary
 * folder, points Assets there and steps the world in fixed frames, so clips end by counted time
 * and no sound device is needed. The backend's voice list shows what is sounding now, while the
 * played log keeps what was started. Directories, volume and mute are global, so TearDown puts
 * them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace ph {

// Plays its object's source from its first update, as game components do.
struct PlayOnFirstUpdate : Component {
    bool done = false;
    void onUpdate() override {
        if (done) return;
        done = true;
        // The source is looked up here and not earlier because it may be added to the object after
        // this component.
        getComponent<AudioSource>()->Play();
        getComponent<AudioSource>()->PlayOneShot("ding");
    }
};
PH_COMPONENT_NAMED(PlayOnFirstUpdate, "PlayOnFirstUpdate") {}

}  // namespace ph

namespace {

using namespace ph;
namespace fs = std::filesystem;

// A silent 16-bit mono WAV of the given length.
void writeWav(const fs::path& path, float seconds) {
    // Two bytes per sample at 8000 samples a second make 16000 bytes a second, so 0.5 s needs 8000
    // bytes of data. The clip's length follows from these numbers, so the header and the data must
    // agree.
    const uint32_t rate = 8000, byteRate = rate * 2;
    const uint32_t dataSize = static_cast<uint32_t>(seconds * static_cast<float>(byteRate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 36 bytes of remaining header plus the
    // data, 8036 for the 0.5 s clip.
    u32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(byteRate);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataSize);
    std::vector<char> silence(dataSize, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        Log::clear();
        savedSource = Assets::sourceDir();
        savedBuild = Assets::buildDir();
        // The test's name is part of the folder, so different tests running at the same time do
        // not delete each other's files.
        dir = fs::temp_directory_path() /
              (std::string("playhouse_audio_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sounds");
        writeWav(dir / "sounds" / "ding.wav", 0.5f);
        writeWav(dir / "sounds" / "hum.wav", 1.0f);
        Assets::setDirs(savedSource, dir.string());
        auto backend = std::make_unique<SilentAudioBackend>();
        // Taken before ownership moves to Audio. It may be used only until another backend is set.
        silent = backend.get();
        Audio::setBackend(std::move(backend));
        Audio::clearLog();
        Audio::setMasterVolume(1);
        Audio::setMasterMute(false);
    }
    void TearDown() override {
        // Assets is pointed back at the saved directories before the temporary folder disappears.
        Assets::setDirs(savedSource, savedBuild);
        fs::remove_all(dir);
        Audio::setMasterVolume(1);
        Audio::setMasterMute(false);
        Audio::clearLog();
    }

    AudioSource* source(const std::string& clip, GameObject* parent = nullptr) {
        GameObject* g = world.createObject("Radio", parent ? &parent->transform() : nullptr);
        auto* s = g->addComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
    void run(int frames, float dt = 0.125f) {
        for (int i = 0; i < frames; ++i) world.step(dt);
    }

    World world;
    SilentAudioBackend* silent = nullptr;
    std::string savedSource, savedBuild;
    fs::path dir;
};

TEST_F(AudioTest, AClipPlaysUntilItsLengthHasPassedInRealTime) {
    ASSERT_FLOAT_EQ(Assets::soundLength("ding"), 0.5f);
    AudioSource* s = source("ding");
    Time::timeScale = 0;  // a paused game still hears its sounds end
    s->Play();
    ASSERT_TRUE(s->isPlaying());
    ASSERT_EQ(silent->voices().size(), 1u);
    EXPECT_EQ(silent->voices().begin()->second.clip, "ding");
    // Three frames make 0.375 s, and the fourth reaches the clip's 0.5 s exactly, which already
    // counts as its end.
    run(3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.375f);
    run(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(silent->voices().empty());

    // Played again: from the start, on one voice.
    s->Play();
    s->Play();
    run(2);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    EXPECT_EQ(silent->voices().size(), 1u);
}

TEST_F(AudioTest, AClipStartedDuringAFrameCountsFromTheNext) {
    GameObject* g = world.createObject("Clock");
    g->addComponent<PlayOnFirstUpdate>();  // updates before the source does
    auto* s = g->addComponent<AudioSource>();
    s->clip = "ding";
    run(4);
    EXPECT_TRUE(s->isPlaying());
    // The frame that starts the clip adds no time, so four frames count as three: 3 * 0.125 =
    // 0.375. The fifth brings it to 0.5 and ends both voices.
    EXPECT_FLOAT_EQ(s->time(), 0.375f);
    EXPECT_EQ(silent->voices().size(), 2u);  // the clip and a one-shot
    run(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(silent->voices().empty());  // the one-shot was let go when it ran out
}

TEST_F(AudioTest, ALoopingClipWrapsUntilStopped) {
    AudioSource* s = source("hum");
    s->loop = true;
    s->Play();
    run(12);
    EXPECT_TRUE(s->isPlaying());
    // Twelve frames are 1.5 s, which wraps once in a clip of 1 s.
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
    EXPECT_TRUE(silent->voices().begin()->second.loop);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_TRUE(silent->voices().empty());
}

TEST_F(AudioTest, PauseHoldsTheClipWhereItIs) {
    AudioSource* s = source("hum");
    s->Play();
    run(2);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(silent->voices().begin()->second.paused);
    run(10);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    s->UnPause();
    EXPECT_FALSE(silent->voices().begin()->second.paused);
    // From 0.25 s, five frames reach 0.875 and the sixth reaches 1. Had the ten paused frames
    // counted, the clip would have ended long before.
    run(5);
    EXPECT_TRUE(s->isPlaying());
    run(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, SourcesFallSilentWhenDisabledOrDestroyed) {
    struct Case {
        const char* how;
        std::function<void(World&, AudioSource&, GameObject& parent)> act;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](World&, AudioSource& s, GameObject&) { s.setEnabled(false); }},
        {"object hidden", [](World&, AudioSource& s, GameObject&) { s.gameObject().setActive(false); }},
        {"parent hidden", [](World&, AudioSource&, GameObject& p) { p.setActive(false); }},
        {"object destroyed", [](World& w, AudioSource& s, GameObject&) { w.destroy(&s.gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject* parent = world.createObject("Shelf");
        AudioSource* s = source("hum", parent);
        // Looping keeps the clip from ending by itself. The one-shot of 0.5 s has had at most 0.25
        // s when the voices are checked, so an empty list can only come from the action under
        // test.
        s->loop = true;
        s->Play();
        s->PlayOneShot("ding");
        run(1);
        ASSERT_EQ(silent->voices().size(), 2u);
        c.act(world, *s, *parent);
        run(1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_TRUE(silent->voices().empty());
        // Nothing starts on a source that is not in play.
        if (!s->gameObject().destroyed()) {
            s->Play();
            s->PlayOneShot("ding");
            EXPECT_TRUE(silent->voices().empty());
        }
    }
}

TEST_F(AudioTest, ThePlayedLogListsEveryClipStartedInOrder) {
    GameObject* g = world.createObject("Kettle", nullptr, true);
    auto* kettle = g->addComponent<AudioSource>();
    kettle->clip = "hum";
    kettle->playOnAwake = true;
    // The fields are set before activation, so the clip starts here at once, without waiting for a
    // frame.
    world.activate(g);
    EXPECT_TRUE(kettle->isPlaying());

    // Built in code, its fields set after it was added: it starts on its first frame.
    AudioSource* bell = source("ding");
    bell->playOnAwake = true;
    run(1);
    EXPECT_TRUE(bell->isPlaying());

    kettle->PlayOneShot("ding", 0.5f);
    kettle->mute = true;
    kettle->gameObject().sendMessage("Play");  // by name, as buttons and delayed calls do
    // In order: the kettle's clip on activation, the bell's on its first frame, the kettle's
    // one-shot, and its clip again by message. The last is logged although the source is muted.
    EXPECT_EQ(Audio::playedLog(), (std::vector<std::string>{"hum", "ding", "ding", "hum"}));

    // A one-shot leaves the clip alone and is not what isPlaying reports.
    AudioSource* quiet = source("hum");
    quiet->PlayOneShot("ding");
    EXPECT_EQ(quiet->clip, "hum");
    EXPECT_FALSE(quiet->isPlaying());

    // Enabling again does not replay it: playOnAwake is for the first time only.
    bell->Stop();
    bell->setEnabled(false);
    bell->setEnabled(true);
    EXPECT_FALSE(bell->isPlaying());

    Audio::clearLog();
    EXPECT_TRUE(Audio::playedLog().empty());
}

TEST_F(AudioTest, VolumeComesFromTheSourceTheMasterAndMute) {
    AudioSource* s = source("hum");
    s->loop = true;
    s->volume = 0.5f;
    Audio::setMasterVolume(0.5f);
    s->Play();
    s->PlayOneShot("ding", 0.5f);
    auto volumeOf = [&](const std::string& clip) {
        for (auto& [id, v] : silent->voices())
            if (v.clip == clip) return v.volume;
        // Below any real volume, so a voice that is missing is not mistaken for one muted to 0.
        return -1.0f;
    };
    // The clip gets source times master, 0.5 * 0.5. The one-shot is also multiplied by its own
    // 0.5, giving 0.125.
    EXPECT_FLOAT_EQ(volumeOf("hum"), 0.25f);
    EXPECT_FLOAT_EQ(volumeOf("ding"), 0.125f);

    // Changes reach what is already sounding on the next frame.
    s->mute = true;
    run(1);
    EXPECT_EQ(volumeOf("hum"), 0.0f);
    EXPECT_EQ(volumeOf("ding"), 0.0f);
    s->mute = false;
    Audio::setMasterMute(true);
    run(1);
    EXPECT_EQ(volumeOf("hum"), 0.0f);
    Audio::setMasterMute(false);
    Audio::setMasterVolume(1);
    // Only the third frame since the one-shot began, 0.375 of its 0.5 s, so it still has a voice
    // to measure. A further two frames before the checks would lose it.
    run(1);
    EXPECT_FLOAT_EQ(volumeOf("hum"), 0.5f);
    EXPECT_FLOAT_EQ(volumeOf("ding"), 0.25f);
    EXPECT_TRUE(s->isPlaying());  // muted or not, it plays on
}

TEST_F(AudioTest, AMissingClipDoesNotPlayAndIsReportedOnce) {
    // A new name each run: a name is only ever reported once per process.
    static int run = 0;
    const std::string name = "no_such_sound_" + std::to_string(++run);
    AudioSource* s = source(name);
    s->Play();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(silent->voices().empty());
    // The log records each call to Play, even when the clip cannot be found.
    EXPECT_EQ(Audio::playedLog().size(), 2u);
    int reports = 0;
    for (auto& line : Log::lines())
        if (line.find(name) != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(AudioTest, ChangingTheBackendForgetsTheOldVoices) {
    AudioSource* s = source("hum");
    s->loop = true;
    s->Play();
    auto next = std::make_unique<SilentAudioBackend>();
    SilentAudioBackend* fresh = next.get();
    // From here the checks go through fresh, since silent still points at the replaced backend.
    Audio::setBackend(std::move(next));
    AudioSource* other = source("hum");
    other->Play();
    ASSERT_EQ(fresh->voices().size(), 1u);
    s->Stop();  // its old voice number must not reach the new backend's voices
    EXPECT_EQ(fresh->voices().size(), 1u);
    s->Play();
    // After the change the source gets a new voice of its own beside the other one.
    EXPECT_EQ(fresh->voices().size(), 2u);
}

}  // namespace
