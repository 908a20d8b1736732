// Cross-promo records: the XML cache files, damaged and crafted ones, the
// games list rebuilt from them, the list helpers and the binary object format.
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "crosspromo/object_serializer.h"
#include "crosspromo/parse_manager.h"
#include "crosspromo_fixture.h"
#include "engine/core/world.h"

using namespace Zephlo;
using namespace crosspromo_test;

namespace {

// ---------------------------------------------------------------- records round trip

TEST_F(CacheTest, ARecordSavedAndLoadedComesBackWholeButForTheInstalledMark) {
    // The mark is set before saving on purpose. Had it reached the file, the loaded record would
    // carry it as true and differ from the expected one, whose mark is false.
    CrossPromoGameItem saved = sampleRecord();
    saved.gamesIDData.isInstalled = true;
    saved.SaveData("game_icon_0");
    CrossPromoGameItem loaded;
    loaded.LoadData("game_icon_0");
    CrossPromoGameItem expected = saved;
    expected.gamesIDData.isInstalled = false;  // never stored
    EXPECT_EQ(loaded, expected);

    // The seeds and the stored keys, in the written order.
    std::string xml = readAll(file("kvp_game_icon_0.xml"));
    std::optional<Save> save = Utils::Deserialize<Save>(xml);
    ASSERT_TRUE(save);
    // Collects the keys in the order the map holds them, so the comparisons below check the order
    // as well as the names. A new, renamed or moved key has to be carried into these lists.
    auto keys = [](const auto& map) {
        std::vector<std::string> out;
        for (const auto& e : map.entries()) out.push_back(e.first);
        return out;
    };
    using V = std::vector<std::string>;
    // Each list is compared whole. The first key of each, such as boolKey or stringKey, is a seed
    // that no field of the record owns; the KEY_ names after it carry the record's fields.
    EXPECT_EQ(keys(save->boolDictionary), V{"boolKey"});
    EXPECT_EQ(keys(save->floatDictionary), (V{"floatKey", "KEY_VERSION_UPDATE"}));
    EXPECT_EQ(keys(save->intDictionary), (V{"intKey", "KEY_CM_GAME_ID", "KEY_GID_GAME_ID", "KEY_TYPE_UPDATE"}));
    EXPECT_EQ(keys(save->stringDictionary),
              (V{"stringKey", "KEY_LOCAL_ICON_URL", "KEY_SERVER_ICON_URL", "KEY_CM_DATE_UPDATE",
                 "KEY_BANNER_PRIORITY_COLUMN", "KEY_SERVER_BIG_BANNER_URL", "KEY_LOCAL_BIG_BANNER_URL",
                 "KEY_SERVER_SMALL_BANNER_URL", "KEY_LOCAL_SMALL_BANNER_URL", "KEY_CM_UPDATED_AT", "KEY_URL_SCHEME",
                 "KEY_APP_ID", "KEY_STORE_URL", "KEY_BUNDLE_ID", "KEY_INTERSTITIAL_LIST", "KEY_GID_UPDATED_AT"}));
    EXPECT_EQ(*save->stringDictionary.find("stringKey"), "empty");
    // The maps in ordinal order, each entry named by its types.
    size_t b = xml.find("<boolDictionary"), f = xml.find("<floatDictionary"), i = xml.find("<intDictionary"),
           s = xml.find("<stringDictionary");
    EXPECT_TRUE(b < f && f < i && i < s) << xml;
    EXPECT_NE(xml.find("KeyValueOfstringboolean"), std::string::npos);
    EXPECT_NE(xml.find("KeyValueOfstringfloat"), std::string::npos);
    EXPECT_NE(xml.find("KeyValueOfstringint"), std::string::npos);
    // The text has to be the short form. A float 1.1 widened to double and printed in full would
    // start 1.10000002, and this search would not find it.
    EXPECT_NE(xml.find("<a:Value>1.1</a:Value>"), std::string::npos);
    EXPECT_NE(xml.find("xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos);
}

// Puts awkward values through Serialize and Deserialize in memory, with no file between them, so a
// failure here points at the text format and not at the file handling.
TEST_F(CacheTest, SavesOfEveryValueRoundTripThroughTheXmlText) {
    Save s = Save::empty();
    // The key uses the map's size before the insertion, which gives each value its own key. The
    // range holds 1e-38, which is below the smallest normal float, and 3.4e38, just under the
    // largest, so neither end may be rounded to zero or infinity.
    for (float v : {0.0f, -0.0f, 1e-38f, 3.4e38f, 0.1f, INFINITY, -INFINITY}) Utils::Set(s, "f" + std::to_string(s.floatDictionary.size()), v);
    // -2147483648 has no positive counterpart in 32 bits, so a reader that parses the digits first
    // and negates afterwards would overflow on it.
    Utils::Set(s, "min", INT32_MIN);
    Utils::Set(s, "max", INT32_MAX);
    Utils::Set(s, "yes", true);
    // An XML parser turns a bare carriage return into a line feed, so the "\r" comes back only if
    // the writer escapes it.
    Utils::Set(s, "ctl", std::string("a\tb\nc\r"));
    Utils::Set(s, "", std::string("an empty key"));
    std::optional<Save> back = Utils::Deserialize<Save>(Utils::Serialize(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    // NaN is added only after the equality check: it compares unequal to itself, so with it in the
    // map two identical saves would differ. That is why it is looked up and tested with isnan.
    Utils::Set(s, "nan", NAN);
    back = Utils::Deserialize<Save>(Utils::Serialize(s));
    ASSERT_TRUE(back && back->floatDictionary.find("nan"));
    EXPECT_TRUE(std::isnan(*back->floatDictionary.find("nan")));
}

// Reads two stored files with a different layout from the one Serialize writes: one indented, the
// other using default namespaces. The reader therefore may not depend on white space between
// elements or on particular prefixes.
TEST_F(CacheTest, FilesOfOtherWritersOfTheLayoutRead) {
    std::optional<Save> a = Utils::Deserialize<Save>(readAll(testData("other_writer_indented.xml")));
    ASSERT_TRUE(a);
    CrossPromoGameItem r(a);
    EXPECT_EQ(r.crossMarketingData.gameID, 7);
    EXPECT_EQ(r.gamesIDData.typeUpdate, -2);
    EXPECT_FLOAT_EQ(r.gamesIDData.versionUpdate, 12.5f);
    EXPECT_EQ(r.crossMarketingData.serverIconURL, "https://games.example.org/farm/icon.png");
    // A bare ampersand is not allowed in XML text, so getting one back here shows that the reader
    // resolves the escaped form.
    EXPECT_EQ(r.gamesIDData.storeURL, "https://store.example.org/app?id=farm&ref=promo");
    EXPECT_EQ(r.gamesIDData.updatedAt, "v3");
    EXPECT_EQ(r.crossMarketingData.localIconURL, "");  // missing keys read as defaults

    std::optional<Save> b = Utils::Deserialize<Save>(readAll(testData("other_writer_default_namespaces.xml")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->stringDictionary.size(), 3u);  // exactly the file's entries: no seeds
    // "?" is the fallback for a missing key, which keeps three outcomes apart: a value with its
    // outer spaces kept, an entry that is there but nil and reads as "", and a key that is absent
    // and would give "?".
    EXPECT_EQ(Utils::GetString(b, "KEY_APP_ID", "?"), "  spaced app  ");
    EXPECT_EQ(Utils::GetString(b, "KEY_URL_SCHEME", "?"), "");  // nil
    EXPECT_EQ(Utils::GetString(b, "KEY_INTERSTITIAL_LIST", "?"), "1|2|<3>|");
    EXPECT_EQ(Utils::GetInt(b, "KEY_GID_GAME_ID", 0), 12);
    EXPECT_TRUE(Utils::GetBool(b, "flag", false));
}

// ---------------------------------------------------------------- damaged files

std::string wrap(const std::string& inner, const std::string& root = "Save",
                 const std::string& ns = "urn:any:Zephlo") {
    // Root name and namespace are parameters so that a case can be wrong in just one of them. With
    // the defaults the root is accepted and the reader goes on to the entries; "urn:other:Library"
    // is already refused at the root.
    return "<" + root + " xmlns=\"" + ns + "\">" + inner + "</" + root + ">";
}
// Builds an entry for any of the four maps, since the element name can be replaced; only the
// default is for whole numbers. Key and value go in unescaped, so they must not contain markup.
std::string intEntry(const std::string& key, const std::string& value, const std::string& name = "KeyValueOfstringint") {
    return "<" + name + "><Key>" + key + "</Key><Value>" + value + "</Value></" + name + ">";
}

// Writes each damaged text as a record file and loads it over a filled record. A failed load has
// to name the file and the cause and leave the record alone; an empty or blank file has to reset
// it to defaults.
TEST_F(CacheTest, DamagedRecordFilesGiveAClearErrorOrDefaultsAndNeverCrash) {
    std::string good = Utils::Serialize(sampleRecord().toSave());
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // null: reads as a record of all defaults
    };
    // Each error is a fragment looked for in the message, so only the telling part is listed. Some
    // values are chosen to tempt a lax parser: 4294967296 is 2^32 and would become 0 when cut to
    // 32 bits, and 0x1p3 is 8 to strtof. The huge case fills the limit with spaces alone, so the
    // tags around them push it over whatever the limit is.
    std::vector<Case> cases = {
        {"empty", "", nullptr},
        {"blank", " \r\n\t ", nullptr},
        {"truncated", good.substr(0, good.size() / 2), "not a readable XML document"},
        {"not XML", "\x89PNG\r\n\x1a\n\x00\x01garbage", "not a readable XML document"},
        {"wrong root", wrap("", "Settings"), "not a Save record of Zephlo"},
        {"a Save of another namespace", wrap("", "Save", "urn:other:Library"), "not a Save record of Zephlo"},
        {"a word for a number", wrap("<intDictionary>" + intEntry("KEY_CM_GAME_ID", "seven") + "</intDictionary>"),
         "intDictionary: entry \"KEY_CM_GAME_ID\": Value \"seven\" is not a whole number"},
        {"beyond 32 bits", wrap("<intDictionary>" + intEntry("KEY_CM_GAME_ID", "4294967296") + "</intDictionary>"),
         "is not a whole number"},
        {"a fraction for a whole number", wrap("<intDictionary>" + intEntry("k", "1.5") + "</intDictionary>"),
         "is not a whole number"},
        {"a word for a yes/no",
         wrap("<boolDictionary>" + intEntry("k", "maybe", "KeyValueOfstringboolean") + "</boolDictionary>"),
         "is not true or false"},
        {"hex for a float",
         wrap("<floatDictionary>" + intEntry("k", "0x1p3", "KeyValueOfstringfloat") + "</floatDictionary>"),
         "is not a number"},
        {"entries of another type", wrap("<intDictionary>" + intEntry("k", "1", "KeyValueOfstringstring") +
                                         "</intDictionary>"),
         "entry \"KeyValueOfstringstring\" where KeyValueOfstringint belongs"},
        {"a key twice", wrap("<intDictionary>" + intEntry("k", "1") + intEntry("k", "2") + "</intDictionary>"),
         "entry \"k\" appears twice"},
        {"no value", wrap("<intDictionary><KeyValueOfstringint><Key>k</Key></KeyValueOfstringint></intDictionary>"),
         "entry \"k\" without its Value"},
        {"huge", wrap("<stringDictionary>" + std::string(Cache::kMaxRecordBytes, ' ') + "</stringDictionary>"),
         "too large for a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(file("kvp_damaged.xml"), c.text);
        // A filled record makes both outcomes visible: after an error any field already
        // overwritten would show, and after an empty file any sample value left behind would.
        CrossPromoGameItem r = sampleRecord();
        if (c.error) {
            try {
                r.LoadData("damaged");
                // Reached only when the load did not throw. It marks the test as failed but does
                // not stop it, so the remaining cases still run. An exception of another type is
                // not caught here and fails the test too.
                ADD_FAILURE() << "no error";
            } catch (const CacheError& e) {
                std::string msg = e.what();
                EXPECT_NE(msg.find(file("kvp_damaged.xml").string()), std::string::npos) << msg;
                EXPECT_NE(msg.find(c.error), std::string::npos) << msg;
            }
            EXPECT_EQ(r, sampleRecord());  // the record in memory is as it was
        } else {
            r.LoadData("damaged");
            EXPECT_EQ(r, CrossPromoGameItem());
        }
    }
}

// Drives the manager through its failure callbacks, which fall back on the records in the cache.
// The count of icon record files sets how many indexes are tried, and each index that cannot be
// read is logged and skipped.
TEST_F(CacheTest, TheGamesListIsRebuiltFromTheIconRecordsInIndexOrderSkippingDamagedOnes) {
    ph::World world;
    auto* manager = world.createObject("Parse")->addComponent<ParseManager>();
    EXPECT_EQ(ParseManager::instance(), manager);
    manager->GameID = 2;
    // Counting the calls, and not just noting one, lets the test tell no notice, one notice and a
    // repeated notice apart.
    int told = 0;
    ParseManager::RequestResult result{};
    manager->OnCompleteAllRequests.add([&](ParseManager::RequestResult r) {
        ++told;
        result = r;
    });

    // An empty cache: nothing to tell.
    manager->OnConnectionError();
    EXPECT_TRUE(manager->games().empty());
    EXPECT_TRUE(manager->NoGameToPromote());
    EXPECT_FALSE(manager->PromoGame());
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(logHas("### PARSE MANAGER: No Internet connection"));

    // Index order, whatever the listing's order (10 sorts before 2).
    for (int i : {3, 1, 0, 2}) writeRecord("game_icon_" + std::to_string(i), sampleRecord(i));
    // Overwrites the good record 1 from the line above. The file still counts by its name, so four
    // files mean that indexes 0 to 3 are tried and game 3 is reached although 1 fails.
    writeAll(file("kvp_game_icon_1.xml"), "<Save xmlns=\"urn:x:Zephlo\"><intDictionary>");  // damaged
    writeAll(file("kvp_other.xml"), "not counted");
    manager->OnError();
    ASSERT_EQ(manager->games().size(), 3u);
    EXPECT_EQ(manager->games()[0].gamesIDData.gameID, 0);
    EXPECT_EQ(manager->games()[1].gamesIDData.gameID, 2);
    EXPECT_EQ(manager->games()[2].gamesIDData.gameID, 3);
    EXPECT_TRUE(logHas("kvp_game_icon_1.xml: not a readable XML document"));
    EXPECT_EQ(told, 1);
    // The result tells which callback led to the reload: OnError reports SERVER_ERROR even though
    // games were found in the cache.
    EXPECT_EQ(result, ParseManager::RequestResult::SERVER_ERROR);

    // This game is left out of the promoted list, but may still be the promo game.
    std::vector<int> listed;
    for (auto& g : manager->GetGamesList()) listed.push_back(g.gamesIDData.gameID);
    // GameID is still 2 here, so of the games 0, 2 and 3 only 0 and 3 are listed, while games()
    // goes on holding all three.
    EXPECT_EQ(listed, (std::vector<int>{0, 3}));
    // games() hands out the manager's own entries, so this mark stays in place for the PromoGame
    // call below. With game 0 marked, the answer is 2, this game's own id, and not 3.
    manager->games()[0].gamesIDData.isInstalled = true;
    manager->GameID = 2;
    ASSERT_TRUE(manager->PromoGame());
    EXPECT_EQ(manager->PromoGame()->gamesIDData.gameID, 2);

    // A gap: the count says 1, so only index 0 is tried, and it is missing.
    for (int i : {0, 2, 3}) fs::remove(file("kvp_game_icon_" + std::to_string(i) + ".xml"));
    // The damaged kvp_game_icon_1.xml is the one icon record left, which makes the count 1. The
    // three games of the earlier load must be gone afterwards: a reload replaces the list and does
    // not add to it.
    manager->LoadLocalData();
    EXPECT_TRUE(manager->games().empty());
    EXPECT_TRUE(logHas("kvp_game_icon_0.xml: no such record file"));
}

TEST_F(CacheTest, IdsThatCouldLeaveTheDataDirectoryAreRefused) {
    // Lists every path below a directory. The order in which a directory is walked is unspecified,
    // so the paths are sorted to make two listings comparable.
    auto listing = [](const fs::path& dir) {
        std::vector<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Taken over the whole of root, so that a file written a level above its proper place would be
    // noticed as well.
    const std::vector<std::string> before = listing(root);
    // The id with a NUL needs its length spelled out, because the literal alone would end at "n".
    // Two dots in a row are refused even inside a name, as in "a..b", while the single dot of
    // "a.b-c" below is fine.
    const std::vector<std::string> ids = {"../escape", "a/b", "/etc/x", "a\\b", "..", "a..b", "x\ny",
                                          std::string("n\0ul", 4), ""};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        CrossPromoGameItem r = sampleRecord();
        EXPECT_FALSE(Cache::isSafeId(id));
        EXPECT_THROW(r.SaveData(id), CacheError);
        EXPECT_THROW(r.LoadData(id), CacheError);
        // Asking whether a record exists answers false for a refused id, where saving, loading and
        // setting throw. Callers can ask without a try block.
        EXPECT_FALSE(r.ExistSaveData(id));
        EXPECT_THROW(r.SetData(sampleRecord(), id), CacheError);
    }
    EXPECT_EQ(listing(root), before);  // nothing written anywhere
    EXPECT_TRUE(Cache::isSafeId("game_icon_12"));
    EXPECT_TRUE(Cache::isSafeId("a.b-c"));
}

// ---------------------------------------------------------------- helpers

TEST(CrossPromoUtils, NumberListsAndTypedSetters) {
    // The bar ends each number and does not merely separate them, so the last one has it too.
    EXPECT_EQ(Utils::ConvertIntListToString({1, 2, 3}), "1|2|3|");
    EXPECT_EQ(Utils::ConvertIntListToString({}), "");
    struct Case {
        const char* text;
        std::vector<int32_t> list;
    } cases[] = {{"", {}}, {"7", {}}, {"4|5|", {4, 5}}, {"4|5", {4}}, {"-1|0|", {-1, 0}}};
    // A number counts only once its bar has been read: "4|5|" gives 4 and 5, "4|5" gives just 4,
    // and "7" gives nothing. Text written by ConvertIntListToString ends in a bar and so loses
    // nothing.
    for (const Case& c : cases) EXPECT_EQ(Utils::ConvertStringToIntList(c.text), c.list) << c.text;
    EXPECT_THROW(Utils::ConvertStringToIntList("x|"), std::invalid_argument);

    std::optional<Save> slot = Save();
    Save before = *slot;
    Utils::Set(slot, "d", 2.5);          // a double: ignored
    // The setter goes by the type and not by the value: 5 would fit in 32 bits, yet a 64-bit
    // number is dropped without an error.
    Utils::Set(slot, "l", int64_t{5});  // a 64-bit number: ignored
    EXPECT_EQ(*slot, before);
    Utils::Set(slot, "intKey", 4);
    Utils::Set(slot, "new", std::string("v"));
    // Setting a key that exists changes its value in place. intKey is still the first entry, which
    // keeps the written order stable.
    EXPECT_EQ(slot->intDictionary.entries().front(), (std::pair<std::string, int32_t>{"intKey", 4}));
    EXPECT_EQ(Utils::GetString(slot, "new", ""), "v");
    std::optional<Save> none;
    // Setting on an empty optional does not create a Save, and reading from it gives the caller's
    // fallback, here 9.
    Utils::Set(none, "k", 1);
    EXPECT_FALSE(none);
    EXPECT_EQ(Utils::GetInt(none, "k", 9), 9);
}

// ---------------------------------------------------------------- binary objects

TEST(CrossPromoBinary, RecordsRoundTripAndBadInputIsAnErrorNotACrash) {
    CrossPromoGameItem item = sampleRecord();
    // Unlike the XML record, the binary form carries the installed mark, so the item has to come
    // back equal with the mark still true.
    item.gamesIDData.isInstalled = true;
    EXPECT_EQ(Utilities::DeserializeObject<CrossPromoGameItem>(Utilities::SerializeObject(item)), item);
    Save save = item.toSave();
    EXPECT_EQ(Utilities::DeserializeObject<Save>(Utilities::SerializeObject(save)), save);
    // Three bytes fill four characters exactly. Two bytes leave one "=" of padding and a single
    // byte leaves two, so these three lines cover each ending.
    EXPECT_EQ(Base64::encode("Man"), "TWFu");
    EXPECT_EQ(Base64::encode("Ma"), "TWE=");
    EXPECT_EQ(Base64::decode("TQ=="), "M");

    std::string bytes = BinaryObject::write(item.gamesIDData);
    std::string lengthTooBig = bytes;
    // The position depends on the type name's length, so it is computed: with a name of 14
    // characters the byte changed is at index 20. The new value makes a stored length run past the
    // end of the buffer.
    lengthTooBig[6 + std::string(BinaryObject::Contract<GamesID>::name).size()] = '\x7f';
    std::string badBool = bytes;
    // The last byte written belongs to a yes/no, for which only 0 and 1 are valid.
    badBool.back() = '\x02';
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"bad Base64", "T*Fu", "Base64: bad character"},
        {"Base64 cut short", "TWF", "not a multiple of four"},
        {"padding inside", "TQ==TWFu", "Base64: bad character"},
        {"another type", Utilities::SerializeObject(item.crossMarketingData), "where a Zephlo.GamesID belongs"},
        {"not ours", Base64::encode("hello world!"), "not one of ours"},
        {"short", Base64::encode(bytes.substr(0, bytes.size() - 3)), "cut short"},
        {"trailing bytes", Base64::encode(bytes + "xyz"), "bytes beyond its end"},
        {"length beyond the buffer", Base64::encode(lengthTooBig), "cut short"},
        {"a yes/no of 2", Base64::encode(badBool), "neither 0 nor 1"},
    };
    // The inputs go from bad text to bad content: first strings that are not proper Base64, then
    // proper Base64 around bytes of the wrong type, the wrong length or a wrong value. Each must
    // give an ObjectFormatError with its own message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Utilities::DeserializeObject<GamesID>(c.text);
            ADD_FAILURE() << "no error";
        } catch (const ObjectFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // 8388608 characters, a multiple of four and all from the Base64 alphabet, so neither the bad
    // character nor the length rule can be what refuses them.
    EXPECT_THROW(Utilities::DeserializeObject<GamesID>(std::string(8u << 20, 'A')), ObjectFormatError);
}

// Random and mutated input for the two readers, for a while: they must only
// ever answer with their own errors (the sanitizer builds watch the memory).
TEST(CrossPromoFuzz, TheReadersSurviveRandomAndMutatedBytes) {
    // The fixed seed gives a build the same sequence of inputs each time, so a failure can be met
    // again. Only how far the sequence gets depends on the machine's speed.
    std::mt19937 rng(12345);
    std::vector<std::string> seeds = {Utils::Serialize(sampleRecord().toSave()),
                                      BinaryObject::write(sampleRecord()), BinaryObject::write(Save())};
    // Takes its text by value, so the seeds stay intact. It makes one to eight edits: replace a
    // byte, erase up to 16, insert up to four copies of one, or cut the rest off. The loop ends
    // early on an empty string, because the remainder by a size of zero is undefined.
    auto mutate = [&](std::string s) {
        std::uniform_int_distribution<int> op(0, 3), byte(0, 255);
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < edits && !s.empty(); ++k) {
            size_t at = rng() % s.size();
            switch (op(rng)) {
                case 0: s[at] = static_cast<char>(byte(rng)); break;
                case 1: s.erase(at, 1 + rng() % 16); break;
                case 2: s.insert(at, 1 + rng() % 4, static_cast<char>(byte(rng))); break;
                default: s.resize(at); break;
            }
        }
        return s;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    long runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Each fourth run uses up to 255 random bytes, the others a mutated seed. As there are
        // three seeds, runs 1, 2, 3 and 5 take seeds 1, 2, 0 and 2, so all of them get their turn.
        std::string input = runs % 4 == 0 ? std::string(rng() % 256, '\0') : mutate(seeds[runs % seeds.size()]);
        if (runs % 4 == 0)
            for (char& c : input) c = static_cast<char>(rng());
        // Each reader has its own try block, so an error from one does not keep the same input
        // from the next. Only the reader's own error type is caught; any other exception ends the
        // test as a failure.
        try {
            Utils::Deserialize<Save>(input);
        } catch (const CacheError&) {
        }
        try {
            BinaryObject::read<CrossPromoGameItem>(input);
        } catch (const ObjectFormatError&) {
        }
        try {
            BinaryObject::read<Save>(input);
        } catch (const ObjectFormatError&) {
        }
        try {
            // Encoding the input first gets it past the Base64 decoder, so the damaged bytes reach
            // the object reader behind it.
            Utilities::DeserializeObject<Save>(Base64::encode(input));
        } catch (const ObjectFormatError&) {
        }
        ++runs;
    }
    EXPECT_GT(runs, 0);
}

}  // namespace
