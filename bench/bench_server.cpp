// bench_server.cpp: the backend's per-request work on a large player state (about 50 KB: 500 items,
// 150 used items, 200 clears with their choices, 200 choices made).
//
// BM_StateFullParse parses the whole state and writes it back (what a request costs when it parses
// the state whole); BM_StateDocEdit reads one item, changes it and one clear record, and writes the
// text back through StateDoc (what a request that spends and records costs).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/record.h"
#include "state/StateDoc.h"

using namespace Quillmoth;

namespace {

std::string LargeState() {
    const int64_t t = 1799064000000;
    Json s = Json::object();
    s["CRDT"] = t;
    s["NAME"] = "Mina";
    s["AD"] = {{"SHOP_AD_EDDT", 0}, {"SHOP_AD_COUNT", 0}};
    s["ATTENDANCE"] = {{"INDEX", 3}, {"COUNT", 40}, {"DT", t}};
    for (int i = 0; i < 500; ++i)
        s["ITEM"][std::to_string(1000 + i)] = {{"ITEM_CODE", 1000 + i}, {"QTY", i % 7}, {"DT", t}};
    s["ITEM"]["200"] = {{"ITEM_CODE", 200}, {"QTY", 500}, {"DT", t}};
    for (int i = 0; i < 150; ++i)
        s["USED_ITEM"][std::to_string(1000 + i)] = {{"ITEM_CODE", 1000 + i}, {"QTY", 1}, {"DT", t}};
    s["SELECT"] = Json::array();
    for (int i = 0; i < 200; ++i)
        s["SELECT"].push_back({{"INDEX", 5000 + i}, {"DT", t}});
    Json& story = s["STORY"];
    story["SCENE_NUMBER"] = 40;
    for (int i = 0; i < 200; ++i) {
        story["CLEAR"][std::to_string(100 + i)] = {
            {"INDEX", 100 + i}, {"ROUND", 0}, {"DT", t}, {"SELECT", {{std::to_string(5000 + i), t}}}};
    }
    story["FAVOR"] = {{"2", {{"QTY", 40}}}, {"3", {{"QTY", 12}}}};
    s["TUTORIAL"] = t;
    return s.dump();
}

const std::string& State() {
    static const std::string state = LargeState();
    return state;
}

void BM_StateFullParse(benchmark::State& st) {
    for (auto _ : st) {
        Json s = Json::parse(State());
        s["ITEM"]["200"]["QTY"] = s["ITEM"]["200"]["QTY"].get<int>() - 1;
        std::string out = s.dump();
        benchmark::DoNotOptimize(out);
    }
    st.counters["state_bytes"] = double(State().size());
}
BENCHMARK(BM_StateFullParse)->Unit(benchmark::kMicrosecond);

void BM_StateDocEdit(benchmark::State& st) {
    for (auto _ : st) {
        StateDoc doc;
        doc.Load(State());
        const int held = doc.Find({"ITEM", "200", "QTY"})->get<int>();
        doc.Make({"ITEM", "200", "QTY"}) = held - 1;
        doc.Make({"STORY", "CLEAR", "299", "ROUND"}) = 1;
        std::string out = doc.Text();
        benchmark::DoNotOptimize(out);
    }
    st.counters["state_bytes"] = double(State().size());
}
BENCHMARK(BM_StateDocEdit)->Unit(benchmark::kMicrosecond);

// The scan alone: the state loaded and written back unchanged, and one item read.
void BM_StateDocRead(benchmark::State& st) {
    for (auto _ : st) {
        StateDoc doc;
        doc.Load(State());
        benchmark::DoNotOptimize(doc.Find({"ITEM", "200", "QTY"}));
    }
}
BENCHMARK(BM_StateDocRead)->Unit(benchmark::kMicrosecond);

}  // namespace
