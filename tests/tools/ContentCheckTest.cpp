// The content check over small content folders written by the tests: a clean folder passes, and
// each kind of fault, made in a copy of it, gives exactly the findings it should (kind, file and
// record); the walk of an episode over branches and escapes; several folders searched in order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "check/ContentCheck.h"
#include "content/EpisodeWalk.h"
#include "platform/resources.h"
#include "presentation/SoundManager.h"
#include "presentation/SpriteManager.h"

using namespace Quillmoth;
namespace fs = std::filesystem;

namespace {

using kKIND = ContentFinding::kKIND;

// These paths are relative to the content folder. The same strings serve for writing the files and
// for the file names expected in the findings.
constexpr const char* kEpisode = "Scripts/Story/PROLOGUE.json";
constexpr const char* kSelect = "Scripts/SELECT.json";
constexpr const char* kDirections = "Scripts/DIRECTION_SEQ.json";
constexpr const char* kLocal = "Scripts/STRING_LOCAL.json";
constexpr const char* kServer = "Scripts/STRING_SERVER.json";

// Gives a text in each of the four languages, with a prefix that tells them apart. A case that
// wants a missing language erases or empties one afterwards.
Json Lines(const std::string& text) {
    return Json{{"KOREAN", "ko " + text},
                {"ENGLISH", "en " + text},
                {"SPANISH", "es " + text},
                {"RUSSIAN", "ru " + text}};
}

// The mark is stored in SCRIPT.SELECT_TYPE: 0 for the common part, another number for the branch
// of the option whose caption carries the same mark.
Json Record(int index, int mark, const std::string& text) {
    Json script = Lines(text);
    script["SELECT_TYPE"] = mark;
    return Json{{"INDEX", index}, {"SCRIPT", script}};
}

// A small but complete content folder: one prologue with a two-option choice, every kind of
// picture, clip and sound an episode can name, both text tables and the game's own sounds.
//   1 speaker 2 on bg_a with bgm_a, character 2 (body 1, face 2, emotion 1), face chip 2
//   2 asks group 10: option 101 (caption 3, mark 1), option 102 (caption 6, mark 2)
//   4, 5 branch of 101 (illustration il_a, cut-scene cs_a); 7 branch of 102 (video vd_a)
//   8 common part: screen effect fx_a, sound effect sfx_a, music fades out
struct Content {
    // The tables are kept as plain JSON and not as typed records, so that a case can put in what
    // no typed record could hold, such as an object in place of the list or text in place of a
    // number.
    Json directions = Json::array();
    Json select = Json::array();
    Json episode = Json::array();
    Json local = Json::array();
    // Write leaves the file out while this is empty, and the clean content passes without it.
    std::optional<Json> server;
    std::map<std::string, std::string> files;  // other files: path -> contents

    Content() {
        // TYPE 0 makes the episode a prologue. The case that sets it to 1 shows the difference:
        // the prologue marker then ends the path.
        directions.push_back({{"INDEX", 1},
                              {"DIRECTION_FILE", "PROLOGUE"},
                              {"TYPE", 0},
                              {"SCENE_NUMBER", {{"CURRENT", 0}, {"NEXT", 1}}}});
        // BUTTON_INDEX is the INDEX of the caption record and SELECT_INDEX the number of the
        // option. The mark of the branch is not stored here; it is read from the caption, so
        // option 101 gets mark 1 from record 3.
        select.push_back({{"GROUP_CODE", 10}, {"SELECT_INDEX", 101}, {"BUTTON_INDEX", 3}});
        select.push_back({{"GROUP_CODE", 10}, {"SELECT_INDEX", 102}, {"BUTTON_INDEX", 6}});

        Json r1 = Record(1, 0, "hello");
        r1["BG"] = {{"IMAGE_NAME", "bg_a"}, {"EFFECT", 2}};
        r1["SOUND"] = {{"BGM", "bgm_a"}};
        // The numbers select files: CODE 2 the folder Char_2, BODY 1 body_1.png, FACE 2
        // face_2.png. EMOTION 1 stands for the atlas sprites whose names begin with Emotion1_.
        r1["CHARACTER"] = {{"CODE", 2}, {"BODY", 1}, {"FACE", 2}, {"EMOTION", 1}};
        // Points at row 2 of the text table, which holds the speaker's name.
        r1["SCRIPT"]["NAME_CODE"] = 2;
        r1["SCRIPT"]["FACE_CHIP"] = 2;
        episode.push_back(r1);
        Json r2 = Record(2, 0, "which way?");
        r2["SELECT"] = {{"GROUP_CODE", 10}};
        episode.push_back(r2);
        episode.push_back(Record(3, 1, "left"));
        Json r4 = Record(4, 1, "left one");
        // TYPE decides where the name is looked for. Types 0 and 1 name a picture in
        // Textures/Illust, type 2 a clip in Video.
        r4["ILLUST"] = {{"TYPE", 0}, {"IMAGE_NAME", "il_a"}};
        episode.push_back(r4);
        Json r5 = Record(5, 1, "left two");
        r5["ILLUST"] = {{"TYPE", 1}, {"IMAGE_NAME", "cs_a"}, {"POS_X", 10}};
        episode.push_back(r5);
        episode.push_back(Record(6, 2, "right"));
        Json r7 = Record(7, 2, "right one");
        r7["ILLUST"] = {{"TYPE", 2}, {"IMAGE_NAME", "vd_a"}};
        episode.push_back(r7);
        // Mark 0 brings the two branches together again. Option 101 arrives from record 5 by
        // passing over 6 and 7, option 102 directly from 7.
        Json r8 = Record(8, 0, "together again");
        r8["SCREEN_EFFECT"] = {{"IMAGE_NAME", "fx_a"}, {"EFFECT", 2}};
        // \"1\" is no file name here but the fade-out, so no Sounds/BGM/1.ogg is written and the
        // clean content still has no finding.
        r8["SOUND"] = {{"BGM", "1"}, {"SFX", "sfx_a"}};
        episode.push_back(r8);

        // Row 1 is the name of the episode, row 2 the name that record 1 gives with NAME_CODE.
        local.push_back({{"INDEX", 1}, {"SCRIPT", Lines("The Prologue")}});
        local.push_back({{"INDEX", 2}, {"SCRIPT", Lines("Ren")}});

        // One letter is enough as contents, because these files have to exist and no more. The
        // look-effect cases, where the size of the picture counts, replace bg_a.png with a real
        // PNG header.
        for (const char* f :
             {"Textures/BG/bg_a.png", "Sounds/BGM/bgm_a.ogg", "Textures/Character/Char_2/body_1.png",
              "Textures/Character/Char_2/face_2.png", "Textures/Character/Char_2/eyes_1.png",
              "Textures/Character/Char_2/eyes_2.png", "Textures/Character/Char_2/mouth_1.png",
              "Textures/Character/Char_2/mouth_2.png", "Textures/FaceChip/2.png", "Textures/Illust/il_a.png",
              "Textures/Illust/cs_a.png", "Video/vd_a.mp4", "Textures/ScreenEffect/fx_a.png",
              "Sounds/SFX/sfx_a.wav"}) {
            files[f] = "x";
        }
        files["Atlas/Emotion.json"] = R"({"sprites": {"Emotion1_1": {"x": 0}, "Emotion1_2": {"x": 8}}})";
        // The names come from the enums themselves, so a sound added to the game gets its file
        // here without a change to the tests.
        for (const auto& [name, value] : EnumInfoOf<SoundManager::kBGM>().Members())
            files["Sounds/BGM/" + name + ".ogg"] = "x";
        for (const auto& [name, value] : EnumInfoOf<SoundManager::kSFX>().Members())
            files["Sounds/SFX/" + name + ".wav"] = "x";
    }

    Json& At(int index) {
        for (Json& r : episode) {
            // Elements that are no objects are passed over, since a case may add a bare number.
            // With repeated numbers the first record is returned.
            if (r.is_object() && r["INDEX"] == index) return r;
        }
        // A case that names a record which does not exist stops here, instead of changing nothing
        // and testing the clean content. The reference returned above points into the array, so do
        // not keep it across a push_back to episode.
        throw std::runtime_error("no record " + std::to_string(index));
    }
};

// The first bytes of a PNG file of that size (all the check reads of a picture).
std::string PngHeader(uint32_t w, uint32_t h) {
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The 16 bytes are 8 of signature, 4 of chunk length and the 4 letters IHDR.
    std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (uint32_t v : {w, h}) {
        // PNG stores numbers with the highest byte first, so a width of 720 becomes 00 00 02 D0.
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xFF);
    }
    // The last five bytes of the header chunk: 8 bits per channel, colour type 6 for RGBA, and
    // zero for compression, filter and interlace.
    return png + std::string("\x08\x06\0\0\0", 5);
}

// A finding reduced to what a case expects of it.
using Key = std::tuple<std::string, std::string, int>;  // kind, file, index

// Builds an expected key in the same form as ContentCheckTest::Keys. The kind is stored by name so
// that a failed comparison prints something readable.
Key K(kKIND kind, const std::string& file, int index) {
    return {std::string(EnumName(kind)), file, index};
}

std::string Describe(const std::vector<ContentFinding>& findings) {
    std::ostringstream s;
    for (const ContentFinding& f : findings) {
        s << "  " << EnumName(f.kind) << " " << f.file << ":" << f.index << ": " << f.message << "\n";
    }
    return s.str();
}

// A test fills a Content, changes it, lets Write turn it into a folder under m_Root and runs the
// check over the returned path. Keys reduces the findings to a form that can be compared with the
// expected ones.
class ContentCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test contains a slash, as in
        // FindsExactlyTheFault/GapInNumbers, which would otherwise be taken as a folder and a
        // subfolder.
        std::replace(name.begin(), name.end(), '/', '_');
        m_Root = fs::temp_directory_path() / ("qm-check-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(m_Root);
    }
    void TearDown() override { fs::remove_all(m_Root); }

    // Writes a content folder under the test's root and returns its path.
    std::string Write(const Content& c, const std::string& folderName = "content") {
        // The folder is not emptied first. A test that writes several contents under one name has
        // to remove the folder in between, or files of the earlier one remain and hide a missing
        // file.
        const fs::path folder = m_Root / folderName;
        WriteFile(folder, kDirections, c.directions.dump(1));
        WriteFile(folder, kSelect, c.select.dump(1));
        WriteFile(folder, kEpisode, c.episode.dump(1));
        WriteFile(folder, kLocal, c.local.dump(1));
        if (c.server) WriteFile(folder, kServer, c.server->dump(1));
        // These come after the tables, so an entry with the path of a table would replace it.
        for (const auto& [path, text] : c.files)
            WriteFile(folder, path, text);
        return folder.string();
    }
    static void WriteFile(const fs::path& folder, const std::string& path, const std::string& text) {
        const fs::path file = folder / path;
        // A case may name files in folders that nothing else has created, such as Prefabs/UI.
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::vector<Key> Keys(const std::vector<ContentFinding>& findings) {
        std::vector<Key> keys;
        for (const ContentFinding& f : findings)
            keys.push_back({std::string(EnumName(f.kind)), f.file, f.index});
        // Sorting makes the comparison independent of the order of the findings. Repeats are kept,
        // so a fault that is expected to give the same key twice fails if it is found once.
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    fs::path m_Root;  // this test's folders
};

TEST_F(ContentCheckTest, CleanContentHasNoFindings) {
    ContentCheck check({Write(Content())});
    const std::vector<ContentFinding> findings = check.Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    EXPECT_EQ(check.Summary().episodes, 1);
    // The counts follow from the content above: records 1 to 8, the two options of group 10, one
    // direction row and the two rows of the local text table.
    EXPECT_EQ(check.Summary().records, 8);
    EXPECT_EQ(check.Summary().options, 2);
    EXPECT_EQ(check.Summary().directions, 1);
    EXPECT_EQ(check.Summary().texts, 2);
}

// One fault per case, made in a copy of the clean content, and exactly the findings it causes.
struct FaultCase {
    const char* name;
    // Changes a fresh copy of the clean content, so the cases do not depend on each other or on
    // their order.
    std::function<void(Content&)> make;
    // The complete set of findings in any order. An empty list marks a variation that is correct
    // and must pass.
    std::vector<Key> expected;
};

// GoogleTest finds this function through the namespace of the type and uses it to print the
// parameter; without it the raw bytes of the struct would appear.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<FaultCase>& FaultCases() {
    // A gap is reported under the number that is missing. When record 8 is renumbered to 9, the
    // gap is at 8, and 9 counts as unreachable because both paths look for 8 and end there. Being
    // a local static, the list is built at the first call and does not depend on the order in
    // which globals are set up.
    static const std::vector<FaultCase> cases = {
        // ---- numbering
        {"GapInNumbers",
         [](Content& c) { c.At(8)["INDEX"] = 9; },
         {K(kKIND::IndexGap, kEpisode, 8), K(kKIND::Unreachable, kEpisode, 9)}},
        {"RepeatedNumber",
         [](Content& c) { c.episode.push_back(c.At(4)); },
         {K(kKIND::IndexDuplicate, kEpisode, 4)}},
        // ---- choices and branches
        {"GroupWithoutOptions",
         [](Content& c) {
             // The finding belongs to the record that asks, since the option table has no row for
             // group 99 to point at. Record 8 is the last one, so no record behind it becomes
             // unreachable.
             c.At(8)["SELECT"] = {{"GROUP_CODE", 99}};
         },
         {K(kKIND::UnknownChoiceGroup, kEpisode, 8)}},
        {"CaptionNotInEpisode",
         [](Content& c) {
             // The episode ends at record 8, so caption 30 does not exist. This too is reported at
             // record 2, which asks the group, and not in the option table.
             c.select.push_back({{"GROUP_CODE", 10}, {"SELECT_INDEX", 103}, {"BUTTON_INDEX", 30}});
         },
         {K(kKIND::MissingCaption, kEpisode, 2)}},
        // The first branch record carries the other option's mark: option 101 plays it, and then
        // its own record 5 is passed over as another branch.
        {"BranchStartsWithOtherMark",
         [](Content& c) { c.At(4)["SCRIPT"]["SELECT_TYPE"] = 2; },
         {K(kKIND::BranchMark, kEpisode, 4), K(kKIND::Unreachable, kEpisode, 5)}},
        {"BranchStartsWithUnknownMark",
         [](Content& c) { c.At(7)["SCRIPT"]["SELECT_TYPE"] = 3; },
         {K(kKIND::BranchMark, kEpisode, 7)}},
        // Both options marked 1: the second caption repeats the mark and is played as a line of the
        // first option's branch.
        {"TwoOptionsOneMark",
         [](Content& c) {
             // Record 7 has to change together with its caption. The two expected findings have
             // the same key, and Keys counts both.
             c.At(6)["SCRIPT"]["SELECT_TYPE"] = 1;
             c.At(7)["SCRIPT"]["SELECT_TYPE"] = 1;
         },
         {K(kKIND::BranchMark, kEpisode, 6), K(kKIND::BranchMark, kEpisode, 6)}},
        {"CaptionWithoutMark",
         [](Content& c) { c.At(3)["SCRIPT"]["SELECT_TYPE"] = 0; },
         {K(kKIND::BranchMark, kEpisode, 3)}},
        {"StrayMarkAfterBranch",
         [](Content& c) {
             // After a branch the walk passes over records until it meets mark 0, so mark 5 is
             // skipped from both sides. Record 9 gives the paths a place to join again, which
             // leaves 8 as the one record that is not reached.
             c.At(8)["SCRIPT"]["SELECT_TYPE"] = 5;
             c.episode.push_back(Record(9, 0, "end"));
         },
         {K(kKIND::BranchMark, kEpisode, 8), K(kKIND::Unreachable, kEpisode, 8)}},
        // ---- reachability
        {"FailureEndsThePath",
         [](Content& c) { c.At(4)["ESCAPE"] = 2; },
         {K(kKIND::Unreachable, kEpisode, 5)}},
        {"PrologueMarkerGoesOnInAPrologue", [](Content& c) { c.At(4)["ESCAPE"] = 1; }, {}},
        {"PrologueMarkerEndsAMainEpisode",
         [](Content& c) {
             // The same marker as in the case before, but TYPE 1 makes this a main episode, where
             // it ends the path at record 4. Record 8 is still reached through option 102.
             c.At(4)["ESCAPE"] = 1;
             c.directions[0]["TYPE"] = 1;
         },
         {K(kKIND::Unreachable, kEpisode, 5)}},
        // ---- pictures, clips, sounds
        {"MissingBackground",
         [](Content& c) { c.files.erase("Textures/BG/bg_a.png"); },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"MissingBodyUsedTwice",
         [](Content& c) {
             c.files.erase("Textures/Character/Char_2/body_1.png");
             // Records 1 and 2 now both need the missing body, yet one finding is expected, at the
             // record that uses it first.
             c.At(2)["CHARACTER"] = {{"CODE", 2}, {"BODY", 1}};
         },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"MissingFace",
         [](Content& c) { c.files.erase("Textures/Character/Char_2/face_2.png"); },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"MissingEyeFrame",
         [](Content& c) { c.files.erase("Textures/Character/Char_2/eyes_2.png"); },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"MissingMouthFrame",
         [](Content& c) { c.files.erase("Textures/Character/Char_2/mouth_1.png"); },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"SlotTemplateAsksThreeEyeFrames",
         [](Content& c) {
             // The template decides how many frames a character needs: three entries in
             // textureOfEyes ask for a third eye picture, while Char_2 has two. Without a template
             // two eye frames are looked for, as MissingEyeFrame shows.
             c.files["Prefabs/UI/Story/UICharacterSlot.json"] =
                 R"({"name": "UICharacterSlot", "components": [{"type": "UICharacterSlot",
                     "textureOfEyes": ["a", "b", "c"], "textureOfMouth": ["a", "b"], "spritesOfEmotion": ["a"]}]})";
         },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"CharacterWithoutFolder",
         [](Content& c) {
             // Body and face of character 7 are both missing along with the folder, but this gives
             // a single finding for the character.
             c.At(5)["CHARACTER"] = {{"CODE", 7}, {"BODY", 1}, {"FACE", 1}};
         },
         {K(kKIND::MissingPicture, kEpisode, 5)}},
        {"MissingEmotionSprite",
         [](Content& c) { c.At(1)["CHARACTER"]["EMOTION"] = 3; },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"MissingFaceChip",
         [](Content& c) { c.files.erase("Textures/FaceChip/2.png"); },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
        {"FaceChipFromTheAtlas",
         [](Content& c) {
             // The sprite \"2\" in the atlas takes the place of the single picture. This atlas
             // ends in .asset and the emotion atlas in .json; both hold the same kind of JSON.
             c.files.erase("Textures/FaceChip/2.png");
             c.files["Atlas/FaceChip.asset"] = R"({"sprites": {"2": {"x": 0}}})";
         },
         {}},
        {"MissingIllustration",
         [](Content& c) { c.files.erase("Textures/Illust/il_a.png"); },
         {K(kKIND::MissingPicture, kEpisode, 4)}},
        {"MissingCutScene",
         [](Content& c) { c.files.erase("Textures/Illust/cs_a.png"); },
         {K(kKIND::MissingPicture, kEpisode, 5)}},
        {"MissingScreenEffect",
         [](Content& c) { c.files.erase("Textures/ScreenEffect/fx_a.png"); },
         {K(kKIND::MissingPicture, kEpisode, 8)}},
        {"MissingVideo",
         [](Content& c) { c.files.erase("Video/vd_a.mp4"); },
         {K(kKIND::MissingClip, kEpisode, 7)}},
        {"VideoBesideTheIllustrations",
         [](Content& c) {
             // A clip may also lie in the folder of the illustrations, so removing it from Video
             // alone is no fault.
             c.files.erase("Video/vd_a.mp4");
             c.files["Textures/Illust/vd_a.mp4"] = "x";
         },
         {}},
        {"MissingMusic",
         [](Content& c) { c.files.erase("Sounds/BGM/bgm_a.ogg"); },
         {K(kKIND::MissingSound, kEpisode, 1)}},
        {"MissingSoundEffect",
         [](Content& c) { c.files.erase("Sounds/SFX/sfx_a.wav"); },
         {K(kKIND::MissingSound, kEpisode, 8)}},
        // Built-in music may name its whole path; a built-in story effect is named by its path.
        {"SoundsNamedByTheirPath",
         [](Content& c) {
             // The path is given without an extension and leads to the same two files that the
             // plain names reach.
             c.At(1)["SOUND"]["BGM"] = "Sounds/BGM/bgm_a";
             c.At(8)["SOUND"]["SFX"] = "Sounds/SFX/sfx_a";
         },
         {}},
        {"MissingSoundNamedByItsPath",
         [](Content& c) { c.At(8)["SOUND"]["SFX"] = "Sounds/SFX/sfx_b"; },
         {K(kKIND::MissingSound, kEpisode, 8)}},
        {"MissingGameSound",
         [](Content& c) { c.files.erase("Sounds/SFX/CHOICE.wav"); },
         {K(kKIND::MissingSound, "Sounds/SFX/CHOICE.wav", 0)}},
        {"PictureNameLeavesTheFolder",
         [](Content& c) { c.At(1)["BG"]["IMAGE_NAME"] = "../../secret"; },
         {K(kKIND::BadField, kEpisode, 1)}},
        // ---- directions
        {"DirectionWithoutEpisode",
         [](Content& c) {
             // The fault lies in the row that names a file which does not exist, so the finding is
             // placed in the direction table under the row's INDEX.
             c.directions.push_back({{"INDEX", 2}, {"DIRECTION_FILE", "EPISODE_09"}, {"TYPE", 1}});
         },
         {K(kKIND::MissingEpisode, kDirections, 2)}},
        {"RepeatedDirectionNumber",
         [](Content& c) {
             // It names an episode that exists, so the repeated number is the only thing to
             // report.
             c.directions.push_back({{"INDEX", 1}, {"DIRECTION_FILE", "PROLOGUE"}, {"TYPE", 1}});
         },
         {K(kKIND::IndexDuplicate, kDirections, 1)}},
        // ---- texts
        {"RepeatedTextRow",
         [](Content& c) {
             c.local.push_back({{"INDEX", 2}, {"SCRIPT", Lines("again")}});
         },
         {K(kKIND::IndexDuplicate, kLocal, 2)}},
        {"SpeakerNameMissing", [](Content& c) { c.local.erase(1); }, {K(kKIND::MissingText, kLocal, 2)}},
        {"EpisodeNameMissingInTheContentTable",
         [](Content& c) {
             // Once this table exists, the name of the episode is looked for in it. Row 1 of the
             // local table does not make up for the missing one, and the finding names the server
             // table.
             c.server = Json::array({{{"INDEX", 2}, {"SCRIPT", Lines("Ren")}}});
         },
         {K(kKIND::MissingText, kServer, 1)}},
        {"TextRowLacksALanguage",
         [](Content& c) { c.local[0]["SCRIPT"].erase("SPANISH"); },
         {K(kKIND::MissingText, kLocal, 1)}},
        {"LineLacksALanguage",
         [](Content& c) { c.At(4)["SCRIPT"]["RUSSIAN"] = ""; },
         {K(kKIND::MissingText, kEpisode, 4)}},
        {"CaptionWithoutText",
         [](Content& c) {
             // Each missing language is a finding of its own, so four equal keys are expected for
             // the one caption.
             for (const char* language : {"KOREAN", "ENGLISH", "SPANISH", "RUSSIAN"})
                 c.At(6)["SCRIPT"].erase(language);
         },
         {K(kKIND::MissingText, kEpisode, 6), K(kKIND::MissingText, kEpisode, 6),
          K(kKIND::MissingText, kEpisode, 6), K(kKIND::MissingText, kEpisode, 6)}},
        {"StepWithoutLineNeedsNoText",
         [](Content& c) {
             // A record without SCRIPT shows a picture and says nothing, so no language is
             // missing. Number 9 continues the numbering, which keeps a gap out of this case.
             Json r = Json{{"INDEX", 9}, {"BG", {{"IMAGE_NAME", "bg_a"}}}};
             c.episode.push_back(r);
         },
         {}},
        // ---- unreadable files and fields
        {"EpisodeNotJson",
         [](Content& c) { c.files["Scripts/Story/BROKEN.json"] = "[{\"INDEX\": 1,"; },
         {K(kKIND::BadFile, "Scripts/Story/BROKEN.json", 0)}},
        {"EpisodeNotAList",
         [](Content& c) { c.files["Scripts/Story/ODD.json"] = R"({"INDEX": 1})"; },
         {K(kKIND::BadFile, "Scripts/Story/ODD.json", 0)}},
        {"ChoiceTableNotAList",
         [](Content& c) { c.select = Json::object(); },
         {K(kKIND::BadFile, kSelect, 0), K(kKIND::UnknownChoiceGroup, kEpisode, 2),
          K(kKIND::Unreachable, kEpisode, 3)}},
        {"WrongTypedField", [](Content& c) { c.At(5)["VIB"] = "yes"; }, {K(kKIND::BadField, kEpisode, 5)}},
        {"ElementNotARecord", [](Content& c) { c.episode.push_back(42); }, {K(kKIND::BadField, kEpisode, 0)}},
        {"UnknownDirectionKind",
         [](Content& c) { c.directions[0]["TYPE"] = "Sideways"; },
         {K(kKIND::BadField, kDirections, 1)}},
        {"TextWithoutNumber",
         [](Content& c) {
             // As the number cannot be read, the finding carries index 0.
             c.local.push_back({{"INDEX", "three"}, {"SCRIPT", Lines("x")}});
         },
         {K(kKIND::BadField, kLocal, 0)}},
        // ---- the choice table
        {"OptionNoEpisodeAsks",
         [](Content& c) {
             // Caption 3 exists, so the option itself is in order; no record asks for group 20.
             // Findings in this table are numbered by SELECT_INDEX.
             c.select.push_back({{"GROUP_CODE", 20}, {"SELECT_INDEX", 201}, {"BUTTON_INDEX", 3}});
         },
         {K(kKIND::UnusedOption, kSelect, 201)}},
        {"RepeatedOptionNumber",
         [](Content& c) {
             // The copy of option 101 has the same caption and with it the same mark 1. That gives
             // a second finding, at record 3, as two options of one group may not share a mark.
             c.select.push_back({{"GROUP_CODE", 10}, {"SELECT_INDEX", 101}, {"BUTTON_INDEX", 3}});
         },
         {K(kKIND::IndexDuplicate, kSelect, 101), K(kKIND::BranchMark, kEpisode, 3)}},
        // ---- look effects (warnings): a pan by a quarter of the picture's width needs a picture
        // twice the screen's width
        {"LookLeftOnAScreenWidePicture",
         [](Content& c) {
             // The picture is exactly as wide as the screen. Centred, it has no margin at the
             // sides, while a quarter of its width is 180 pixels.
             c.files["Textures/BG/bg_a.png"] = PngHeader(720, 1280);
             c.At(1)["BG"]["EFFECT"] = 17;
         },
         {K(kKIND::LookEdge, kEpisode, 1)}},
        {"LookAroundWithoutANameLooksAtThePictureOnScreen",
         [](Content& c) {
             // One pixel short of the limit: a centred picture of 1439 leaves (1439 - 720) / 2 =
             // 359.5 pixels at each side, and the pan takes 1439 / 4 = 359.75.
             c.files["Textures/BG/bg_a.png"] = PngHeader(1439, 1280);
             // Without an IMAGE_NAME the effect applies to bg_a, which record 1 has put on the
             // screen. The finding is placed here and not at the record that named the picture.
             c.At(4)["BG"] = {{"EFFECT", 19}, {"DURATION", 3}};
             c.At(8)["BG"] = {{"EFFECT", 19}};  // the same picture and effect again: said once
         },
         {K(kKIND::LookEdge, kEpisode, 4)}},
        {"LookRightOnAPictureTwiceTheScreenIsFine",
         [](Content& c) {
             // The limit itself is allowed: the margin of (1440 - 720) / 2 = 360 pixels equals the
             // pan of 1440 / 4.
             c.files["Textures/BG/bg_a.png"] = PngHeader(1440, 1280);
             c.At(1)["BG"]["EFFECT"] = 18;
         },
         {}},
        // ---- texts written into screen templates
        {"TemplateTextWithoutATableEntry",
         [](Content& c) {
             // The text of the label and the default text of the input field are two findings.
             // Both have index 0, since a template has no numbered records.
             c.files["Prefabs/UI/Title.json"] = R"({"name": "Title", "children": [
                 {"name": "Prompt", "components": [{"type": "Label", "text": "Touch to start"}]},
                 {"name": "Hint", "components": [{"type": "InputField", "defaultText": "Your name"}]}]})";
         },
         {K(kKIND::TemplateText, "Prefabs/UI/Title.json", 0), K(kKIND::TemplateText, "Prefabs/UI/Title.json", 0)}},
        {"TemplateTextWithACodeTheTableLacks",
         [](Content& c) {
             // A TextInitializer beside the label covers its text only if the table has the code.
             // Code 4242 is not among the rows 1 and 2.
             c.files["Prefabs/UI/Title.json"] = R"({"name": "Title", "components": [
                 {"type": "Label", "text": "Touch to start"},
                 {"type": "TextInitializer", "textCode": 4242, "textType": "Local"}]})";
         },
         {K(kKIND::TemplateText, "Prefabs/UI/Title.json", 0)}},
        {"TemplateTextsFromTheTableOrSetByTheScreensCode",
         [](Content& c) {
             // A table text on the label's node and one pointed at another node; a label the
             // screen's component names (its code sets it); a text without letters.
             c.files["Prefabs/UI/Popup.json"] = R"({"name": "Popup",
                 "components": [{"type": "UIScreen", "labelOfName": "Window/Name"}],
                 "children": [{"name": "Window", "children": [
                     {"name": "Title", "components": [{"type": "Label", "text": "[b]Welcome[/b]"},
                                                      {"type": "TextInitializer", "textCode": 1, "textType": "Local"}]},
                     {"name": "Name", "components": [{"type": "Label", "text": "Mina"}]},
                     {"name": "Filler", "components": [{"type": "TextInitializer", "label": "../Other", "textCode": 2,
                                                        "textType": "Local"}]},
                     {"name": "Version", "components": [{"type": "Label", "text": "[FFFFFF]0.1.0 - 12/240"}]}]}]})";
         },
         {}},
        {"ALookOnAMissingPictureIsOnlyMissing",
         [](Content& c) {
             // With no file there is no width to judge, so the look effect adds no finding of its
             // own.
             c.files.erase("Textures/BG/bg_a.png");
             c.At(1)["BG"]["EFFECT"] = 18;
         },
         {K(kKIND::MissingPicture, kEpisode, 1)}},
    };
    return cases;
}

// Joins the folder handling of the fixture with the list of cases, so each case runs as a test of
// its own with its own folder.
class ContentFaultTest : public ContentCheckTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ContentFaultTest, FindsExactlyTheFault) {
    Content content;
    GetParam().make(content);
    const std::string folder = Write(content);
    const std::vector<ContentFinding> findings = ContentCheck({folder}).Run();
    // A copy, because the parameter is constant and the list has to be sorted in the same way as
    // Keys sorts the findings.
    std::vector<Key> expected = GetParam().expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Keys(findings), expected) << Describe(findings);
    for (const ContentFinding& f : findings) {
        EXPECT_FALSE(f.message.empty());
        // A finding about a file that exists names the folder it is in.
        const bool exists = fs::exists(fs::path(folder) / f.file);
        // The folder stays empty when the finding is about a file that is not there, such as a
        // missing Sounds/SFX/CHOICE.wav.
        EXPECT_EQ(f.folder, exists ? folder : std::string()) << f.file;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ContentFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             // Becomes part of the test's name. GoogleTest accepts letters, digits
                             // and underscores there and wants each name once, so choose the names
                             // of new cases accordingly.
                             return std::string(info.param.name);
                         });

TEST_F(ContentCheckTest, MissingAssetIsReportedOnceWithItsOtherUses) {
    Content content;
    content.files.erase("Textures/BG/bg_a.png");
    // With record 1 this makes three uses of the missing picture. The finding goes to the first of
    // them and counts the remaining two.
    content.At(4)["BG"] = {{"IMAGE_NAME", "bg_a"}};
    content.At(7)["BG"] = {{"IMAGE_NAME", "bg_a"}};
    const std::vector<ContentFinding> findings = ContentCheck({Write(content)}).Run();
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_EQ(findings[0].index, 1);
    EXPECT_NE(findings[0].message.find("bg_a"), std::string::npos);
    EXPECT_NE(findings[0].message.find("2 more records"), std::string::npos) << findings[0].message;
}

TEST_F(ContentCheckTest, ABackgroundIsApprovedOnlyWhereTheGameFindsIt) {
    // Each name reaches a picture that exists (inside the content folder or beside it); the check
    // may approve a name only when the game's own loader, over the same folder, finds the picture.
    WriteFile(m_Root / "beside", "bg_up.png", "x");
    struct Case {
        std::string name;
        bool approved;
    };
    // Seen from Textures/BG, \"../../outside/bg_up\" stays inside the content folder and
    // \"../../../beside/bg_up\" leaves it. \"sub/../bg_a\" and the absolute path even lead to bg_a
    // itself. The files are there, so what is refused is the form of the name.
    const Case cases[] = {
        {"bg_a", true},
        {"../../outside/bg_up", false},
        {"../../../beside/bg_up", false},
        {"sub/../bg_a", false},
        {(m_Root / "content" / "Textures/BG/bg_a").string(), false},
        {"sub\\..\\bg_a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Write does not empty the folder, so the files of the previous case are removed first.
        fs::remove_all(m_Root / "content");
        Content content;
        content.files["outside/bg_up.png"] = "x";
        // The folder sub has to exist, or \"sub/../bg_a\" could not be followed on disk and would
        // fail for another reason.
        content.files["Textures/BG/sub/placeholder.png"] = "x";
        content.At(1)["BG"] = {{"IMAGE_NAME", c.name}};
        const std::string folder = Write(content);
        const std::vector<ContentFinding> findings = ContentCheck({folder}).Run();
        // The rest of the content is clean, so a finding can come only from the name under test.
        const bool approved = findings.empty();
        EXPECT_EQ(approved, c.approved) << Describe(findings);
        Resources game(folder);
        if (approved) {
            // Asks the game's own loader for the path that it would build from the name. This ties
            // the check to the game: a name the check lets through must be found there.
            EXPECT_TRUE(game.Exists(SpriteManager::BackgroundPath(c.name), {".png"}));
        }
    }
}

TEST_F(ContentCheckTest, FindingsOfAnEpisodeComeInRecordOrderWithTheirFolder) {
    Content content;
    // The faults are made at records 8, 1 and 4 and are of different kinds. The expected order 1,
    // 4, 8 is therefore neither that of their making nor a grouping by kind.
    content.files.erase("Textures/ScreenEffect/fx_a.png");
    content.files.erase("Textures/BG/bg_a.png");
    content.At(4)["SCRIPT"]["KOREAN"] = "";
    const std::string folder = Write(content);
    const std::vector<ContentFinding> findings = ContentCheck({folder}).Run();
    ASSERT_EQ(findings.size(), 3u) << Describe(findings);
    EXPECT_EQ(findings[0].index, 1);
    EXPECT_EQ(findings[1].index, 4);
    EXPECT_EQ(findings[2].index, 8);
    EXPECT_EQ(findings[0].folder, folder);
    EXPECT_EQ(findings[0].Location(), folder + "/" + kEpisode);
}

TEST_F(ContentCheckTest, FoldersAreSearchedInOrder) {
    // The writer's folder holds the tables and episodes; pictures and sounds sit in the second one,
    // where a broken choice table is hidden behind the first folder's good one.
    Content content;
    Content assets;
    // An object where a list is expected, which is a BadFile whenever this table is the one that
    // gets read.
    assets.select = Json::object();
    const std::string first = Write(content, "writer");
    // Takes the pictures, sounds and other assets out of the first folder, so the check has to
    // find them in the second one.
    for (const auto& [path, text] : content.files)
        fs::remove(fs::path(first) / path);
    const std::string second = Write(assets, "shared");
    const std::vector<ContentFinding> findings = ContentCheck({first, second}).Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);

    // The other way round, the broken table is the one read.
    const std::vector<ContentFinding> reversed = ContentCheck({second, first}).Run();
    // The elements are read below, so an empty list has to stop the test here.
    ASSERT_FALSE(reversed.empty());
    EXPECT_EQ(reversed[0].kind, kKIND::BadFile);
    EXPECT_EQ(reversed[0].file, kSelect);
    EXPECT_EQ(reversed[0].folder, second);
}

TEST_F(ContentCheckTest, UnreadableEpisodesGiveFindingsNeverACrash) {
    const struct {
        // Each text replaces a whole episode file. The kind given is one that must appear among
        // the findings; a text with several faults may give more.
        const char* name;
        std::string text;
        kKIND kind;
    } cases[] = {
        {"empty", "  \n", kKIND::BadFile},
        {"invalid UTF-8", "[{\"INDEX\": 1, \"SCRIPT\": {\"ENGLISH\": \"\xff\xfe\"}}]", kKIND::BadFile},
        {"deep nesting", std::string(100000, '['), kKIND::BadFile},
        {"wrong-typed parts",
         R"([{"INDEX": 1, "CHARACTER": 5, "ILLUST": [1, 2], "SCRIPT": [], "SELECT": {"GROUP_CODE": "x"}}])",
         kKIND::BadField},
        {"number out of range", R"([{"INDEX": 99999999999}])", kKIND::BadField},
        {"negative number", R"([{"INDEX": -3, "SCRIPT": {"SELECT_TYPE": -1}}])", kKIND::BadField},
        {"null elements", R"([null, {"INDEX": 1, "BG": null}])", kKIND::BadField},
    };
    for (const auto& c : cases) {
        Content content;
        // Added beside the intact prologue. The other content is clean, so a finding in another
        // file would mean that the damage spreads.
        content.files["Scripts/Story/ODD.json"] = c.text;
        const std::vector<ContentFinding> findings = ContentCheck({Write(content, "odd")}).Run();
        bool found = false;
        for (const ContentFinding& f : findings) {
            EXPECT_EQ(f.file, "Scripts/Story/ODD.json") << c.name << ": " << f.message;
            found = found || f.kind == c.kind;
        }
        EXPECT_TRUE(found) << c.name << "\n" << Describe(findings);
        // The same folder name is used for the next case and Write does not empty it.
        fs::remove_all(m_Root / "odd");
    }
}

TEST_F(ContentCheckTest, EmptyFolderReportsTheRequiredTables) {
    fs::create_directories(m_Root / "empty");
    const std::vector<ContentFinding> findings = ContentCheck({(m_Root / "empty").string()}).Run();
    std::vector<std::string> badFiles;
    for (const ContentFinding& f : findings) {
        // The empty folder lacks other things as well, so the list is narrowed to BadFile. The
        // table kServer is not among the expected files, as it may be absent.
        if (f.kind == kKIND::BadFile) badFiles.push_back(f.file);
    }
    std::sort(badFiles.begin(), badFiles.end());
    EXPECT_EQ(badFiles, (std::vector<std::string>{kDirections, kSelect, kLocal})) << Describe(findings);
}

// ==== the walk over one episode =====================================================================

struct WalkRecord {
    // The fields are in the order in which the tests write them: {10, 0, 7} is record 10 with mark
    // 0 that asks group 7. Whatever is left out means common part, no choice and no escape.
    int index;
    int mark = 0;
    int group = 0;
    VNStoryData::kESCAPE escape = VNStoryData::kESCAPE::None;
};

std::vector<VNStoryData> Records(const std::vector<WalkRecord>& list) {
    std::vector<VNStoryData> out;
    for (const WalkRecord& w : list) {
        // Only the four fields below are set; the rest keep their defaults, so the walk tests need
        // no pictures, sounds or texts.
        VNStoryData r;
        r.INDEX = w.index;
        r.SCRIPT.SELECT_TYPE = w.mark;
        r.SELECT.GROUP_CODE = w.group;
        r.ESCAPE = w.escape;
        out.push_back(r);
    }
    return out;
}

// selectIndex is the number of the option, buttonIndex the INDEX of the record that holds its
// caption.
VNSelectData Option(int group, int selectIndex, int buttonIndex) {
    VNSelectData o;
    o.GROUP_CODE = group;
    o.SELECT_INDEX = selectIndex;
    o.BUTTON_INDEX = buttonIndex;
    return o;
}

// Both ends belong to the range, and more holds single numbers to add. Range(1, 3, {7}) gives 1,
// 2, 3 and 7.
std::set<int> Range(int from, int to, std::set<int> more = {}) {
    for (int i = from; i <= to; ++i)
        more.insert(i);
    return more;
}

TEST(EpisodeWalkTest, BranchesJoinTheCommonPartAndCaptionsAreNotPlayed) {
    // A choice at 10 with captions 11 (mark 1) and 14 (mark 2), branches 12-13 and 15-16, common
    // part from 17.
    std::vector<WalkRecord> list;
    for (int i = 1; i <= 9; ++i)
        list.push_back({i});
    list.push_back({10, 0, 7});
    for (int i : {11, 12, 13})
        list.push_back({i, 1});
    for (int i : {14, 15, 16})
        list.push_back({i, 2});
    list.push_back({17});
    list.push_back({18});
    const std::vector<VNStoryData> records = Records(list);
    // Both options belong to group 7, which record 10 asks. Their captions 11 and 14 supply the
    // marks 1 and 2.
    const std::vector<VNSelectData> options{Option(7, 1, 11), Option(7, 2, 14)};
    EpisodeWalk walk(records, options, false);
    const std::vector<ContentFinding> findings = walk.Run();
    EXPECT_TRUE(findings.empty()) << Describe(findings);
    // Records 11 and 14 are missing from the set because a caption is shown on a button and not
    // played. They are collected in Captions, so that they need not count as unreachable.
    EXPECT_EQ(walk.Reached(), Range(1, 10, {12, 13, 15, 16, 17, 18}));
    EXPECT_EQ(walk.Captions(), (std::set<int>{11, 14}));
}

TEST(EpisodeWalkTest, PathsFollowThePlayersRules) {
    struct Case {
        const char* name;
        std::vector<WalkRecord> records;
        std::vector<VNSelectData> options;
        // Handed to the walk as its last argument; it decides whether the prologue marker ends the
        // path or is read over.
        bool prologue;
        std::set<int> reached;
    };
    using E = VNStoryData::kESCAPE;
    // ChoiceInsideABranch, followed step by step: 1 offers captions 2 and 7. Caption 2 leads to 3,
    // which asks group 6 with caption 4; that leads to 5 and 6, past 7 and 8 with mark 2, and on
    // to 9. Caption 7 leads to 8 and then to 9. Together this gives 1, 3, 5, 6, 8 and 9.
    const std::vector<Case> cases = {
        // Outside a branch a marked record is simply read.
        {"MarkedRecordInTheCommonPart", {{1}, {2, 3}, {3}}, {}, false, {1, 2, 3}},
        // An option whose caption is followed by mark 0 goes straight on to the common part.
        {"OptionWithoutBranch",
         {{1, 0, 5}, {2, 1}, {3, 1}, {4, 2}, {5}},
         {Option(5, 1, 2), Option(5, 2, 4)},
         false,
         {1, 3, 5}},
        // A failed route ends; the other option still reaches the end.
        {"FailureInOneBranch",
         {{1, 0, 5}, {2, 1}, {3, 1, 0, E::Failure}, {4, 2}, {5, 2}, {6}},
         {Option(5, 1, 2), Option(5, 2, 4)},
         false,
         {1, 3, 5, 6}},
        {"PrologueMarkerEnds", {{1}, {2, 0, 0, E::Prologue}, {3}}, {}, false, {1, 2}},
        {"PrologueMarkerGoesOn", {{1}, {2, 0, 0, E::Prologue}, {3}}, {}, true, {1, 2, 3}},
        // A choice without options waits forever.
        {"ChoiceWithoutOptions", {{1, 0, 9}, {2}}, {}, false, {1}},
        // A second choice inside a branch, options of the same mark: the walk stays in the branch.
        {"ChoiceInsideABranch",
         {{1, 0, 5}, {2, 1}, {3, 1, 6}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9}},
         {Option(5, 1, 2), Option(5, 2, 7), Option(6, 3, 4)},
         false,
         {1, 3, 5, 6, 8, 9}},
        // A gap ends every path.
        {"GapEndsThePath", {{1}, {2}, {4}}, {}, false, {1, 2}},
        // Numbers near the top of the range do not overflow.
        {"LargeNumbers", {{1}, {2, 0, 3}, {INT_MAX, 1}}, {Option(3, 1, INT_MAX)}, false, {1, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<VNStoryData> records = Records(c.records);
        EpisodeWalk walk(records, c.options, c.prologue);
        // The findings are not looked at here, since some of these episodes have faults on
        // purpose, such as a gap or a choice without options. What counts is how far the paths
        // lead.
        walk.Run();
        EXPECT_EQ(walk.Reached(), c.reached) << c.name;
    }
}

}  // namespace

// ==== the report format =============================================================================

TEST(ContentFindingFormat, NamesTheFileThenTheRecordByIndexOrByPlaceAndEscapesWhatIsNotText) {
    struct Case {
        const char* file;
        // index is the number of the record, position its place in the file counted from 1. Zero
        // means that the value is not known.
        int index, position;
        std::string message;
        std::string line;
    };
    // The index goes before the position, so 12 with 9 is \"record 12\"; 0 with 8 is \"element
    // 8\", and with two zeros the message follows the file name directly. Bytes that are not valid
    // UTF-8 and control characters such as CR and LF are written as \\x and two hex digits, which
    // keeps a finding on one line, while valid UTF-8 like the Korean letter stays as it is.
    const std::vector<Case> cases = {
        {"Scripts/Story/EP.json", 12, 0, "SCRIPT.SPEED is text",
         "Scripts/Story/EP.json: record 12: SCRIPT.SPEED is text"},
        {"Scripts/Story/EP.json", 12, 9, "x", "Scripts/Story/EP.json: record 12: x"},
        {"Scripts/Story/EP.json", 0, 8, "INDEX is text", "Scripts/Story/EP.json: element 8: INDEX is text"},
        {"Scripts/SELECT.json", 0, 0, "is empty", "Scripts/SELECT.json: is empty"},
        {"bin\xFF.json", 0, 0, "is not JSON; last read: '\x89PNG\r\n'",
         "bin\\xFF.json: is not JSON; last read: '\\x89PNG\\x0D\\x0A'"},
        {"Scripts/Story/EP.json", 3, 0, "named \xED\x95\x9C",
         "Scripts/Story/EP.json: record 3: named \xED\x95\x9C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentFinding::Format(c.file, c.index, c.position, c.message), c.line);
}

TEST(ContentFindingFormat, ReaderIssuesArePlacedByTheRecordTheirElementBelongsTo) {
    // Five elements: a good record, a bare number, record 3 with a wrong field, a record whose
    // number is text, and one without a number.
    const std::string text =
        R"([{"INDEX": 1}, 5, {"INDEX": 3, "SCRIPT": {"SPEED": "x"}}, {"INDEX": "four"}, {"SCRIPT": {}}])";
    // The reader counts elements from 0 and the findings from 1, so \"[1]\" becomes \"element 2\".
    // \"[2]\" has a readable INDEX of 3 and is named by that. The lines below keep the order in
    // which the issues are given here.
    const RecordIssues issues = {{"[2].SCRIPT.SPEED", "is text, expected a number"},
                                 {"[1]", "is a number, expected an object; skipped"},
                                 {"[3].INDEX", "is text, expected a number"}};
    std::vector<std::string> lines;
    // The last argument turns on the check for records without a number. It adds the line for
    // element 5, for which there is no reader issue. Element 4 is not reported a second time, as
    // its INDEX already has an issue.
    for (const ContentFinding& f : PlaceRecordIssues("EP.json", text, issues, true))
        lines.push_back(f.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "EP.json: record 3: SCRIPT.SPEED is text, expected a number",
                         "EP.json: element 2: is not a record object; the game skips it",
                         "EP.json: element 4: INDEX is text, expected a number",
                         "EP.json: element 5: has no INDEX above 0; records are numbered from 1",
                     }));
    // With that check off and no issues there is nothing to report, although the text still has
    // elements without a number.
    EXPECT_TRUE(PlaceRecordIssues("EP.json", text, {}, false).empty());
}

TEST(ContentFindingFormat, OnlyLookEffectFindingsAreWarnings) {
    // Goes through the members of the enum, so a kind added later is expected to be an error until
    // this test says otherwise.
    for (const auto& [name, kind] : EnumInfoOf<ContentFinding::kKIND>().Members()) {
        ContentFinding f;
        f.kind = static_cast<ContentFinding::kKIND>(kind);
        EXPECT_EQ(f.IsWarning(), f.kind == ContentFinding::kKIND::LookEdge) << name;
    }
}
