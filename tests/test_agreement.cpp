// The start scene's first-run screens (agreement, health notice, the way on to
// the next scene), the agreement data asset and data assets in general, the
// text helper, and the scroll view and line layout the long policy needs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game_binary.h"
#include "engine/io/assets.h"
#include "engine/io/data_asset.h"
#include "engine/scene/dump.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/scroll_view.h"
#include "engine/io/settings.h"
#include "engine/render/text_layout.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "services/agreement.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using json = nlohmann::json;

namespace {

// Checks the way from first launch to the main menu, from single functions up to the real program.
// StartScene loads the start scene in this process from a private AssetsCopy and moves it on with
// frame(), wait() and tap(); the data asset tests use the same kind of copy. FirstLaunch runs the
// game binary instead and reads its dumps. Files and stored settings have to be in place before
// open(), since the scene reads them as it starts. Many tests prove a decision by the line it
// leaves in the log, which is what this helper searches.
bool logHas(const std::string& part) {
    for (const std::string& l : ph::Log::lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A private copy of the game's assets folder (the start scene and the
// agreement data), so each test decides which scenes and data exist. Pictures
// still come from the build.
class AssetsCopy {
public:
    AssetsCopy() {
        std::string tmpl = (fs::temp_directory_path() / "playhouse-agreement-XXXXXX").string();
        // mkdtemp() writes the unique name over the X's in place, so the path is taken from `tmpl`
        // only after the call.
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary directory");
        dir = tmpl;
        // Remembered before setDirs() below replaces it; the copies and the destructor both need
        // the real folder.
        original_ = ph::Assets::sourceDir();
        fs::create_directories(dir / "assets/scenes");
        fs::create_directories(dir / "assets/data");
        fs::copy_file(fs::path(original_) / "scenes/Start.json", dir / "assets/scenes/Start.json");
        fs::create_directories(dir / "assets/templates");  // what the start scene builds from
        fs::copy_file(fs::path(original_) / "templates/Interstitial.json", dir / "assets/templates/Interstitial.json");
        fs::copy_file(fs::path(original_) / "data/AgreementDataSO.json", dir / "assets/data/AgreementDataSO.json");
        ph::Assets::setDirs((dir / "assets").string(), ph::Assets::buildDir());
        // Data assets are shared by name once loaded. Dropping those that nobody holds makes the
        // next load read this copy's file and not return a record from another folder.
        ph::DataAssets::unloadUnused();
    }
    // The mirror of the constructor: records read from this copy are dropped before the real
    // folder returns, so a later test can't be handed them. The error_code form of remove_all()
    // reports failure without throwing, which a destructor must not do.
    ~AssetsCopy() {
        ph::DataAssets::unloadUnused();
        ph::Assets::setDirs(original_, ph::Assets::buildDir());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Replaces a file that is already there. The folder must exist; the constructor makes scenes,
    // templates and data.
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(dir / "assets" / relative) << text;
    }
    void remove(const std::string& relative) const { fs::remove(dir / "assets" / relative); }
    // A stand-in for the main menu, which is not this test's business.
    void addNextScene() const { write("scenes/MainMenu.json", R"({"objects": [{"name": "Menu Marker"}]})"); }

    fs::path dir;

private:
    std::string original_;
};

class StartScene : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    StartScene() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        // The store lives in `data` beside the `assets` folder, apart from `assets/data`, so
        // answers saved by a test go away with the copy and never reach a real player's settings.
        ph::Settings::open((assets.dir / "data").string());
    }
    // Closes the store before the members are destroyed, and so before AssetsCopy deletes the
    // folder it is in.
    ~StartScene() override { ph::Settings::close(); }

    // Loads at once and steps one frame, so the pages are already in their opening state when the
    // test looks. Later changes to the stored answer come too late for that choice.
    void open() {
        ph::SceneManager::loadSceneNow("Start");
        frame();
    }
    void frame() {
        ph::Input::beginFrame();
        world->step(kDt);
    }
    // Game time passes frame by frame; a scene being prepared in the background
    // is then given the wall-clock time it needs, without more game time.
    void wait(float seconds) {
        // Adding a half rounds to the nearest frame count. 2.9 seconds should be 174 frames, but
        // the float division may land just under that, and plain truncation would then give 173.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) frame();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The ten second limit turns a load that never ends into a failed expectation and not a
        // hung test.
        while (ph::SceneManager::backgroundLoadBusy() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ph::Input::beginFrame();
            // A step of zero lets the world take over the finished scene without moving the game's
            // timers, so the tests' three second sums stay right.
            world->step(0);
        }
    }
    // Press and release go into separate frames so the event system sees both states. A missing
    // object fails the test but leaves only this helper; the calling test carries on.
    void tap(const std::string& path) {
        ph::GameObject* g = world->resolvePath(path);
        ASSERT_TRUE(g) << path;
        ph::Vec2 p = ph::screenPointOf(*g);
        ph::Input::setPointer(p, true);
        frame();
        ph::Input::setPointer(p, false);
        frame();
    }
    // False both for an object that doesn't exist and for one hidden by itself or by a parent.
    bool shown(const std::string& path) const {
        ph::GameObject* g = world->resolvePath(path);
        return g && g->activeInHierarchy();
    }
    AgreementHealth* agreement() const { return world->findObjectOfType<AgreementHealth>(true); }

    // Declared before the world so that it is destroyed after it: the scene's objects go first,
    // then the folders are switched back and deleted.
    AssetsCopy assets;
    std::unique_ptr<ph::World> world = std::make_unique<ph::World>();
};

const char* kAgreePage = "AgreementHealth/Agreement";
const char* kHealthPage = "AgreementHealth/Health";

// ---------------------------------------------------------------- the screens

struct StoredCase {
    const char* name;
    // Says how the answer is stored before the scene opens. `value` is read only for Int; Absent
    // writes nothing and Text writes the string "1".
    enum { Absent, Int, Text } kind;
    int value;
    bool agreementShown;
};

// Makes GoogleTest show the case's name in its output in place of the struct's raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class AgreementUntilAgreed : public StartScene, public ::testing::WithParamInterface<StoredCase> {};

// Only the number 1 under "1001" counts as agreed.
TEST_P(AgreementUntilAgreed, ShowsTheAgreementUnlessTheStoreHoldsOne) {
    const StoredCase& c = GetParam();
    // Written before open(), because the scene picks its first page from the store as it starts.
    if (c.kind == StoredCase::Int) ph::Settings::setInt("1001", c.value);
    if (c.kind == StoredCase::Text) ph::Settings::setString("1001", "1");
    open();
    EXPECT_EQ(shown(kAgreePage), c.agreementShown);
    EXPECT_EQ(shown(kHealthPage), !c.agreementShown);
}

// OneAsText is the fine point: a stored string "1" still shows the agreement, since only the
// number counts. The function at the end turns each case's name into part of the test's name, so
// names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AgreementUntilAgreed,
                         ::testing::Values(StoredCase{"Absent", StoredCase::Absent, 0, true},
                                           StoredCase{"Zero", StoredCase::Int, 0, true},
                                           StoredCase{"Two", StoredCase::Int, 2, true},
                                           StoredCase{"OneAsText", StoredCase::Text, 0, true},
                                           StoredCase{"One", StoredCase::Int, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartScene, AgreeingStoresItThenTheNoticeStaysThreeSecondsAndPositionOneOpens) {
    assets.addNextScene();
    open();
    tap("AgreementHealth/Agreement/Agree");
    EXPECT_EQ(ph::Settings::getInt("1001"), 1);
    EXPECT_FALSE(shown(kAgreePage));
    EXPECT_TRUE(shown(kHealthPage));
    // 2.9 seconds is 174 frames, just short of the 180 in three seconds; the 0.2 below adds 12 and
    // passes the mark. The two checks together pin the length of the notice from both sides.
    wait(2.9f);
    EXPECT_EQ(world->sceneName, "Start") << "the notice is up for three seconds";
    EXPECT_TRUE(shown(kHealthPage));
    wait(0.2f);
    EXPECT_EQ(world->sceneIndex, 1);
    EXPECT_EQ(world->sceneName, "MainMenu");
    EXPECT_TRUE(world->find("Menu Marker"));
    EXPECT_TRUE(logHas("### AGREEMENT: opening scene 1 \"MainMenu\""));
    // The agreement object lives on with both pages out of the way.
    ASSERT_TRUE(agreement());
    EXPECT_FALSE(shown(kAgreePage));
    EXPECT_FALSE(shown(kHealthPage));
}

TEST_F(StartScene, AlreadyAgreedGoesStraightToTheNoticeAndOnAfterThreeSeconds) {
    assets.addNextScene();
    ph::Settings::setInt("1001", 1);
    open();
    EXPECT_TRUE(shown(kHealthPage));
    // The notice starts with the scene here, so the time counts from open(). 3.1 seconds is 186
    // frames, six more than three seconds need.
    wait(3.1f);
    EXPECT_EQ(world->sceneName, "MainMenu");
}

TEST_F(StartScene, DecliningKeepsTheAgreementUp) {
    assets.addNextScene();
    open();
    tap("AgreementHealth/Agreement/Decline");
    tap("AgreementHealth/Agreement/Decline");
    // Longer than the three seconds of the notice, so if declining had started one, the scene
    // would have changed by now.
    wait(4);
    EXPECT_TRUE(shown(kAgreePage));
    EXPECT_FALSE(shown(kHealthPage));
    // A refusal isn't stored, so the next launch asks again, as the Absent case shows.
    EXPECT_FALSE(ph::Settings::hasKey("1001"));
    EXPECT_EQ(world->sceneName, "Start");
}

TEST_F(StartScene, ASecondTapOnAgreeStartsNoSecondNotice) {
    assets.addNextScene();
    open();
    // The handler is called directly because the first press hides the page, which leaves no
    // button to tap for the second.
    agreement()->Onclick_Agree();
    wait(2);
    agreement()->Onclick_Agree();  // a late second press
    // This makes 3.1 seconds since the first press but only 1.1 since the second. A timer started
    // afresh by the second press would still be in the start scene.
    wait(1.1f);
    EXPECT_EQ(world->sceneName, "MainMenu") << "three seconds from the first press, not the second";
}

TEST_F(StartScene, WithoutASceneAtPositionOneTheNoticeStaysAndTheLogSaysWhy) {
    // addNextScene() is left out on purpose: the copied folder holds only the start scene, so the
    // next one has no file to open.
    open();
    tap("AgreementHealth/Agreement/Agree");
    wait(4);
    EXPECT_EQ(world->sceneName, "Start");
    EXPECT_TRUE(shown(kHealthPage)) << "rather than an empty screen";
    EXPECT_TRUE(logHas("### AGREEMENT: no scene at position 1 to open"));
}

TEST_F(StartScene, ThePolicyAndTheStudioPictureShow) {
    open();
    auto* text = world->resolvePath("AgreementHealth/Agreement/Paper/Viewport/Content")->getComponent<ph::Text>();
    EXPECT_EQ(text->text, agreement()->PrivacyContent());
    ASSERT_TRUE(agreement()->AgreementDataSo());
    EXPECT_EQ(agreement()->AgreementDataSo()->copyrightType, ECopyrightType::picture);
    auto* badge = world->resolvePath("AgreementHealth/Health/Company Image")->getComponent<ph::Image>();
    EXPECT_EQ(badge->sprite, "start/studio_badge");
    EXPECT_TRUE(badge->gameObject().activeSelf());
    EXPECT_TRUE(ph::Assets::sprite(badge->sprite)) << "the badge picture is baked";
}

TEST_F(StartScene, WithTextCopyrightTheRightsHolderAndNumberAreWritten) {
    // Starts from the copied record and changes three fields, because a record that lacks a
    // required field doesn't load. The result is written to the private copy, so the game's own
    // file isn't touched.
    json data = ph::Assets::readJson("data/AgreementDataSO.json");
    data["copyrightType"] = "text";
    data["companyName"] = "小屋工作室";
    data["registrationNum"] = "123";
    assets.write("data/AgreementDataSO.json", data.dump());
    open();
    EXPECT_FALSE(world->resolvePath("AgreementHealth/Health/Company Image")->activeSelf());
    EXPECT_EQ(world->resolvePath("AgreementHealth/Health/Company Text")->getComponent<ph::Text>()->text,
              "著作权人：小屋工作室");
    EXPECT_EQ(world->resolvePath("AgreementHealth/Health/Code Text")->getComponent<ph::Text>()->text, "登记号：123");
}

TEST_F(StartScene, AMissingAgreementAssetIsLoggedAndTheAgreementStillShows) {
    // Removed before the scene opens, and the copy's constructor has already dropped loaded
    // records nobody held, so the load really meets a missing file. The policy text must still
    // come out, with the studio's details left at their defaults.
    assets.remove("data/AgreementDataSO.json");
    open();
    EXPECT_TRUE(logHas("### AGREEMENT: data/AgreementDataSO.json: cannot be read"));
    EXPECT_TRUE(shown(kAgreePage));
    EXPECT_THAT(agreement()->PrivacyContent(), StartsWith("生效日期：2023年4月28日"));
}

// ---------------------------------------------------------------- the privacy text

TEST(PrivacyText, FixedPartsFrameTheStudioDetailsAndTheTenSections) {
    // Bracketed marker values show up in the composed text exactly where each field is inserted,
    // so the opening and closing checks also prove the right field went to the right place.
    AgreementDataSO d;
    d.privacyCompanyName = "〈公司〉";
    d.contact = "〈联系方式〉";
    std::string t = AgreementHealth::ComposePrivacyContent(d);
    EXPECT_THAT(t, StartsWith("生效日期：2023年4月28日\r\n\r\n发布日期：2023年4月28日\r\n\r\n更新日期：2023年4月28日\r\n\r\n"
                              "欢迎您选择由〈公司〉"));
    const std::string ending = "请通过〈联系方式〉与我们联系。\r\n\r\n我们将尽快审核所涉问题，并在验证您的用户身份后的十五天内予以回复。\r\n";
    // Checked first because the sizes are unsigned: with a shorter text the subtraction below
    // would wrap round to a huge position.
    ASSERT_GE(t.size(), ending.size());
    EXPECT_EQ(t.substr(t.size() - ending.size()), ending);
    // The sections, each heading in the contents and again in the text, in order.
    size_t at = 0;
    for (const char* h : {"一、", "二、", "三、", "四、", "五、", "六、", "七、", "八、", "九、", "十、"}) {
        size_t next = t.find(h, at);
        ASSERT_NE(next, std::string::npos) << h;
        // Going on from just past the last match forces the headings to come in order. The
        // position may fall inside a multi-byte character, which does no harm, since a UTF-8
        // character can't match from its middle bytes.
        at = next + 1;
    }
    // The line breaks on both sides tie the match to a whole line. Searching again from `first +
    // 1` has to find a second copy, once in the contents and once above the section.
    for (const char* h : {"\r\n一、我们收集的信息\r\n", "\r\n十、联系我们\r\n"}) {
        size_t first = t.find(h);
        ASSERT_NE(first, std::string::npos) << h;
        EXPECT_NE(t.find(h, first + 1), std::string::npos) << h << " in the contents and as a heading";
    }
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n') {
            ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << "every line ends CR LF, at byte " << i;
        }
}

// ---------------------------------------------------------------- Tools

struct ReplaceCase {
    const char* origin;
    const char* clear;
    const char* expected;
};

// The quotes make an empty string visible in a failure message, where it would otherwise look like
// nothing.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << '"' << c.origin << "\" - \"" << c.clear << '"'; }

// One pass from left to right over bytes. "aaa" without "aa" loses its first two letters and keeps
// the third. Characters outside ASCII go as a whole: the full-width colon is three bytes in UTF-8,
// and the text around it must stay intact.
TEST(ToolsTReplace, RemovesEveryOccurrence) {
    const ReplaceCase cases[] = {
        {"<b>hi</b>", "<b>", "hi</b>"},
        {"aXbXcX", "X", "abc"},
        {"abc", "z", "abc"},
        {"abc", "", "abc"},  // nothing to take away
        {"", "a", ""},
        {"aaaa", "aa", ""},
        {"aaa", "aa", "a"},   // left to right, not overlapping
        {"aabb", "ab", "ab"},  // one pass: what closes up stays
        {"著作权人：暖灯", "：", "著作权人暖灯"},
        {"abc", "abcd", "abc"},
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(_ADD::Tools::T_Replace(c.origin, c.clear), c.expected) << ::testing::PrintToString(c);
}

// ---------------------------------------------------------------- data assets

struct CounterAsset : ph::DataAsset {
    int count = 0;
    std::string label = "none";
};

// A file without `count` is an error, while one without `label` loads and leaves the default
// "none".
PH_DATA_ASSET(CounterAsset) {
    t.field("count", &CounterAsset::count);
    t.optionalField("label", &CounterAsset::label);
}

// Runs while the program's statics are set up, before the tests start, so the name is known by the
// first load. The comma expression only gives the constant a value. The name here is what a file
// writes under "type".
const bool counterRegistered = (ph::registerDataAsset<CounterAsset>("CounterAsset"), true);

class DataAssetFiles : public ::testing::Test {
protected:
    AssetsCopy assets;
};

TEST_F(DataAssetFiles, TheAgreementDataLoadsByNameAndIsShared) {
    auto a = ph::DataAssets::load<AgreementDataSO>("AgreementDataSO");
    EXPECT_EQ(a->name, "AgreementDataSO");
    EXPECT_EQ(a->typeName(), "AgreementDataSO");
    EXPECT_FALSE(a->privacyCompanyName.empty());
    EXPECT_FALSE(a->contact.empty());
    // A second load returns the same object, not an equal one, so a change made through one
    // pointer would show through the other.
    EXPECT_EQ(ph::DataAssets::load<AgreementDataSO>("AgreementDataSO"), a);
    json written = ph::DataAssets::serialize(*a);
    // The kind is written as its word, although the broken cases below show that files may give it
    // as a number too.
    EXPECT_EQ(written["copyrightType"], "picture");
    // Returns how many records were dropped. It is 0 while `a` holds the record and 1 after the
    // reset; the count is exact because the fixture emptied the store first.
    EXPECT_EQ(ph::DataAssets::unloadUnused(), 0) << "still held here";
    a.reset();
    EXPECT_EQ(ph::DataAssets::unloadUnused(), 1);
}

TEST_F(DataAssetFiles, OptionalFieldsKeepTheirDefaults) {
    // "comment" isn't a field of the type, yet the file loads: notes under that key are let
    // through, while a misspelt field such as "contcat" below is refused.
    assets.write("data/Counter.json", R"({"type": "CounterAsset", "count": 3, "comment": "for a test"})");
    auto c = ph::DataAssets::load<CounterAsset>("Counter");
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->label, "none");
}

struct BrokenCase {
    const char* name;
    const char* file;                 // the asset's name: data/NAME.json
    std::optional<std::string> text;  // none: no such file
    // Pieces that must all be in the error message; where in the message they stand doesn't
    // matter.
    std::vector<std::string> mentions;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenDataAsset : public DataAssetFiles, public ::testing::WithParamInterface<BrokenCase> {};

// A broken asset names its file and the field, and nothing is kept of it.
TEST_P(BrokenDataAsset, NamesTheFileAndTheField) {
    const BrokenCase& c = GetParam();
    if (c.text) assets.write(std::string("data/") + c.file + ".json", *c.text);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second is not handed a half-read record
        try {
            // The type asked for is the same in every case, so a file of another registered type
            // must fail as well. An exception of another kind isn't caught here and fails the
            // test.
            ph::DataAssets::load<AgreementDataSO>(c.file);
            FAIL() << "loaded without complaint";
        } catch (const ph::DataAssetError& e) {
            for (const std::string& m : c.mentions) EXPECT_THAT(e.what(), HasSubstr(m));
        }
    }
}

const char* kGood = R"("privacyCompanyName": "甲", "contact": "乙", "companyName": "丙", "registrationNum": "1",
                       "companySprite": "start/studio_badge")";

// The cases go from single fields to the type, the JSON itself and the file name. 1e400 is beyond
// the largest double, about 1.8e308, and must be reported and not read as infinity. The 100000
// brackets must meet the depth limit of 512 before they can use up the stack. "../scenes/Start"
// names a file that does exist in the copy, so it is refused for its form and not for being
// absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDataAsset,
    ::testing::Values(
        BrokenCase{"WrongKindOfValue", "Broken",
                   R"({"type": "AgreementDataSO", "privacyCompanyName": 5, "contact": "", "copyrightType": 0,
                       "companyName": "", "registrationNum": "", "companySprite": ""})",
                   {"data/Broken.json", "AgreementDataSO.privacyCompanyName", "expected a string"}},
        BrokenCase{"UnknownCopyrightKind", "Broken",
                   std::string(R"({"type": "AgreementDataSO", "copyrightType": "sticker", )") + kGood + "}",
                   {"data/Broken.json", "AgreementDataSO.copyrightType", "\"text\" or \"picture\""}},
        BrokenCase{"CopyrightNumberOutOfRange", "Broken",
                   std::string(R"({"type": "AgreementDataSO", "copyrightType": 7, )") + kGood + "}",
                   {"data/Broken.json", "AgreementDataSO.copyrightType"}},
        BrokenCase{"MissingField", "Broken", R"({"type": "AgreementDataSO", "contact": "乙"})",
                   {"data/Broken.json", "AgreementDataSO.privacyCompanyName", "missing field"}},
        BrokenCase{"UnknownField", "Broken",
                   std::string(R"({"type": "AgreementDataSO", "copyrightType": 1, "contcat": "x", )") + kGood + "}",
                   {"data/Broken.json", "AgreementDataSO.contcat", "unknown field"}},
        BrokenCase{"NoType", "Broken", R"({"contact": "乙"})", {"data/Broken.json", "type"}},
        BrokenCase{"UnknownType", "Broken", R"({"type": "Wardrobe"})", {"data/Broken.json", "type", "Wardrobe"}},
        BrokenCase{"AnotherTypeThanAskedFor", "Broken", R"({"type": "CounterAsset", "count": 1})",
                   {"data/Broken.json", "CounterAsset", "AgreementDataSO"}},
        BrokenCase{"ASceneReference", "Broken", R"({"type": "AgreementDataSO", "contact": {"x": 1}})",
                   {"data/Broken.json", "AgreementDataSO.contact"}},
        BrokenCase{"NotJson", "Broken", R"({"type": "AgreementDataSO",)", {"data/Broken.json", "not valid JSON"}},
        BrokenCase{"NumberTooBigForADouble", "Broken",
                   std::string(R"({"type": "AgreementDataSO", "copyrightType": 1e400, )") + kGood + "}",
                   {"data/Broken.json", "AgreementDataSO.copyrightType", "1e400"}},
        BrokenCase{"NestedTooDeeply", "Broken",
                   R"({"type": "AgreementDataSO", "contact": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
                   {"data/Broken.json", "AgreementDataSO.contact", "nested more than 512 levels deep"}},
        BrokenCase{"NoSuchFile", "Nowhere", std::nullopt, {"data/Nowhere.json", "cannot be read"}},
        BrokenCase{"NameLeavingTheFolder", "../scenes/Start", std::nullopt, {"not a data asset name"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- line layout

struct LayoutCase {
    const char* name;
    std::string text;
    // At the 20 pixel size used below, 4 stands for 80 pixels, the width of four Chinese
    // characters.
    int wrapEm;  // wrap width in multiples of the pixel size; 0 for none
    std::vector<std::string> lines;  // empty: only the general rules are checked
};

// Runs each case through its expected lines, if it has any, and then through rules that hold for
// every text. In "一二三四，五六" at four wide, the comma would come fifth and may not open a line, so 四
// moves down with it: "一二三", then "四，五六". An opening bracket works the other way: it would fit as
// the fourth character but may not end the line, so it goes down.
TEST(LineLayout, BreaksWhereChineseAndLatinTextMay) {
    const int px = 20;
    const LayoutCase cases[] = {
        {"CrLfAndNoClosingLine", "第一行\r\n\r\n第二行\r\n", 0, {"第一行", "", "第二行"}},
        {"ChineseWrapsBetweenCharacters", "一二三四五六七八九十", 4, {"一二三四", "五六七八", "九十"}},
        {"ClosingPunctuationStaysWithItsWord", "一二三四，五六", 4, {"一二三", "四，五六"}},
        {"OpeningPunctuationGoesWithWhatFollows", "一二三（四五", 4, {"一二三", "（四五"}},
        {"LatinWrapsAtSpaces", "hello wide world", 5, {"hello", "wide", "world"}},
        {"ALongWordBreaksWhereItMust", "abcdefghijklmnopqrstuvwxyz", 5, {}},
        {"ThePolicy", AgreementHealth::ComposePrivacyContent(AgreementDataSO{}), 30, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = ph::layoutText(c.text, px, c.wrapEm * px);
        // Has to stop the case here, because the height check below takes one from the number of
        // lines.
        ASSERT_FALSE(l->lines.empty()) << "the CJK and Latin faces are installed";
        if (!c.lines.empty()) {
            EXPECT_EQ(l->lines, c.lines);
        }
        std::string joined;
        for (size_t i = 0; i < l->lines.size(); ++i) {
            const std::string& line = l->lines[i];
            EXPECT_EQ(line.find('\r'), std::string::npos);
            if (c.wrapEm > 0) {
                EXPECT_LE(l->widths[i], c.wrapEm * px) << line;
            }
            // rfind() with position 0 can match only at the very start, so this asks whether the
            // line begins with the mark.
            for (const char* p : {"，", "。", "、", "）", "；"})
                EXPECT_NE(line.rfind(p, 0), 0u) << "starts with " << p << ": " << line;
            joined += line;
        }
        // Nothing is lost but line ends and the blanks at a break.
        std::string expected;
        for (char ch : c.text)
            if (ch != '\r' && ch != '\n' && ch != ' ') expected += ch;
        // Blanks are taken out on both sides, since a break may swallow the one it falls on. What
        // is left must agree byte for byte, so a character that was lost, doubled or moved shows
        // up.
        std::string got;
        for (char ch : joined)
            if (ch != ' ') got += ch;
        EXPECT_EQ(got, expected);
        // The step counts between lines and the last line adds its own height: three lines are two
        // steps plus one line height.
        EXPECT_EQ(l->height(), l->lineStep * static_cast<int>(l->lines.size() - 1) + l->lineHeight);
    }
}

// ---------------------------------------------------------------- scroll view

class ScrollView : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    // A 400 x 300 viewport in the middle of a 1920 x 1080 screen, holding a long text.
    ScrollView() {
        ph::Time::reset();
        ph::Input::reset();
        world.createObject("EventSystem")->addComponent<ph::EventSystem>();
        ph::GameObject* canvas = world.createObject("Canvas");
        canvas->addComponent<ph::Canvas>();
        ph::GameObject* view = world.createObject("View", &canvas->transform());
        // Centred on the screen, it covers x 760 to 1160 and y 390 to 690. The drags below are
        // chosen to start inside or outside these bounds.
        view->addComponent<ph::RectTransform>()->size = {400, 300};
        view->addComponent<ph::Image>()->color = {1, 1, 1, 0};
        view->addComponent<ph::RectMask2D>();
        ph::GameObject* content = world.createObject("Content", &view->transform());
        contentRect = content->addComponent<ph::RectTransform>();
        // Held by its top middle, the content grows downward and its local y starts at 0, so
        // scrolling by 120 shows directly as a local y of 120.
        contentRect->anchor = contentRect->pivot = {0.5f, 1};
        // The height of 10 is only a start; the first test expects it to have grown to fit the
        // text by the end of the frame below.
        contentRect->size = {400, 10};
        auto* text = content->addComponent<ph::Text>();
        for (int i = 0; i < 40; ++i) text->text += "第" + std::to_string(i) + "行\n";
        text->fontSize = 30;
        ph::GameObject* inside = world.createObject("Inside Button", &content->transform());
        inside->addComponent<ph::RectTransform>()->size = {200, 60};
        inside->addComponent<ph::Image>();
        scroll = view->addComponent<ph::ScrollRect>();
        scroll->content = contentRect;
        frame();
    }

    void frame() {
        ph::Input::beginFrame();
        world.step(kDt);
    }
    // One frame for the press, `frames` for the moves and one for the release, which happens at
    // the last point. Fewer frames over the same distance make a faster flick.
    void drag(ph::Vec2 from, ph::Vec2 to, int frames) {
        ph::Input::setPointer(from, true);
        frame();
        for (int i = 1; i <= frames; ++i) {
            ph::Input::setPointer(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), true);
            frame();
        }
        ph::Input::setPointer(to, false);
        frame();
    }

    ph::World world;
    ph::RectTransform* contentRect = nullptr;
    ph::ScrollRect* scroll = nullptr;
};

TEST_F(ScrollView, ContentIsAsTallAsItsTextAndFollowsTheFinger) {
    EXPECT_GT(contentRect->size.y, 1000.0f) << "forty lines";
    EXPECT_FLOAT_EQ(scroll->maxOffset(), contentRect->size.y - 300);
    // Without this the content would glide on after the release, and the offset would no longer be
    // the finger's 120.
    scroll->inertia = false;
    drag({960, 500}, {960, 620}, 12);  // finger up by 120: the text moves up with it
    EXPECT_NEAR(scroll->scrollOffset(), 120, 0.5f);
    EXPECT_NEAR(contentRect->transform().localPosition().y, 120, 0.5f);
    // 200 back down from an offset of 120 would give -80, so the offset has to stop at 0. The
    // normalised position is 1 at the top and 0 at the bottom.
    drag({960, 600}, {960, 400}, 12);  // and back down past the top
    EXPECT_EQ(scroll->scrollOffset(), 0);
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(ScrollView, AFlickGlidesOnAndStopsAtTheEnd) {
    // 240 units in 4 frames is 60 a frame, a quick flick. The half second after it must carry the
    // text at least 50 further with no finger down.
    drag({960, 420}, {960, 660}, 4);
    float atRelease = scroll->scrollOffset();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GT(scroll->scrollOffset(), atRelease + 50) << "glides on";
    // Thirty more flicks ask for 7200 units of travel, plus the gliding, to run the text to its
    // end. The two seconds that follow let it settle, and it must rest exactly on the limit.
    for (int i = 0; i < 30; ++i) drag({960, 420}, {960, 660}, 2);
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), scroll->maxOffset());
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollView, APressOutsideTheViewportDoesNotScroll) {
    // The press is below the viewport's lower edge at 390 and the drag ends inside it at 400, so
    // this also shows that the starting point decides, not where the finger goes.
    drag({960, 100}, {960, 400}, 10);
    EXPECT_EQ(scroll->scrollOffset(), 0);
}

TEST_F(ScrollView, WhatIsScrolledOutOfViewTakesNoPresses) {
    ph::GameObject* inside = world.find("Canvas/View/Content/Inside Button");
    ph::RectTransform* rt = inside->getComponent<ph::RectTransform>();
    // Tied to the content's top edge, the button covers 10 to 70 below it and is in view while
    // nothing is scrolled.
    rt->anchor = rt->pivot = {0.5f, 1};
    inside->transform().setLocalPosition({0, -10, 0});  // near the top of the content
    ph::Vec2 p = rt->screenRect().center();
    auto hits = ph::EventSystem::current()->raycastAll(p);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), inside);
    scroll->setScrollOffset(200);  // now above the viewport
    // Worked out again because the button has moved: scrolled by 200 it lies 130 to 190 above the
    // viewport's top edge. It is still active there, so only the clipping can keep the press from
    // it.
    p = rt->screenRect().center();
    for (ph::GameObject* g : ph::EventSystem::current()->raycastAll(p)) EXPECT_NE(g, inside);
}

// ---------------------------------------------------------------- through the game binary

bool dumpLogHas(const json& dump, const std::string& part) {
    for (const json& l : dump["log"])
        if (l.get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// Works with the real program and the game's own assets, and so without AssetsCopy. The temporary
// folder holds the player's data for the whole test, which is how the second launch knows the
// first one's answer.
class FirstLaunch : public ::testing::Test {
protected:
    FirstLaunch() {
        std::string tmpl = (fs::temp_directory_path() / "playhouse-launch-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary directory");
        dir = tmpl;
    }
    ~FirstLaunch() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the game as a player would start it: no scene named, this data directory.
    json play(const std::string& script, const std::string& name) {
        // Named after the run, so the second launch doesn't overwrite the script and dump of the
        // first.
        fs::path scriptFile = dir / (name + ".txt"), dumpFile = dir / (name + ".json");
        std::ofstream(scriptFile) << script;
        std::string cmd = "'" + gameBinary() + "' --script '" + scriptFile.string() + "' --dump '" + dumpFile.string() +
                          "' --data-dir '" + (dir / "data").string() + "' 2>'" + (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        // An EXPECT and not an ASSERT, because an ASSERT returns without a value and can't be used
        // in a function that returns one.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::ifstream in(dumpFile);
        return in ? json::parse(in) : json();
    }
    fs::path dir;
};

TEST_F(FirstLaunch, OpensAtTheAgreementAndAfterAgreeingMovesOnToTheMainMenu) {
    // Reads the dumps the script asks for along the way; play() itself returns only the one
    // written at the end. A missing file gives a null value.
    auto read = [&](const std::string& name) {
        std::ifstream in(dir / name);
        return in ? json::parse(in) : json();
    };
    // Decides which ending is right further down, so the test holds with and without a main menu
    // in the assets.
    bool haveMenu = ph::Assets::exists("scenes/MainMenu.json");
    // Dumps half a second in, then one second after the tap, while the notice is still up. The 2.5
    // seconds more bring it to 3.5, past the three of the notice, and the wait for loading covers
    // a scene still being prepared.
    json last = play("wait 0.5\ndump " + (dir / "before.json").string() +
                         "\ntap @AgreementHealth/Agreement/Agree\nwait 1\ndump " + (dir / "during.json").string() +
                         "\nwait 2.5\nwait load\n",
                     "first");
    json before = read("before.json"), during = read("during.json");
    EXPECT_EQ(before["scene"], "Start");
    const json* page = dumpObject(before, kAgreePage);
    ASSERT_TRUE(page);
    EXPECT_TRUE((*page)["activeInHierarchy"].get<bool>());
    const json* text = dumpObject(before, "AgreementHealth/Agreement/Paper/Viewport/Content");
    ASSERT_TRUE(text);
    EXPECT_THAT((*text)["fields"]["Text"]["text"].get<std::string>(), StartsWith("生效日期"));
    const json* view = dumpObject(before, "AgreementHealth/Agreement/Paper/Viewport");
    ASSERT_TRUE(view);
    EXPECT_GT((*view)["fields"]["ScrollRect"]["maxOffset"].get<float>(), 0.0f) << "the policy is longer than its box";
    // A second after agreeing: the notice, still in the start scene.
    EXPECT_EQ(during["scene"], "Start");
    EXPECT_TRUE((*dumpObject(during, kHealthPage))["activeInHierarchy"].get<bool>());
    EXPECT_FALSE((*dumpObject(during, kAgreePage))["activeInHierarchy"].get<bool>());
    // Three and a half seconds after: position 1 of the scene list.
    if (haveMenu) {
        EXPECT_EQ(last["scene"], "MainMenu");
        EXPECT_TRUE(dumpLogHas(last, "### AGREEMENT: opening scene 1 \"MainMenu\""));
    } else {
        // Until the main menu exists the notice stays and says why.
        EXPECT_EQ(last["scene"], "Start");
        EXPECT_TRUE(dumpLogHas(last, "### AGREEMENT: no scene at position 1 to open"));
    }

    // The next launch remembers the answer: straight to the notice.
    play("wait 0.2\ndump " + (dir / "again.json").string() + "\n", "second");
    // Taken 0.2 seconds after the second start, well within the notice's three seconds, so the
    // health page must be up and the agreement hidden.
    json again = read("again.json");
    EXPECT_FALSE((*dumpObject(again, kAgreePage))["activeInHierarchy"].get<bool>());
    EXPECT_TRUE((*dumpObject(again, kHealthPage))["activeInHierarchy"].get<bool>());
}

}  // namespace
