/*
 * Builds a new player's state and the answer to a sign-in, and checks player names. NewPlayerState
 * gives a Json with the starting items and zeroed progress. SignInAnswer takes such a state as
 * text, cuts it into members with StateDoc::ScanMembers and copies their texts in KeyOrder without
 * parsing the values. Times of the session and mail come from its arguments, not from that text.
 */
#include "state/WirePlayerState.h"

#include "JsonLimits.h"
#include "platform/utf8.h"
#include "state/StateDoc.h"

namespace Quillmoth {

namespace {

// Letters of the scripts the game's languages use (Latin, Greek, Cyrillic, Hangul, kana, CJK): the
// upper-case, lower-case and other-letter categories of those blocks, without their symbols.
bool IsNameLetter(char32_t c) {
    // Digits count as letters here, so a name may be made of digits alone.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c < 0xC0) return false;
    // Leaves out the multiplication and division signs, which sit among the Latin-1 letters.
    if (c <= 0x24F) return c != 0xD7 && c != 0xF7;                  // Latin-1 letters, Latin Extended A and B
    if (c >= 0x386 && c <= 0x3FF) return c != 0x387 && c != 0x3F6;  // Greek
    if (c >= 0x400 && c <= 0x52F) return !(c >= 0x482 && c <= 0x489);  // Cyrillic
    if (c >= 0x1100 && c <= 0x11FF) return true;                       // Hangul Jamo
    if (c >= 0x1E00 && c <= 0x1FFF) return true;  // Latin Extended Additional, Greek Extended
    if (c >= 0x3041 && c <= 0x3096) return true;  // Hiragana
    if (c >= 0x30A1 && c <= 0x30FA) return true;  // Katakana
    if (c >= 0x3131 && c <= 0x318E) return true;  // Hangul compatibility Jamo
    if (c >= 0x3400 && c <= 0x4DBF) return true;  // CJK extension A
    if (c >= 0x4E00 && c <= 0x9FFF) return true;  // CJK unified ideographs
    if (c >= 0xAC00 && c <= 0xD7A3) return true;  // Hangul syllables
    return false;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0;
}

Json ItemEntry(int32_t code, int64_t qty, int64_t dt) {
    return {{"ITEM_CODE", code}, {"QTY", qty}, {"DT", dt}};
}

}  // namespace

Json WirePlayerState::NewPlayerState(const ServerTables& tables, int64_t nowMs, uint64_t missionDraw,
                                     std::vector<ItemGrant>& grants) const {
    Json items = Json::object();
    grants.clear();
    // Item 0 is granted ahead of the table's items and reported in grants like them.
    grants.push_back({0, 1});
    for (const ItemGrant& g : tables.StartingItems())
        grants.push_back(g);
    for (const ItemGrant& g : grants) {
        const std::string key = std::to_string(g.itemCode);
        // Grants with the same code add up in one entry: if the table also gives 5 of item 0, QTY
        // becomes 1 + 5 = 6.
        const int64_t held = items.contains(key) ? items[key]["QTY"].get<int64_t>() : 0;
        items[key] = ItemEntry(g.itemCode, held + g.qty, nowMs);
    }
    const auto& missions = tables.MissionIndexes();
    // With 5 missions a draw of 17 picks position 17 % 5 = 2, the third. The test for empty keeps
    // the modulo from dividing by zero.
    const int32_t mission = missions.empty() ? 0 : missions[missionDraw % missions.size()];
    // The top-level keys set here are those of KeyOrder without ACTIVE_DT, DT and MAIL. A key
    // added here must be added there too, or SignInAnswer leaves it out.
    Json state = Json::object();
    state["CRDT"] = nowMs;
    state["REVIEW"] = 0;
    state["NAME"] = "";
    state["PREV_NAME"] = "";
    state["AD"] = {{"SHOP_AD_EDDT", 0}, {"SHOP_AD_COUNT", 0}};
    state["ATTENDANCE"] = {{"INDEX", 0}, {"COUNT", 0}, {"DT", 0}};
    state["CLOTHES_INDEX"] = 0;
    state["PUZZLE_REWARD_DT"] = 0;
    state["ITEM"] = items;
    state["USED_ITEM"] = Json::object();
    state["SELECT"] = Json::array();
    state["SHARE"] = {{"CLOTHES", Json::object()}, {"ILLUST", Json::object()}};
    state["MISSION"] = {{"INDEX", mission}, {"EDDT", 0}, {"AD_EDDT", 0}};
    state["STORY"] = {{"SCENE_NUMBER", 0},
                      {"REWARD_SCENE_NUMBER", 0},
                      {"ROUND", 0},
                      {"CLEAR", Json::object()},
                      {"CRITICAL", Json::object()},
                      {"PURCHASE_SELECT", Json::object()},
                      {"PURCHASE_STORY", Json::object()},
                      {"FAVOR", Json::object()},
                      {"GIFT", Json::object()}};
    state["TUTORIAL"] = 0;
    state["IS_DO_NOT_SELL"] = false;
    state["PURCHASE"] = Json::object();
    return state;
}

bool WirePlayerState::ValidName(std::string_view name, std::string& trimmed) const {
    std::u32string points = Utf8::Decode(name);
    size_t begin = 0, end = points.size();
    while (begin < end && IsSpace(points[begin]))
        ++begin;
    while (end > begin && IsSpace(points[end - 1]))
        --end;
    // Counts code points, not UTF-8 bytes, so a Hangul syllable of three bytes counts as one.
    if (end == begin || end - begin > kMaxNameCodePoints) return false;
    for (size_t i = begin; i < end; ++i) {
        // Also refuses a space inside the name, since only the ends were trimmed. On a refusal the
        // output trimmed is left as it was.
        if (!IsNameLetter(points[i])) return false;
    }
    trimmed = Utf8::Encode(std::u32string_view(points).substr(begin, end - begin));
    return true;
}

const std::vector<std::string_view>& WirePlayerState::KeyOrder() {
    static const std::vector<std::string_view> kOrder = {
        "ACTIVE_DT", "CRDT",      "DT",         "REVIEW",         "NAME",
        "PREV_NAME", "AD",        "ATTENDANCE", "CLOTHES_INDEX",  "PUZZLE_REWARD_DT",
        "ITEM",      "USED_ITEM", "SELECT",     "SHARE",          "MAIL",
        "MISSION",   "STORY",     "TUTORIAL",   "IS_DO_NOT_SELL", "PURCHASE"};
    return kOrder;
}

std::string WirePlayerState::SignInAnswer(std::string_view state, int64_t sessionDt, int64_t activeDt,
                                          const std::vector<MailRow>& mails) const {
    std::vector<std::pair<std::string_view, std::string_view>> members;
    if (!StateDoc::ScanMembers(state, members)) return {};
    std::string out;
    out.reserve(state.size() + 64 + mails.size() * 256);
    out += '{';
    bool first = true;
    const auto member = [&](std::string_view key, std::string_view value) {
        if (!first) out += ',';
        first = false;
        // Keys go out without escaping, which works because they come from KeyOrder and need none.
        out += '"';
        out += key;
        out += "\":";
        out += value;
    };
    for (const std::string_view k : KeyOrder()) {
        if (k == "ACTIVE_DT") {
            member(k, std::to_string(activeDt));
        } else if (k == "DT") {
            member(k, std::to_string(sessionDt));
        } else if (k == "MAIL") {
            std::string mail = "{";
            for (const MailRow& m : mails) {
                // A size of 1 means only the opening brace is there, so the first mail gets no
                // comma. Each record is pasted in as it is and must be JSON text itself.
                if (mail.size() > 1) mail += ',';
                mail += '"' + std::to_string(m.mailId) + "\":" + m.record;
            }
            mail += '}';
            member(k, mail);
        } else {
            for (const auto& [name, value] : members) {
                // The first match ends the search, so a repeated key is sent once. A key the state
                // lacks is left out of the answer.
                if (name == k) {
                    member(k, value);
                    break;
                }
            }
        }
    }
    out += '}';
    return out;
}

}  // namespace Quillmoth
