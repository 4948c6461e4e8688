// ContentCheck.h: reads every episode and table of one or more content folders and reports, with
// file and record, what would go wrong in the game.
//
// Content folders mirror the game's resource paths (resources/ and gamedata/ are such folders); with
// several, a path is taken from the first folder that has it, as the game's search folders do.
// Paths are resolved by the game's own resource loader (platform/resources.h), so a path the game
// refuses (absolute, or with a ".." part) is never found here either. The check reads:
//   Scripts/DIRECTION_SEQ.json   the direction sequence (required)
//   Scripts/SELECT.json          the choice table (required)
//   Scripts/Story/*.json         every episode, and every episode a direction row names
//   Scripts/STRING_LOCAL.json    the built-in text table (required)
//   Scripts/STRING_SERVER.json   the content text table, when present
//   Scripts/ITEM.json ...        the static tables (ITEM, SHOP, CHARACTER, MISSION, VALUE, RANDOMITEM,
//                                TUTORIAL, CURRENCYSALE, ATTENDANCE, SELECTITEM) and the server's
//   server/EPISODE_SELECT.json,  tables, when a folder holds any of them: read with the game's table
//   server/SERVER_REWARD.json    reader and cross-checked by TableCheck (data/TableCheck.h): every
//                                item, entry, character, direction, choice and text a row names
//                                exists (texts in all four languages of the content table), every
//                                tuning value the game reads is present, and EPISODE_SELECT matches
//                                the choices the episodes ask
// and looks up the pictures, clips and sounds the episodes name under the paths the presentation
// layers load them from (presentation/SpriteManager.h, presentation/SoundManager.h): backgrounds,
// character bodies, faces, eye and mouth frames, emotion sprites, face chips, illustrations and
// cut-scenes, videos, screen-effect pictures, music and effects, and the game's own kBGM and kSFX
// sounds. The number of eye, mouth and emotion frames a character shows comes from the character
// slot template "Prefabs/UI/Story/UICharacterSlot" when a folder has it (two each otherwise).
//
// What is reported (ContentFinding.h): unreadable files and wrong-typed fields (never a crash);
// gaps and repeats of record numbers; choices without options, missing caption records and branch
// marks that send the player astray, records no path reaches (EpisodeWalk.h); missing pictures,
// clips and sounds (once per episode and name, at the first record that uses it); direction rows
// without their episode; text codes without a text (speaker names, episode names = direction INDEX,
// in every text table present), rows of a text table lacking a language, and lines that exist in
// some language but not in another (a record with a speaker, a line or an option caption needs all
// four: KOREAN, ENGLISH, SPANISH, RUSSIAN); repeated rows in the tables, and choice-table rows whose
// group no episode asks; texts written into screen templates (Prefabs/**/*.json) that come from no
// text table (CheckTemplates). Warnings (the content works but shows something a writer would not want):
// a look effect (LookLeft, LookRight, LookAround) on a background less than twice the screen's
// width, which uncovers the screen's edge while it pans (UIBaseBackground::LookOffsetFor).
// Thread rule: one object per thread; it reads files and touches no game state.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentFinding.h"
#include "data/DirectionData.h"
#include "data/TableCheck.h"
#include "data/VNStoryData.h"
#include "platform/record.h"
#include "platform/resources.h"

namespace Quillmoth {

// What a check read.
struct ContentCheckSummary {
    int episodes = 0;    // episode files read
    int records = 0;     // story records in them
    int directions = 0;  // direction rows
    int options = 0;     // choice-table rows
    int texts = 0;       // text rows over all text tables
    int tableRows = 0;   // rows of the static and server tables
    int templates = 0;   // screen templates read (Prefabs/**/*.json)
};

class ContentCheck {
public:
    // The languages every line and text needs (the episode line fields and the tables' columns).
    static const std::vector<std::string>& Languages();

    // `folders`: the content folders, the first one searched first.
    explicit ContentCheck(std::vector<std::string> folders);

    // Runs every check and returns the findings: the tables as read, the episodes by file name
    // (each in record order), then the direction rows' episodes, unused options, texts and the
    // game's sounds.
    std::vector<ContentFinding> Run();
    const ContentCheckSummary& Summary() const { return m_Summary; }

private:
    struct Located {
        std::string folder;  // the content folder holding the file
        std::string file;    // the path on disk
    };
    // One text table: its rows by id, each a map from column to text.
    struct TextTable {
        std::string file;    // content path
        std::string folder;  // where it was read from
        std::map<int, std::map<std::string, std::string>> rows;
    };
    // One episode read from a folder.
    struct Episode {
        std::string name;    // the direction name: the file name without ".json"
        std::string file;    // content path
        std::string folder;  // where it was read from
        std::vector<VNStoryData> records;
    };
    // A missing asset an episode needs, reported once at its first record.
    struct MissingAsset {
        ContentFinding::kKIND kind;
        int firstIndex = 0;  // the first record that needs it
        int moreUses = 0;    // further records that need it
        std::string message;
    };

    // ---- files
    std::optional<Located> Find(std::string_view path, const std::vector<std::string>& extensions) const;
    bool Exists(std::string_view path, const std::vector<std::string>& extensions);
    // The parsed JSON list of a content file; none when it is missing (reported when `required`),
    // unreadable or not a list (reported).
    std::optional<Json> ReadList(const std::string& path, bool required, Located& where);
    // `position`: the record's place in the file's list (from 1), for a record without a usable INDEX.
    void Report(const std::string& file, const std::string& folder, int index, ContentFinding::kKIND kind,
                std::string message, int position = 0);

    // ---- tables
    void ReadDirections();
    void ReadOptions();
    void ReadTextTable(const std::string& path, bool required);
    void ReadSlotTemplate();
    // The background layer's stretch list ("Prefabs/UI/Story/UIBackground"), when a folder has it.
    void ReadBackgroundTemplate();
    // The sprite names of an atlas ("Atlas/{name}"); none when the atlas is missing or unreadable.
    const std::optional<std::set<std::string>>& AtlasSprites(const std::string& atlasName);

    // ---- episodes
    std::vector<std::string> EpisodeNames() const;
    void CheckEpisode(const std::string& name);
    void ReadRecords(Episode& episode, const Json& list);
    void CheckNumbering(const Episode& episode);
    void CheckAssets(const Episode& episode);
    void CheckLines(const Episode& episode, const std::set<int>& captions);
    // Look effects (LookLeft, LookRight, LookAround) on a background too narrow to cover the screen
    // while it pans: a warning, once per episode, background and effect.
    void CheckLooks(const Episode& episode);
    // The width a background is shown at (a PNG's width, the stretch minimum applied); none when
    // it is missing or not a PNG.
    std::optional<float> BackgroundWidth(const std::string& name);
    // Notes a missing asset under `key` (once per episode; later uses are counted) unless `present`.
    void NeedAsset(std::vector<MissingAsset>& assets, std::map<std::string, size_t>& byKey,
                   ContentFinding::kKIND kind, int index, const std::string& key, bool present,
                   std::string message);

    // ---- cross-checks
    void CheckDirections();
    void CheckOptions();
    void CheckTexts();
    // Texts written into screen templates: a label's text or an input field's hint with a letter in
    // it needs a TextInitializer on its node whose code the text table has; a text the screen's
    // code sets (its node is named by a component field of the node or one above it) is left alone.
    void CheckTemplates();
    void CheckGameSounds();
    void CheckTables();

    std::vector<std::string> m_Folders;         // content folders, in search order
    std::vector<Resources> m_Loaders;           // the game's resolver over each folder alone
    std::vector<ContentFinding> m_Findings;     // what was found so far
    ContentCheckSummary m_Summary;              // what was read
    std::map<std::string, bool> m_ExistsCache;  // "path|ext,ext" -> whether a folder has it

    std::vector<DirectionData> m_Directions;  // the direction sequence, in table order
    std::string m_DirectionFile, m_DirectionFolder;
    std::vector<VNSelectData> m_Options;  // the choice table
    std::string m_OptionFile, m_OptionFolder;
    std::vector<TextTable> m_TextTables;                                    // the text tables present
    std::map<std::string, std::optional<std::set<std::string>>> m_Atlases;  // by atlas name

    int m_EyeFrames = 2;      // eye frames of a character slot
    int m_MouthFrames = 2;    // mouth frames of a character slot
    int m_EmotionFrames = 2;  // emotion sprites of a character slot

    std::map<std::string, std::optional<float>> m_BackgroundWidths;  // by background name
    std::set<std::string> m_StretchBackgrounds;                      // the background layer's stretch list

    std::set<std::string> m_EpisodesRead;                     // direction names of the episodes checked
    std::set<int> m_GroupsAsked;                              // choice groups some episode asks
    std::map<int, std::string> m_NeededTexts;                 // text code -> its first use, for the report
    std::map<std::string, std::vector<int>> m_EpisodeGroups;  // episode name -> its choice groups
};

}  // namespace Quillmoth
