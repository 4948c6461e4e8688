#include "tables/SheetTableSetParser.h"

#include <set>

#include "Crypto.h"
#include "JsonLimits.h"

namespace Quillmoth {

namespace {

// SERVER_REWARD rows: TYPE is the purpose (1 the starting inventory, 2 to 9 the other rewards the
// server grants), INDEX what it is for, REWARD the items.
constexpr int32_t kStartRewards = 1;

const std::set<std::string, std::less<>> kSheets = {
    "ITEM",       "SHOP",       "CURRENCYSALE",  "CHARACTER", "MISSION",        "VALUE",         "RANDOMITEM",
    "SELECTITEM", "ATTENDANCE", "DIRECTION_SEQ", "SELECT",    "EPISODE_SELECT", "SERVER_REWARD", "TUTORIAL"};

// Collects problems with the path of the row they belong to.
class Checker {
public:
    explicit Checker(std::vector<std::string>& problems) : m_Problems(problems) {}

    void Problem(const std::string& where, const std::string& what) {
        if (m_Problems.size() < 200) m_Problems.push_back(where + ": " + what);
    }

    // An int32 field; absent → `fallback`; a wrong type is a problem.
    std::optional<int32_t> Int(const Json& row, const char* key, const std::string& where,
                               int32_t fallback = 0) {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null()) return fallback;
        const auto v = JsonLimits::Int32(*it);
        if (!v) Problem(where + "." + key, "is not a whole number in the 32-bit range");
        return v;
    }
    const Json& Sub(const Json& row, const char* key) {
        static const Json kEmpty = Json::object();
        const auto it = row.find(key);
        return it != row.end() && it->is_object() ? *it : kEmpty;
    }
    const Json& List(const Json& row, const char* key, const std::string& where) {
        static const Json kEmpty = Json::array();
        const auto it = row.find(key);
        if (it == row.end() || it->is_null()) return kEmpty;
        if (!it->is_array()) {
            Problem(where + "." + key, "is not a list");
            return kEmpty;
        }
        return *it;
    }

private:
    std::vector<std::string>& m_Problems;
};

}  // namespace

const std::vector<int32_t>& SheetTableSetParser::RequiredValueKeys() {
    static const std::vector<int32_t> kKeys = {30000, 30001, 30002, 30005, 30006, 30007, 30008,
                                               30009, 30010, 30011, 30013, 30014, 30020, 30022,
                                               30023, 30024, 30025, 30027, 30030, 30031, 30039};
    return kKeys;
}

bool SheetTableSetParser::KnownSheet(const std::string& name) {
    return kSheets.count(name) > 0 || (name.rfind("STRING_", 0) == 0 && name.size() > 7);
}

std::shared_ptr<ServerTables> SheetTableSetParser::Parse(int32_t serverVersion,
                                                         const std::map<std::string, std::string>& sheets,
                                                         std::vector<std::string>& problems) const {
    Checker check(problems);
    auto set = std::make_shared<ServerTables>();
    set->m_ServerVersion = serverVersion;
    std::map<std::string, Json> parsed;
    for (const auto& [name, text] : sheets) {
        if (!KnownSheet(name)) {
            check.Problem(name, "is not a sheet of this game");
            continue;
        }
        Json rows = JsonLimits::Parse(text, 16);
        if (rows.is_discarded()) {
            check.Problem(name, "is not JSON text");
            continue;
        }
        if (name.rfind("STRING_", 0) != 0) {
            if (!rows.is_array()) {
                check.Problem(name, "is not a JSON array");
                continue;
            }
            for (size_t i = 0; i < rows.size(); ++i) {
                if (!rows[i].is_object())
                    check.Problem(name + "[" + std::to_string(i) + "]", "is not an object");
            }
        }
        set->m_Sheets[name] = text;
        set->m_Manifest[name] = {Crypto::Hex(Crypto::Sha256(text)),
                                 rows.is_array() ? int64_t(rows.size()) : 1, int64_t(text.size())};
        parsed[name] = std::move(rows);
    }
    for (const char* required : {"ITEM", "VALUE"}) {
        if (!sheets.count(required)) check.Problem(required, "is missing (every table set needs it)");
    }
    if (!problems.empty()) return nullptr;

    const auto rowsOf = [&](const char* name) -> const Json& {
        static const Json kEmpty = Json::array();
        const auto it = parsed.find(name);
        return it == parsed.end() ? kEmpty : it->second;
    };
    const auto where = [](const char* sheet, size_t i) {
        return std::string(sheet) + "[" + std::to_string(i) + "]";
    };

    // Keyed sheets: each key once.
    const auto keysOf = [&](const char* sheet, const char* key, std::set<int32_t>& out, bool zeroAllowed) {
        const Json& rows = rowsOf(sheet);
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto v = check.Int(rows[i], key, where(sheet, i));
            if (!v) continue;
            if (*v == 0 && !zeroAllowed) check.Problem(where(sheet, i) + "." + key, "must not be 0");
            if (!out.insert(*v).second)
                check.Problem(where(sheet, i) + "." + key, std::to_string(*v) + " appears twice");
        }
    };
    std::set<int32_t> items, shops, missions, characters, directions, options, groups, randoms;
    keysOf("ITEM", "ITEM_CODE", items, true);
    keysOf("SHOP", "INDEX", shops, false);
    keysOf("MISSION", "INDEX", missions, false);
    keysOf("CHARACTER", "INDEX", characters, false);
    keysOf("DIRECTION_SEQ", "INDEX", directions, false);
    keysOf("SELECT", "SELECT_INDEX", options, false);
    keysOf("RANDOMITEM", "INDEX", randoms, false);
    {
        const Json& rows = rowsOf("SELECT");
        for (size_t i = 0; i < rows.size(); ++i) {
            if (const auto g = check.Int(rows[i], "GROUP_CODE", where("SELECT", i))) groups.insert(*g);
        }
    }

    const auto mustHave = [&](const std::set<int32_t>& keys, const char* sheet, std::optional<int32_t> v,
                              const std::string& path, bool zeroMeansNone) {
        if (!v || (zeroMeansNone && *v == 0)) return;
        if (!keys.count(*v)) {
            check.Problem(path, std::string(sheet == std::string("ITEM") ? "item " : "") +
                                    std::to_string(*v) + " does not exist in " + sheet);
        }
    };
    const auto itemList = [&](const Json& row, const char* key, const std::string& path) {
        const Json& list = check.List(row, key, path);
        for (size_t j = 0; j < list.size(); ++j) {
            const std::string p = path + "." + key + "[" + std::to_string(j) + "]";
            if (!list[j].is_object()) {
                check.Problem(p, "is not an object");
                continue;
            }
            mustHave(items, "ITEM", check.Int(list[j], "ITEM_CODE", p), p + ".ITEM_CODE", false);
            check.Int(list[j], "QTY", p);
        }
    };

    {
        const Json& rows = rowsOf("ITEM");
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto code = check.Int(rows[i], "ITEM_CODE", where("ITEM", i));
            const auto type = check.Int(rows[i], "ITEM_TYPE", where("ITEM", i));
            if (type && (*type < 0 || *type > 7))
                check.Problem(where("ITEM", i) + ".ITEM_TYPE", "is not a type 0 to 7");
            check.Int(rows[i], "CHAR_CODE", where("ITEM", i));
            check.Int(rows[i], "FAVOR", where("ITEM", i));
            if (code && type) set->m_ItemTypes[*code] = *type;
        }
    }
    {
        const Json& rows = rowsOf("VALUE");
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto key = check.Int(rows[i], "INDEX", where("VALUE", i));
            const auto value = check.Int(rows[i], "VALUE", where("VALUE", i));
            if (key && value) {
                if (!set->m_Values.emplace(*key, *value).second) {
                    check.Problem(where("VALUE", i) + ".INDEX", std::to_string(*key) + " appears twice");
                }
            }
        }
        for (int32_t key : RequiredValueKeys()) {
            if (!set->m_Values.count(key))
                check.Problem("VALUE", "key " + std::to_string(key) + " is missing");
        }
    }
    {
        const Json& rows = rowsOf("SHOP");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("SHOP", i);
            const Json& payment = check.Sub(rows[i], "PAYMENT");
            mustHave(items, "ITEM", check.Int(payment, "ITEM_CODE", p + ".PAYMENT"), p + ".PAYMENT.ITEM_CODE",
                     true);
            mustHave(shops, "SHOP", check.Int(rows[i], "IF_INDEX", p), p + ".IF_INDEX", true);
            itemList(rows[i], "REWARD", p);
            for (const char* k : {"TYPE", "TAB", "SORT_ORDER", "DAILY_MAX_PURCHASE", "MAX_PURCHASE"})
                check.Int(rows[i], k, p);
        }
    }
    {
        const Json& rows = rowsOf("MISSION");
        for (size_t i = 0; i < rows.size(); ++i) {
            itemList(rows[i], "REWARD", where("MISSION", i));
            if (const auto index = check.Int(rows[i], "INDEX", where("MISSION", i)); index && *index != 0) {
                set->m_Missions.push_back(*index);
            }
        }
        if (!rows.empty() && rows.size() < 2)
            check.Problem("MISSION", "needs at least two missions (a change draws another)");
    }
    {
        const Json& rows = rowsOf("RANDOMITEM");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("RANDOMITEM", i);
            const auto box = check.Int(rows[i], "INDEX", p);
            mustHave(items, "ITEM", box, p + ".INDEX", false);
            if (box && set->ItemType(*box) && *set->ItemType(*box) != 7)
                check.Problem(p + ".INDEX", "is not a random box item");
            itemList(rows[i], "REWARD_LIST", p);
        }
    }
    {
        const Json& rows = rowsOf("ATTENDANCE");
        for (size_t i = 0; i < rows.size(); ++i) {
            check.Int(rows[i], "INDEX", where("ATTENDANCE", i));
            itemList(rows[i], "REWARD", where("ATTENDANCE", i));
        }
    }
    {
        // Select-box entries are items (TYPE 2) or favor for a character (TYPE 1).
        const Json& rows = rowsOf("SELECTITEM");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("SELECTITEM", i);
            check.Int(rows[i], "INDEX", p);
            const Json& list = check.List(rows[i], "REWARD_LIST", p);
            for (size_t j = 0; j < list.size(); ++j) {
                const std::string r = p + ".REWARD_LIST[" + std::to_string(j) + "]";
                if (!list[j].is_object()) {
                    check.Problem(r, "is not an object");
                    continue;
                }
                const auto type = check.Int(list[j], "TYPE", r, 2);
                const auto code = check.Int(list[j], "ITEM_CODE", r);
                if (type == 1) mustHave(characters, "CHARACTER", code, r + ".ITEM_CODE", false);
                if (type == 2) mustHave(items, "ITEM", code, r + ".ITEM_CODE", false);
            }
        }
    }
    {
        const Json& rows = rowsOf("CHARACTER");
        for (size_t i = 0; i < rows.size(); ++i) {
            mustHave(directions, "DIRECTION_SEQ", check.Int(rows[i], "UNLOCK", where("CHARACTER", i)),
                     where("CHARACTER", i) + ".UNLOCK", true);
        }
    }
    {
        const Json& rows = rowsOf("DIRECTION_SEQ");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("DIRECTION_SEQ", i);
            const Json& pay = check.Sub(rows[i], "PAY");
            mustHave(items, "ITEM", check.Int(pay, "NEED_INDEX", p + ".PAY"), p + ".PAY.NEED_INDEX", true);
            check.Int(rows[i], "TYPE", p);
            const Json& conditions = check.List(rows[i], "IF", p);
            for (size_t j = 0; j < conditions.size(); ++j) {
                const std::string c = p + ".IF[" + std::to_string(j) + "]";
                if (!conditions[j].is_object()) {
                    check.Problem(c, "is not an object");
                    continue;
                }
                const auto type = check.Int(conditions[j], "NEED_TYPE", c);
                const auto index = check.Int(conditions[j], "NEED_INDEX", c);
                if (type == 1) mustHave(characters, "CHARACTER", index, c + ".NEED_INDEX", false);
                if (type == 2) mustHave(items, "ITEM", index, c + ".NEED_INDEX", false);
                if (type == 3) mustHave(directions, "DIRECTION_SEQ", index, c + ".NEED_INDEX", false);
            }
        }
    }
    {
        const Json& rows = rowsOf("SELECT");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("SELECT", i);
            const Json& pay = check.Sub(rows[i], "PAY");
            mustHave(items, "ITEM", check.Int(pay, "NEED_INDEX", p + ".PAY"), p + ".PAY.NEED_INDEX", true);
            const Json& rewards = check.List(rows[i], "REWARD", p);
            for (size_t j = 0; j < rewards.size(); ++j) {
                const std::string r = p + ".REWARD[" + std::to_string(j) + "]";
                if (!rewards[j].is_object()) {
                    check.Problem(r, "is not an object");
                    continue;
                }
                const auto type = check.Int(rewards[j], "TYPE", r);
                const auto code = check.Int(rewards[j], "ITEM_CODE", r);
                if (type == 1) mustHave(characters, "CHARACTER", code, r + ".ITEM_CODE", false);
                if (type == 2) mustHave(items, "ITEM", code, r + ".ITEM_CODE", false);
            }
        }
    }
    {
        const Json& rows = rowsOf("EPISODE_SELECT");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("EPISODE_SELECT", i);
            mustHave(directions, "DIRECTION_SEQ", check.Int(rows[i], "DIRECTION_INDEX", p),
                     p + ".DIRECTION_INDEX", false);
            const Json& codes = check.List(rows[i], "GROUP_CODES", p);
            for (size_t j = 0; j < codes.size(); ++j) {
                mustHave(groups, "SELECT", JsonLimits::Int32(codes[j]),
                         p + ".GROUP_CODES[" + std::to_string(j) + "]", false);
            }
        }
    }
    {
        const Json& rows = rowsOf("CURRENCYSALE");
        for (size_t i = 0; i < rows.size(); ++i) {
            const Json& pairs = check.List(rows[i], "SHOP", where("CURRENCYSALE", i));
            for (size_t j = 0; j < pairs.size(); ++j) {
                const std::string p = where("CURRENCYSALE", i) + ".SHOP[" + std::to_string(j) + "]";
                if (!pairs[j].is_object()) continue;
                mustHave(shops, "SHOP", check.Int(pairs[j], "INDEX", p), p + ".INDEX", false);
                mustHave(shops, "SHOP", check.Int(pairs[j], "SALE_INDEX", p), p + ".SALE_INDEX", false);
            }
        }
    }
    {
        const Json& rows = rowsOf("SERVER_REWARD");
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string p = where("SERVER_REWARD", i);
            itemList(rows[i], "REWARD", p);
            const auto type = check.Int(rows[i], "TYPE", p);
            check.Int(rows[i], "INDEX", p);
            if (type && (*type < 1 || *type > 9))
                check.Problem(p + ".TYPE", "is not a reward purpose 1 to 9");
            if (type == kStartRewards) {
                for (const Json& grant : check.List(rows[i], "REWARD", p)) {
                    if (!grant.is_object()) continue;
                    const auto code = JsonLimits::Int32(grant.value("ITEM_CODE", Json(0)));
                    const auto qty = JsonLimits::Int32(grant.value("QTY", Json(0)));
                    if (code && qty && *qty > 0) set->m_StartingItems.push_back({*code, *qty});
                }
            }
        }
    }
    if (!problems.empty()) return nullptr;
    return set;
}

}  // namespace Quillmoth
