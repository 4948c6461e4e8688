// StateDoc: edits through it end equal to the same edits on a fully parsed state, untouched members
// keep their text byte for byte, references from Make survive their siblings, and broken text is
// reported rather than written back.
#include <gtest/gtest.h>

#include "state/StateDoc.h"

namespace Quillmoth {
namespace {

const char* const kState =
    R"({"NAME":"Mina","ITEM":{"200":{"ITEM_CODE":200,"QTY":30,"DT":1},"201":{"ITEM_CODE":201,"QTY":3,"DT":1}},)"
    R"("SELECT":[ {"INDEX":7, "DT":2} ],"STORY":{"ROUND":0,"CLEAR":{"101":{"INDEX":101,"ROUND":0}},"FAVOR":{}},)"
    R"("SHARE":{"CLOTHES":{},"ILLUST":{}},"TUTORIAL":0})";

TEST(StateDocTest, EditsEndEqualToTheSameEditsOnTheParsedState) {
    using Path = StateDoc::Path;
    struct Case {
        const char* what;
        std::vector<std::pair<Path, Json>> edits;
    };
    const Case cases[] = {
        {"a scalar", {{{"TUTORIAL"}, 5}}},
        {"one entry of a collection", {{{"ITEM", "200", "QTY"}, 29}}},
        {"a new entry", {{{"ITEM", "4001"}, {{"ITEM_CODE", 4001}, {"QTY", 1}, {"DT", 9}}}}},
        {"a new nested path", {{{"STORY", "FAVOR", "2", "QTY"}, 10}, {{"STORY", "FAVOR", "3", "QTY"}, 4}}},
        {"a new top-level key", {{{"SERVER", "STARTED", "INDEX"}, 102}}},
        {"a whole collection, then inside it",
         {{{"STORY", "CLEAR"}, Json::object()}, {{"STORY", "CLEAR", "102"}, 1}}},
        {"inside, then the whole", {{{"ITEM", "201", "QTY"}, 0}, {{"ITEM"}, {{"0", 1}}}}},
        {"a scalar step becomes an object", {{{"TUTORIAL", "X"}, 1}}},
        {"an array member", {{{"SELECT"}, Json::array({1, 2})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateDoc doc;
        ASSERT_TRUE(doc.Load(kState));
        Json expected = Json::parse(kState);
        for (const auto& [path, value] : c.edits) {
            doc.Make(path) = value;
            Json* at = &expected;
            for (const std::string& key : path) {
                if (!at->is_object()) *at = Json::object();
                at = &(*at)[key];
            }
            *at = value;
        }
        EXPECT_TRUE(doc.Changed());
        EXPECT_FALSE(doc.Malformed());
        EXPECT_EQ(Json::parse(doc.Text()), expected);
        EXPECT_EQ(doc.Whole(), expected);
        const auto& [path, value] = c.edits.back();
        ASSERT_NE(doc.Find(path), nullptr);
        EXPECT_EQ(*doc.Find(path), value);
    }
}

TEST(StateDocTest, ReadsChangeNothingAndUntouchedMembersKeepTheirText) {
    StateDoc doc;
    ASSERT_TRUE(doc.Load(kState));
    ASSERT_NE(doc.Find({"ITEM", "200", "QTY"}), nullptr);
    EXPECT_EQ(*doc.Find({"ITEM", "200", "QTY"}), 30);
    EXPECT_EQ(doc.Find({"ITEM", "999"}), nullptr);
    EXPECT_EQ(doc.Find({"NAME", "X"}), nullptr);    // through a string
    EXPECT_EQ(doc.Find({"SELECT", "0"}), nullptr);  // arrays are not walked by key
    EXPECT_FALSE(doc.Changed());
    EXPECT_EQ(doc.Text(), kState);
    // One edit deep inside: every other member, spacing included, is copied as it was.
    doc.Make({"STORY", "CLEAR", "101", "ROUND"}) = 1;
    std::string expected = kState;
    expected.replace(expected.find(R"("ROUND":0}})"), 11, R"("ROUND":1}})");
    EXPECT_EQ(doc.Text(), expected);
}

TEST(StateDocTest, ReferencesFromMakeSurviveTheirSiblingsAndReads) {
    StateDoc doc;
    ASSERT_TRUE(doc.Load(kState));
    Json& favor = doc.Make({"STORY", "FAVOR", "2"});
    favor = {{"QTY", 1}};
    Json& item = doc.Make({"ITEM", "200"});
    for (int code = 300; code < 340; ++code)
        doc.Make({"STORY", "FAVOR", std::to_string(code)}) = {{"QTY", code}};
    for (int code = 500; code < 540; ++code)
        doc.Make({"ITEM", std::to_string(code), "QTY"}) = code;
    // Reading the enclosing objects, or the whole, leaves the references where they are.
    ASSERT_NE(doc.Find({"STORY", "FAVOR"}), nullptr);
    EXPECT_EQ((*doc.Find({"STORY", "FAVOR"}))["2"]["QTY"], 1);
    EXPECT_EQ(doc.Whole()["ITEM"]["539"]["QTY"], 539);
    favor["QTY"] = 2;
    item["QTY"] = 31;
    const Json text = Json::parse(doc.Text());
    EXPECT_EQ(text["STORY"]["FAVOR"]["2"]["QTY"], 2);
    EXPECT_EQ(text["STORY"]["FAVOR"]["339"]["QTY"], 339);
    EXPECT_EQ(text["ITEM"]["200"]["QTY"], 31);
    EXPECT_EQ(text["ITEM"].size(), 42u);
}

TEST(StateDocTest, BrokenTextIsReportedNotWritten) {
    StateDoc doc;
    for (const char* text : {"", "[]", "3", R"({"A":1)", R"({"A":1} x)", R"({"A" 1})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(doc.Load(text));
    }
    // A member whose own text is broken is found only when reached.
    ASSERT_TRUE(doc.Load(R"({"A":[1,,2],"B":{"C":tru},"D":1})"));
    EXPECT_FALSE(doc.Malformed());
    EXPECT_EQ(*doc.Find({"D"}), 1);
    EXPECT_FALSE(doc.Malformed());
    EXPECT_EQ(doc.Find({"A"}), nullptr);
    EXPECT_EQ(doc.Find({"B", "C"}), nullptr);
    EXPECT_TRUE(doc.Malformed());
    // Keys with escapes are found by their decoded text and written back escaped.
    ASSERT_TRUE(doc.Load(R"({"a\"b":{"x":1}})"));
    doc.Make({"a\"b", "x"}) = 2;
    EXPECT_EQ(Json::parse(doc.Text()), (Json{{"a\"b", {{"x", 2}}}}));
}

}  // namespace
}  // namespace Quillmoth
