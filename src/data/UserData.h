// UserData.h: the signed-in player's state and its nested records, as the game holds them.
//
// The server is the only authority over this state: the sign-in answer creates it and every later
// answer merges into it (PlayerState applies both). Only the scalar and record fields that travel
// under their own names are listed in QM_RECORD; the collections ITEM, USED_ITEM, SHARE, MAIL and
// the lists of STORY travel as objects keyed by index and are merged by PlayerState's rules.
// Thread rule: plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/ItemQtyData.h"
#include "platform/record.h"

namespace Quillmoth {

struct IndexQtyData {
    int INDEX = 0;  // index (direction, character)
    int QTY = 0;    // quantity or result
    QM_RECORD(IndexQtyData, INDEX, QTY)
};

struct IndexTimeData {
    int INDEX = 0;   // index (option, direction)
    int64_t DT = 0;  // time, epoch ms
    QM_RECORD(IndexTimeData, INDEX, DT)
};

// Shop advertisement counters.
struct AdData {
    int64_t SHOP_AD_EDDT = 0;  // time after which the next shop advertisement may be watched; 0 = now
    int SHOP_AD_COUNT = 0;     // shop advertisements watched today
    QM_RECORD(AdData, SHOP_AD_EDDT, SHOP_AD_COUNT)
};

struct UserAttendanceData {
    int INDEX = 0;   // attendance row last granted; 0 before the first attendance
    int COUNT = 0;   // days attended
    int64_t DT = 0;  // time of the last attendance; 0 = never
    QM_RECORD(UserAttendanceData, INDEX, COUNT, DT)
};

struct UserMissionData {
    int INDEX = 0;        // current mission id; 0 = none chosen
    int64_t EDDT = 0;     // end of the running mission; 0 = not started
    int64_t AD_EDDT = 0;  // end of the advertisement cool-down
    QM_RECORD(UserMissionData, INDEX, EDDT, AD_EDDT)
};

// One cleared direction.
struct UserClearData {
    int INDEX = 0;            // direction index
    int ROUND = 0;            // the round in which it was cleared
    int64_t DT = 0;           // clear time
    std::vector<int> SELECT;  // choice indexes taken in it (from the keys of the answer's "SELECT")
    QM_RECORD(UserClearData, INDEX, ROUND, DT)
};

// The gifts already given to one character.
struct GiftData {
    int CHAR_CODE = 0;      // character
    std::vector<int> ITEM;  // gift item codes given
};

struct StoryData {
    std::vector<UserClearData> CLEAR;            // cleared directions
    std::vector<IndexQtyData> CRITICAL;          // critical results (QTY 1 success, 0 failure)
    std::vector<IndexTimeData> PURCHASE_SELECT;  // paid options bought
    std::vector<IndexTimeData> PURCHASE_STORY;   // paid episodes or memories bought
    std::vector<IndexQtyData> FAVOR;             // INDEX character, QTY favor
    std::vector<GiftData> GIFT;                  // gifts given per character
    int SCENE_NUMBER = 0;                        // the current scene number; 0 = at the start
    int REWARD_SCENE_NUMBER = 0;                 // non-zero while an episode reward waits
    int ROUND = 0;                               // how many times the story was restarted
    QM_RECORD(StoryData, SCENE_NUMBER, REWARD_SCENE_NUMBER, ROUND)
};

struct UserShareData {
    QM_NESTED_ENUM(kTYPE, Clothes = 0, Illust = 1)
    kTYPE TYPE = kTYPE::Clothes;  // what was shared
    int INDEX = 0;                // costume item code or illustration index
    int64_t INSTAGRAM_DT = 0;     // when the Instagram reward was taken; 0 = not yet
    int64_t TWITTER_DT = 0;       // when the Twitter reward was taken; 0 = not yet
    QM_RECORD(UserShareData, TYPE, INDEX, INSTAGRAM_DT, TWITTER_DT)
};

struct MailLocalizationData {
    std::string LANGUAGE;  // language name ("English", "Korean", ...)
    std::string TITLE;
    std::string MESSAGE;
    std::string OPEN_URL;  // opened after the rewards are collected; may be empty
    QM_RECORD(MailLocalizationData, LANGUAGE, TITLE, MESSAGE, OPEN_URL)
};

struct MailData {
    QM_NESTED_ENUM(kTYPE, None = 0, PuzzleReward = 10, InApp = 11)
    kTYPE TYPE = kTYPE::None;  // PuzzleReward, InApp, or an ordinary mail
    int64_t STDT = 0;          // validity window; both 0 = always valid
    int64_t EDDT = 0;
    int64_t MAIL_ID = 0;                             // server id
    int64_t OPEN_DT = 0;                             // 0 = unread
    int64_t OBTAIN_DT = 0;                           // 0 = attachments not taken
    std::vector<MailLocalizationData> LOCALIZATION;  // texts per language
    std::vector<ItemQtyData> REWARD;                 // attachments
    std::string TRANSACTION_ID;                      // kept, not read
    std::string SHOP_INDEX;                          // shop entry of an InApp mail, in decimal
    bool RESTORE = false;                            // kept, not read
    std::string PLATFORM;                            // kept, not read
    QM_RECORD(MailData, TYPE, STDT, EDDT, MAIL_ID, OPEN_DT, OBTAIN_DT, LOCALIZATION, REWARD, TRANSACTION_ID,
              SHOP_INDEX, RESTORE, PLATFORM)

    // The entry for `language`, else the first entry, else null.
    const MailLocalizationData* GetCurrentLocalizationData(const std::string& language) const {
        for (const MailLocalizationData& l : LOCALIZATION) {
            if (l.LANGUAGE == language) return &l;
        }
        return LOCALIZATION.empty() ? nullptr : &LOCALIZATION.front();
    }
};

struct UserData {
    int64_t ACTIVE_DT = 0;               // last time the server recorded the player as active
    int64_t CRDT = 0;                    // account creation time
    int64_t DT = 0;                      // the state's stamp; sent back with every request
    int64_t REVIEW = 0;                  // non-zero once the player was sent to the store review
    std::string NAME;                    // the player character's name
    std::string PREV_NAME;               // the previous name, shown when NAME is empty
    AdData AD;                           // shop advertisement counters
    UserAttendanceData ATTENDANCE;       // daily attendance
    int CLOTHES_INDEX = 0;               // item code of the worn costume (0 = default)
    int64_t PUZZLE_REWARD_DT = 0;        // non-zero once the completed-puzzle reward was taken
    std::vector<ItemQtyData> ITEM;       // items held
    std::vector<ItemQtyData> USED_ITEM;  // running totals of items spent
    std::vector<IndexTimeData> SELECT;   // choices made on this account (an array of {INDEX, DT})
    std::vector<UserShareData> SHARE;    // share rewards taken
    std::vector<MailData> MAIL;          // mailbox, in list order
    UserMissionData MISSION;             // the current mission
    StoryData STORY;                     // story progress
    int64_t TUTORIAL = 0;                // non-zero once the tutorial is finished
    bool IS_DO_NOT_SELL = false;         // the server's copy of the data-sale opt-out
    QM_RECORD(UserData, ACTIVE_DT, CRDT, DT, REVIEW, NAME, PREV_NAME, AD, ATTENDANCE, CLOTHES_INDEX,
              PUZZLE_REWARD_DT, SELECT, MISSION, TUTORIAL, IS_DO_NOT_SELL)
};

}  // namespace Quillmoth
