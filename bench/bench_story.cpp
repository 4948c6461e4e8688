// bench_story.cpp: reading episode scripts.
//
// BM_EpisodeRead reads a generated episode of 5,000 records (about 6 MB: lines in Korean, English,
// Spanish and Russian; backgrounds, characters, sounds, some choices and illustrations) from text
// to records with ReadEpisode. BM_EpisodeRawParse is simdjson alone on the same bytes: parse, then
// visit every element and every string, so the two do comparable work apart from building records.
// BM_EpisodeRead reports "ratio_vs_raw": its time per read over the raw parse's (measured in its
// set-up with the same parser reuse).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include <simdjson.h>

#include "platform/log.h"
#include "story/EpisodeReader.h"

using namespace Quillmoth;

namespace {

// Deterministic numbers for the generator.
struct Lcg {
    // The fixed start value makes every run of the same build generate the same episode.
    uint64_t state = 0x9E3779B97F4A7C15ull;  // current state
    // The arithmetic wraps at 64 bits by design. Only the top 31 bits are returned, since the low
    // bits of such a generator repeat after short periods; the result lies between 0 and 2^31 - 1.
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    // Gives 0 to n - 1. n must be positive, as zero would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// A line of `words` words taken from a small vocabulary of one language.
std::string Line(Lcg& rng, const char* const* vocabulary, int count, int words, const char* end) {
    // Draws one number per word, so the word count also decides how far the generator advances.
    // Words are joined by single spaces and the end mark follows without one; zero words give the
    // end mark alone.
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i) s += ' ';
        s += vocabulary[rng.Below(count)];
    }
    s += end;
    return s;
}

// Each of the four tables holds 18 words, and MakeEpisode passes that 18 as a literal. Shortening
// a table without changing the literal would read past its end.
const char* const kKorean[] = {"그녀는", "창문",   "밖을",   "바라보았다", "비가",   "조용히",
                               "내리고", "있었다", "우리는", "약속을",     "기억해", "오늘",
                               "밤",     "누군가", "문을",   "두드렸다",   "정말",   "괜찮아?"};
const char* const kEnglish[] = {"she",  "looked",  "out",     "of",      "the",     "window",
                                "rain", "was",     "falling", "softly",  "we",      "made",
                                "a",    "promise", "tonight", "someone", "knocked", "door"};
const char* const kSpanish[] = {"ella",  "miró",       "por",     "la",     "ventana", "lluvia",
                                "caía",  "suavemente", "hicimos", "una",    "promesa", "esta",
                                "noche", "alguien",    "llamó",   "puerta", "¿estás",  "bien?"};
const char* const kRussian[] = {"она",    "смотрела", "в",    "окно",     "дождь", "тихо",
                                "падал",  "мы",       "дали", "обещание", "этой",  "ночью",
                                "кто-то", "стучал",   "в",    "дверь",    "всё",   "хорошо?"};

// Puts a backslash before quotes and backslashes, so a"b becomes a\"b. Going byte by byte keeps
// UTF-8 intact, because the bytes of a multi-byte character are never equal to either sign.
// Control characters are not escaped; the vocabularies contain none.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One episode record per line, shaped like the exported scripts.
std::string MakeEpisode(int records) {
    Lcg rng;
    std::string t = "[\n";
    for (int i = 1; i <= records; ++i) {
        // 22 to 34 words for Korean. English and Spanish add 4 and Russian adds 2, so one record's
        // lines have similar but unequal lengths.
        const int words = 22 + rng.Below(13);
        t += "{\"INDEX\":" + std::to_string(i);
        // Records 1, 26, 51 and so on always carry a sound and the others do so one time in eight:
        // of 5,000 records, 200 are certain and about 600 more are expected. The draw is skipped
        // for the certain ones.
        if (i % 25 == 1 || rng.Below(8) == 0) {
            t += ",\"SOUND\":{\"BGM\":\"bgm_" + std::to_string(rng.Below(40)) + "\",\"SFX\":\"" +
                 (rng.Below(2) ? "sfx_door" : "") + "\"}";
        }
        if (rng.Below(20) == 0) t += ",\"VIB\":1";
        // The same pattern with every tenth record, starting at 1, so the first record has both a
        // sound and a background. The duration comes out as 0.5, 1.5 or 2.5.
        if (i % 10 == 1 || rng.Below(12) == 0) {
            t += ",\"BG\":{\"IMAGE_NAME\":\"bg_" + std::to_string(rng.Below(200)) +
                 "\",\"EFFECT\":" + std::to_string(rng.Below(5)) +
                 ",\"DURATION\":" + std::to_string(rng.Below(3)) + ".5,\"VALUE\":0}";
        }
        // About one record in thirty. POS_Y runs from -100 to 99, so negative numbers are parsed
        // too.
        if (rng.Below(30) == 0) {
            t += ",\"ILLUST\":{\"TYPE\":" + std::to_string(rng.Below(2)) + ",\"IMAGE_NAME\":\"cut_" +
                 std::to_string(rng.Below(90)) + "\",\"EFFECT\":2,\"DURATION\":-1,\"POS_X\":0,\"POS_Y\":" +
                 std::to_string(rng.Below(200) - 100) + ",\"VALUE\":1.0}";
        }
        // True for about six records in ten. It decides three things that must agree: a nonzero
        // NAME_CODE, a TYPE of 1 and the CHARACTER block below.
        const bool speaker = rng.Below(10) < 6;
        t += ",\"SCRIPT\":{\"SPEED\":" + std::string(rng.Below(4) ? "0" : "1.5") +
             ",\"SELECT_TYPE\":0,\"NAME_CODE\":" + std::to_string(speaker ? 5000 + rng.Below(30) : 0) +
             ",\"FACE_CHIP\":0" + ",\"KOREAN\":\"" + Escaped(Line(rng, kKorean, 18, words, ".")) + "\"" +
             ",\"ENGLISH\":\"" + Escaped(Line(rng, kEnglish, 18, words + 4, ".")) + "\"" + ",\"SPANISH\":\"" +
             Escaped(Line(rng, kSpanish, 18, words + 4, ".")) + "\"" + ",\"RUSSIAN\":\"" +
             Escaped(Line(rng, kRussian, 18, words + 2, ".")) + "\"" +
             ",\"AUTO\":false,\"TYPE\":" + std::to_string(speaker ? 1 : 0) + "}";
        if (speaker) {
            t += ",\"CHARACTER\":{\"CODE\":" + std::to_string(100 + rng.Below(30)) +
                 ",\"BODY\":" + std::to_string(rng.Below(4)) + ",\"FACE\":" + std::to_string(rng.Below(12)) +
                 ",\"MOUTH\":true,\"EMOTION\":" + std::to_string(rng.Below(3)) +
                 ",\"EFFECT\":" + std::to_string(rng.Below(3)) +
                 ",\"POSITION\":" + std::to_string(rng.Below(3)) + ",\"DURATION\":0}";
        }
        if (rng.Below(50) == 0)
            t += ",\"SELECT\":{\"GROUP_CODE\":" + std::to_string(rng.Below(300)) + ",\"TIME_LIMIT\":0}";
        // Only the last record gets ESCAPE, and only it goes without a comma, because JSON allows
        // none before the closing bracket. With zero records the result is still a valid empty
        // array.
        if (i == records) t += ",\"ESCAPE\":1";
        t += i == records ? "}\n" : "},\n";
    }
    t += "]\n";
    return t;
}

const std::string& Episode() {
    // Built on the first call and kept for the process. Both benchmarks fetch it before their
    // timed loops, so generation is not measured and both read the same bytes.
    static const std::string text = MakeEpisode(5000);
    return text;
}

// Visits every element and string of a parsed value (the work a reader cannot avoid).
size_t Walk(simdjson::dom::element e) {
    using simdjson::dom::element_type;
    // The sum has no meaning of its own; it depends on the visited values so that the work cannot
    // be optimised away. A container counts 1 plus its contents, and keys and strings count their
    // bytes: {"A":"xy"} gives 1 + 1 + 2 = 4.
    switch (e.type()) {
        case element_type::ARRAY: {
            size_t n = 1;
            for (simdjson::dom::element x : simdjson::dom::array(e))
                n += Walk(x);
            return n;
        }
        case element_type::OBJECT: {
            size_t n = 1;
            for (simdjson::dom::key_value_pair kv : simdjson::dom::object(e))
                n += kv.key.size() + Walk(kv.value);
            return n;
        }
        case element_type::STRING:
            return std::string_view(e).size();
        case element_type::INT64:
            return static_cast<size_t>(int64_t(e)) & 1;
        case element_type::DOUBLE:
            return double(e) > 0;
        // Booleans, such as AUTO and MOUTH, land here and count 1 without their value being read.
        default:
            return 1;
    }
}

// Seconds of one raw parse and walk, the best of a few runs.
double RawParseSeconds(simdjson::dom::parser& parser, const simdjson::padded_string& text) {
    double best = 1e9;
    // The parser keeps its buffers between runs, so the first run also pays for allocating them.
    // Taking the smallest of seven times leaves that cost out.
    for (int run = 0; run < 7; ++run) {
        const auto start = std::chrono::steady_clock::now();
        simdjson::dom::element root;
        // A parse failure returns 0, which BM_EpisodeRead treats as having no reference time.
        if (parser.parse(text).get(root) != simdjson::SUCCESS) return 0;
        // The walk must come before the next parse, because root points into the parser's own
        // document, which that parse overwrites.
        benchmark::DoNotOptimize(Walk(root));
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_EpisodeRawParse(benchmark::State& state) {
    // simdjson reads a little past the end of its input, so the text is copied once into a buffer
    // with padding. Copy and parser are made outside the loop, which leaves only parsing and
    // walking in the measured time.
    const simdjson::padded_string text(Episode());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("the episode is not JSON");
            break;
        }
        benchmark::DoNotOptimize(Walk(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_EpisodeRawParse)->Unit(benchmark::kMillisecond);

void BM_EpisodeRead(benchmark::State& state) {
    const std::string& text = Episode();
    Log::SetMinimumLevel(LogLevel::Error);
    double raw = 0;
    {
        // The inner scope frees the padded copy and the parser, with its document, before the
        // reads are timed.
        const simdjson::padded_string padded(text);
        simdjson::dom::parser parser;
        raw = RawParseSeconds(parser, padded);
    }
    size_t records = 0;
    double best = 1e9;
    for (auto _ : state) {
        // The library reports an average over the iterations; this second clock finds the fastest
        // single read, to be set against the fastest raw parse.
        const auto start = std::chrono::steady_clock::now();
        auto episode = ReadEpisode(text, "bench episode");
        // A failed read counts as zero records and is caught by the check after the loop.
        records = episode ? episode->size() : 0;
        benchmark::DoNotOptimize(episode);
        // The clock stops before episode is destroyed at the end of the iteration. Freeing the
        // records therefore counts in the library's time but not in best.
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Log::SetMinimumLevel(LogLevel::Message);
    // Checks the last read only; a wrong count marks the whole result as an error.
    if (records != 5000) state.SkipWithError("the episode did not read as 5,000 records");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["records"] = static_cast<double>(records);
    state.counters["raw_ms"] = raw * 1e3;
    // Best read over best raw parse: both without the noise of a busy machine.
    state.counters["ratio_vs_raw"] = raw > 0 ? best / raw : 0;
}
BENCHMARK(BM_EpisodeRead)->Unit(benchmark::kMillisecond);

}  // namespace
