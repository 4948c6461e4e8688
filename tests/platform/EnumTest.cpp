/*
 * Checks that enums declared with QM_ENUM and QM_NESTED_ENUM know their names at run time, and
 * that a type-erased Enum converts to another enum by member name. Six has a different number in
 * each declaration, so a conversion by number would be noticed.
 */
#include <gtest/gtest.h>

#include "platform/enum.h"

namespace Quillmoth {
// Six continues from Five and is 6; the gap at 2 to 4 provides undefined values.
QM_ENUM(kSample, Zero, One, Five = 5, Six, Minus = -1)
QM_ENUM(kOther, Six = 60, Zero = 0)

struct Receiver {
    QM_NESTED_ENUM(kNOTIFY, Refresh = 0, CheckValidClient, Six)
};
}  // namespace Quillmoth

using namespace Quillmoth;

namespace {

TEST(Enum, NamesAndValuesFromTheDeclaration) {
    const EnumInfo& info = EnumInfoOf<kSample>();
    EXPECT_EQ(info.TypeName(), "kSample");
    ASSERT_EQ(info.Members().size(), 5u);
    EXPECT_EQ(static_cast<int>(kSample::Six), 6);
    EXPECT_EQ(EnumName(kSample::Six), "Six");
    EXPECT_EQ(EnumName(kSample::Minus), "Minus");
    EXPECT_EQ(EnumName(static_cast<kSample>(3)), "");
    EXPECT_TRUE(info.IsDefined(5));
    EXPECT_FALSE(info.IsDefined(2));
}

TEST(Enum, TypeErasedValueConvertsByMemberName) {
    Enum e = kSample::Six;
    EXPECT_EQ(e.Name(), "Six");
    EXPECT_EQ(e.TypeName(), "kSample");
    EXPECT_TRUE(e.Is<kSample>());
    EXPECT_FALSE(e.Is<kOther>());
    EXPECT_EQ(EnumCast<kOther>(e), kOther::Six) << "by name, not by value (6 vs 60)";
    EXPECT_EQ(EnumCast<Receiver::kNOTIFY>(e), Receiver::kNOTIFY::Six);
    // One has no namesake in kNOTIFY, so the result is empty.
    EXPECT_EQ(EnumCast<Receiver::kNOTIFY>(Enum(kSample::One)), std::nullopt);
    EXPECT_EQ(EnumCast<kSample>(Enum()), std::nullopt);
    EXPECT_EQ(EnumCast<kSample>("Five"), kSample::Five);
    EXPECT_EQ(EnumCast<kSample>(2), std::nullopt);
    EXPECT_EQ(EnumCast<kSample>(-1), kSample::Minus);
}

}  // namespace
