// bench_data.cpp: the shared game data: reading the tables, building a player's state from a
// sign-in answer, and merging a typical answer.
//
// BM_LoadTables reads every sample sheet (gamedata/) from its text into a TableSet, as the game's
// start and the server's upload do; /scaled reads the same sheets with their rows repeated to 5 MB
// in all. Both report MB/s (bytes_per_second) and "ratio_vs_raw": the time over simdjson parsing
// and walking the same texts alone. BM_SignInState is SetUserData for a large player (2,000 items,
// 1,000 clears, 300 mails, 200 shares) from a parsed answer; BM_MergeAnswer applies a typical answer
// (three items, one story clear, one mail) to that player.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <simdjson.h>

#include "data/PlayerState.h"
#include "data/TableSet.h"
#include "platform/log.h"

using namespace Quillmoth;

namespace {

// Keeps each text beside the sheet it belongs to, as ReadSheet needs both.
struct Sheet {
    TableSet::kSHEET sheet;
    std::string text;
};

// Reads every sheet into memory, so that no file access falls into the timed loops. With scaledTo
// 0 the texts stay as they are on disk; the same return keeps a total of 0 out of the division
// below.
std::vector<Sheet> SampleSheets(size_t scaledTo) {
    std::vector<Sheet> sheets;
    size_t total = 0;
    for (TableSet::kSHEET sheet : TableSet::AllSheets()) {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/gamedata/" + TableSet::SheetPath(sheet) + ".json");
        std::stringstream s;
        s << in.rdbuf();
        sheets.push_back({sheet, s.str()});
        total += sheets.back().text.size();
    }
    if (scaledTo == 0 || total == 0) return sheets;
    // Each sheet's rows repeated, so the sheets keep their share of the whole.
    const size_t times = scaledTo / total + 1;
    // The division rounds down and the added 1 carries the result past the target: 1,200,000 bytes
    // scaled to 5,000,000 give 4 + 1 = 5 copies, about 6 MB.
    for (Sheet& s : sheets) {
        // Takes what lies between the outermost brackets. For [1,2] and three copies, open is 0,
        // close is 4, rows is "1,2" and the new text is [1,2,1,2,1,2].
        const size_t open = s.text.find('['), close = s.text.rfind(']');
        const std::string rows = s.text.substr(open + 1, close - open - 1);
        // A sheet without rows stays as it is; repeating nothing would leave bare commas, which is
        // not valid JSON.
        if (rows.find_first_not_of(" \n") == std::string::npos) continue;
        std::string out = "[";
        for (size_t i = 0; i < times; ++i) {
            if (i) out += ",";
            out += rows;
        }
        s.text = out + "]";
    }
    return sheets;
}

// Counts the texts as they are after scaling, so the throughput refers to what was really read.
size_t Bytes(const std::vector<Sheet>& sheets) {
    size_t n = 0;
    for (const Sheet& s : sheets)
        n += s.text.size();
    return n;
}

// Visits every value below e, so that the reference pays for reaching the data and not just for
// parsing it. The result is 1 per value plus the lengths of keys and strings: {"a":"xy"} gives 1
// for the object, 1 for the key and 3 for the string, 5 in all.
size_t Walk(simdjson::dom::element e) {
    size_t n = 1;
    switch (e.type()) {
        case simdjson::dom::element_type::ARRAY:
            for (simdjson::dom::element c : e.get_array())
                n += Walk(c);
            break;
        case simdjson::dom::element_type::OBJECT:
            for (simdjson::dom::key_value_pair kv : e.get_object())
                n += kv.key.size() + Walk(kv.value);
            break;
        case simdjson::dom::element_type::STRING:
            n += std::string_view(e.get_string()).size();
            break;
        // Numbers, booleans and null count 1 each; their values are not fetched.
        default:
            break;
    }
    return n;
}

// Seconds per pass of simdjson alone over the sheets (best of a few).
double RawSeconds(const std::vector<Sheet>& sheets) {
    // simdjson may read past the end of its input, so it gets padded copies, made before the clock
    // starts.
    std::vector<simdjson::padded_string> padded;
    for (const Sheet& s : sheets)
        padded.emplace_back(s.text);
    // One parser serves all rounds and keeps its buffers, so later rounds need not allocate them
    // again. Each parse invalidates the elements of the one before, which is why Walk finishes a
    // text before the next is parsed.
    simdjson::dom::parser parser;
    double best = 1e9;
    // The fastest of 20 rounds counts, which drops the first one, where the buffers grow, and
    // those disturbed by other work on the machine.
    for (int round = 0; round < 20; ++round) {
        const auto start = std::chrono::steady_clock::now();
        size_t n = 0;
        for (const auto& text : padded) {
            simdjson::dom::element root;
            if (parser.parse(text).get(root) == simdjson::SUCCESS) n += Walk(root);
        }
        // Without a use of n the compiler could remove the walk.
        benchmark::DoNotOptimize(n);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Measures the reference on the same texts ahead of the loop, outside the framework's timing. The
// loop keeps a clock of its own because the ratio sets best pass against best pass, as RawSeconds
// also returns a minimum.
void BM_LoadTables(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    const std::vector<Sheet> sheets = SampleSheets(static_cast<size_t>(state.range(0)));
    const double raw = RawSeconds(sheets);
    size_t rows = 0;
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A new set for each pass, so no pass starts with rows of an earlier one. Its construction
        // lies within both clocks, its destruction only within the framework's.
        TableSet t;
        for (const Sheet& s : sheets)
            t.ReadSheet(s.sheet, s.text);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rows = t.m_ListOfItemData.size() + t.m_ListOfShopData.size();
        // One reported issue ends the run, so no figures come from tables that were read with
        // problems.
        if (!t.Issues().empty()) {
            state.SkipWithError(t.Issues().front().Text().c_str());
            break;
        }
        benchmark::DoNotOptimize(t);
    }
    // The throughput rests on the framework's time over all passes, unlike ratio_vs_raw, which
    // uses the best one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bytes(sheets)));
    state.counters["MB"] = static_cast<double>(Bytes(sheets)) / 1e6;
    state.counters["item_shop_rows"] = static_cast<double>(rows);
    state.counters["ratio_vs_raw"] = raw > 0 ? best / raw : 0;
}
// Two runs: 0 reads the sheets as they are, 5,000,000 the repeated ones.
BENCHMARK(BM_LoadTables)->Arg(0)->Arg(5'000'000)->ArgName("scaled_to")->Unit(benchmark::kMicrosecond);

// A large player's sign-in answer.
Json LargeAnswer() {
    Json a = Json::object();
    a["DT"] = 1767571234567;
    a["NAME"] = "Ada";
    a["AD"] = {{"SHOP_AD_EDDT", 0}, {"SHOP_AD_COUNT", 2}};
    a["ATTENDANCE"] = {{"INDEX", 4}, {"COUNT", 40}, {"DT", 1767484800000}};
    a["MISSION"] = {{"INDEX", 2}, {"EDDT", 0}, {"AD_EDDT", 0}};
    Json& items = a["ITEM"] = Json::object();
    // Codes run from 1000 to 2999 with quantities from 0 to 6. Code 1500, which both player
    // benchmarks touch, has i = 500 and so starts with 500 % 7 = 3.
    for (int i = 0; i < 2000; ++i) {
        const int code = 1000 + i;
        items[std::to_string(code)] = {{"ITEM_CODE", code}, {"QTY", i % 7}, {"DT", 0}};
    }
    Json& used = a["USED_ITEM"] = Json::object();
    used["200"] = {{"ITEM_CODE", 200}, {"QTY", 900}, {"DT", 0}};
    Json& story = a["STORY"] = {{"SCENE_NUMBER", 400}, {"REWARD_SCENE_NUMBER", 0}, {"ROUND", 1}};
    Json& clear = story["CLEAR"] = Json::object();
    // Clears run from 10000 to 10999, each with two selections whose keys derive from the index:
    // 10005 gets 100051 and 100052.
    for (int i = 0; i < 1000; ++i) {
        const int index = 10000 + i;
        clear[std::to_string(index)] = {{"INDEX", index},
                                        {"ROUND", i % 2},
                                        {"DT", 1767000000000 + i},
                                        {"SELECT",
                                         {{std::to_string(index * 10 + 1), "1767000000000"},
                                          {std::to_string(index * 10 + 2), "1767000000000"}}}};
    }
    story["CRITICAL"] = {{"10005", true}, {"10050", false}};
    story["FAVOR"] = {{"2", {{"QTY", 80}}}, {"3", {{"QTY", 40}}}};
    story["GIFT"] = {{"2", {{"501", 1}}}};
    Json& share = a["SHARE"] = {{"CLOTHES", Json::object()}, {"ILLUST", Json::object()}};
    // Even numbers go to CLOTHES with TYPE 0 and odd ones to ILLUST with TYPE 1, 100 each.
    for (int i = 0; i < 200; ++i) {
        share[i % 2 ? "ILLUST" : "CLOTHES"][std::to_string(i)] = {
            {"TYPE", i % 2}, {"INDEX", i}, {"INSTAGRAM_DT", 1767000000000}, {"TWITTER_DT", 0}};
    }
    Json& mail = a["MAIL"] = Json::object();
    // Ids run from 90000 to 90299. Where i is a multiple of 3, OPEN_DT is 0, which makes 100 such
    // mails.
    for (int i = 0; i < 300; ++i) {
        const int64_t id = 90000 + i;
        mail[std::to_string(id)] = {
            {"TYPE", 0},
            {"STDT", 0},
            {"EDDT", 0},
            {"MAIL_ID", id},
            {"OPEN_DT", i % 3 ? 1767000000000 : 0},
            {"OBTAIN_DT", 0},
            {"LOCALIZATION",
             Json::array(
                 {{{"LANGUAGE", "English"}, {"TITLE", "A gift"}, {"MESSAGE", "For you."}, {"OPEN_URL", ""}},
                  {{"LANGUAGE", "Korean"}, {"TITLE", "선물"}, {"MESSAGE", "너에게."}, {"OPEN_URL", ""}}})},
            {"REWARD", Json::array({{{"ITEM_CODE", 200}, {"QTY", 10}, {"DT", 0}}})}};
    }
    a["PURCHASE"] = {{"302", {{"1767390000000", "tx-1"}}}};
    return a;
}

// The answer is built once, outside the timing. All passes use the same player, so from the second
// one on SetUserData meets a player that is already filled.
void BM_SignInState(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    const Json answer = LargeAnswer();
    PlayerState player;
    for (auto _ : state) {
        if (!player.SetUserData(answer)) {
            state.SkipWithError("refused");
            break;
        }
        benchmark::DoNotOptimize(player.GetItemQty(1500));
    }
    // Taken from the player and not from the answer, so the counters show what the state holds
    // after the last pass.
    state.counters["items"] = static_cast<double>(player.GetUserData()->ITEM.size());
    state.counters["clears"] = static_cast<double>(player.GetUserData()->STORY.CLEAR.size());
    state.counters["mails"] = static_cast<double>(player.GetUserData()->MAIL.size());
    state.counters["shares"] = static_cast<double>(player.GetUserData()->SHARE.size());
}
BENCHMARK(BM_SignInState)->Unit(benchmark::kMillisecond);

// Fills the player and parses the answer before the loop, so only ApplyAnswer and the read after
// it are timed. Item 1500 and clear 10999 are already in the large answer, while items 200 and 201
// and mail 99999 are not; after the first pass each key has been applied before, so later passes
// repeat the same work.
void BM_MergeAnswer(benchmark::State& state) {
    Log::SetMinimumLevel(LogLevel::Error);
    PlayerState player;
    player.SetUserData(LargeAnswer());
    // Three items, one clear, one new mail (replacing the same mail each time, as a repeat would).
    const Json answer = ParseJson(R"({
        "ITEM": {"200": {"ITEM_CODE": 200, "QTY": 345, "DT": 0}, "201": {"ITEM_CODE": 201, "QTY": 4, "DT": 0},
                 "1500": {"ITEM_CODE": 1500, "QTY": 9, "DT": 0}},
        "USED_ITEM": {"200": {"ITEM_CODE": 200, "QTY": 910, "DT": 0}},
        "STORY": {"SCENE_NUMBER": 401, "CLEAR": {"10999": {"INDEX": 10999, "ROUND": 1, "DT": 1767571234567,
                  "SELECT": {"109991": "1767571234567"}}}},
        "MAIL": {"99999": {"TYPE": 11, "MAIL_ID": 99999, "SHOP_INDEX": "302", "REWARD": [{"ITEM_CODE": 200, "QTY": 550}]}},
        "DT": 1767571234567})");
    for (auto _ : state) {
        // A refusal stops the benchmark with an error, so the time of a rejected answer is not
        // reported as that of a merge.
        if (!player.ApplyAnswer(answer)) {
            state.SkipWithError("refused");
            break;
        }
        benchmark::DoNotOptimize(player.GetItemQty(200));
    }
}
BENCHMARK(BM_MergeAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
