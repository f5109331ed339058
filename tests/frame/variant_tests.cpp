/*
 * Tests Variant's conversions: rounding of fractions to integers with ties to even, range and type
 * failures reported as classic error numbers, parsing and formatting of text (including &H hex and
 * "true"), the 64-bit LongLong kind, and copying of arrays. errorOf returns the number of the
 * Error a call throws, and 0 when the call converts without throwing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tests/support/errors.hpp"

#include "frame/error.hpp"
#include "frame/variant.hpp"

namespace zorbel {
namespace {

using zorbel::testing::errorOf;

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0. Values just off a half
// round normally. toLong and toInteger share the rule.
TEST(Variant, RoundsToNearestWithTiesToEven) {
    struct Case {
        double input;
        int32_t expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.49999, 0}, {1.5000001, 2}, {-0.5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Variant(c.input).toLong(), c.expected) << c.input;
        EXPECT_EQ(Variant(c.input).toInteger(), c.expected) << c.input;
    }
}

TEST(Variant, RangeAndTypeErrors) {
    // Rounding happens before the range check: 32767.5 ties to even 32768 and overflows, while
    // -32768.5 ties to -32768 and fits.
    EXPECT_EQ(errorOf([] { Variant(32767.5).toInteger(); }), err::kOverflow);  // rounds to 32768
    EXPECT_EQ(errorOf([] { Variant(-32768.5).toInteger(); }), 0);              // rounds to -32768
    EXPECT_EQ(errorOf([] { Variant(256).toByte(); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { Variant(-1).toByte(); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { Variant(3e10).toLong(); }), err::kOverflow);
    EXPECT_EQ(errorOf([] { Variant("abc").toLong(); }), err::kTypeMismatch);
    // Empty text is a type mismatch, while an Empty Variant reads as 0, as the end of
    // TextConversions shows.
    EXPECT_EQ(errorOf([] { Variant("").toLong(); }), err::kTypeMismatch);
    EXPECT_EQ(errorOf([] { Variant("1e999").toDouble(); }), err::kOverflow);
    // Text too large for a double overflows, but the word "inf" is not accepted as a number.
    EXPECT_EQ(errorOf([] { Variant("inf").toDouble(); }), err::kTypeMismatch);
    EXPECT_EQ(errorOf([] { Variant::null().toString(); }), err::kInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { Variant(5).toObject(); }), err::kTypeMismatch);
}

TEST(Variant, TextConversions) {
    EXPECT_EQ(Variant(" 12.5 ").toDouble(), 12.5);
    EXPECT_EQ(Variant("&HFF").toLong(), 255);
    // A four-digit &H literal is read as a signed 16-bit value, so &HFFFF is -1, not 65535. The
    // text "true" converts to the Boolean value -1.
    EXPECT_EQ(Variant("&HFFFF").toLong(), -1);
    EXPECT_EQ(Variant("true").toLong(), -1);
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(false).toString(), "False");
    // Formatting does not show the binary error of 0.1 + 0.2. Large values use the E+ form: 1e20
    // gives "1E+20".
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), "0.3");
    EXPECT_EQ(Variant(1e20).toString(), "1E+20");
    EXPECT_EQ(Variant(-0.5).toString(), "-0.5");
    EXPECT_EQ(Variant::single(1.1f).toString(), "1.1");
    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(Variant().toLong(), 0);
}

TEST(Variant, BooleansAreMinusOneAndZero) {
    EXPECT_EQ(Variant(true).toInteger(), -1);
    EXPECT_EQ(Variant(false).toInteger(), 0);
    EXPECT_TRUE(Variant(7).toBool());
    EXPECT_FALSE(Variant(0.0).toBool());
    EXPECT_EQ(Variant(5).convertTo(VarType::Boolean), Variant(true));
}

// Each case converts one value to one target and expects the error number, or 0. 9.3e18 lies above
// INT64_MAX, while -2^63 is exact and fits. NaN counts as overflow, and Null and Nothing give
// their own errors.
TEST(Variant, LongLongNarrowsWithOverflowWhereTheValueDoesNotFit) {
    constexpr int64_t kBig = int64_t{1} << 40;
    struct Case {
        Variant value;
        VarType target;
        int expectedError;  // 0: converts
    } cases[] = {
        {Variant::longLong(INT32_MAX), VarType::Long, 0},
        {Variant::longLong(int64_t{INT32_MAX} + 1), VarType::Long, err::kOverflow},
        {Variant::longLong(INT32_MIN), VarType::Long, 0},
        {Variant::longLong(int64_t{INT32_MIN} - 1), VarType::Long, err::kOverflow},
        {Variant::longLong(-32768), VarType::Integer, 0},
        {Variant::longLong(32768), VarType::Integer, err::kOverflow},
        {Variant::longLong(255), VarType::Byte, 0},
        {Variant::longLong(-1), VarType::Byte, err::kOverflow},
        {Variant::longLong(kBig), VarType::Double, 0},
        {Variant::longLong(kBig), VarType::Single, 0},
        {Variant::longLong(kBig), VarType::Boolean, 0},
        {Variant::longLong(kBig), VarType::String, 0},
        {Variant::longLong(kBig), VarType::Object, err::kTypeMismatch},
        {Variant(9.3e18), VarType::LongLong, err::kOverflow},
        {Variant(-9223372036854775808.0), VarType::LongLong, 0},
        {Variant(std::nan("")), VarType::LongLong, err::kOverflow},
        {Variant("99999999999999999999"), VarType::LongLong, err::kOverflow},
        {Variant("12x"), VarType::LongLong, err::kTypeMismatch},
        {Variant::null(), VarType::LongLong, err::kInvalidUseOfNull},
        {Variant::nothing(), VarType::LongLong, err::kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(varTypeName(c.value.type())) + " -> " + varTypeName(c.target));
        EXPECT_EQ(errorOf([&] { c.value.convertTo(c.target); }), c.expectedError);
    }
}

TEST(Variant, LongLongKeepsEveryBitThroughIntegersAndText) {
    // This value needs more than 53 bits, so a round trip through double would lose low bits. Only
    // exact integer and text paths keep it.
    constexpr int64_t kAddress = 0x7FFF'1234'5678'9ABDll;  // beyond a double's 53 bits
    Variant address = Variant::longLong(kAddress);
    EXPECT_EQ(address.type(), VarType::LongLong);
    EXPECT_TRUE(address.isNumeric());
    EXPECT_EQ(address.toLongLong(), kAddress);
    EXPECT_EQ(address.toString(), "9223110577876409021");
    EXPECT_EQ(Variant(address.toString()).toLongLong(), kAddress);
    EXPECT_EQ(Variant(" -9223372036854775808 ").toLongLong(), INT64_MIN);
    EXPECT_EQ(Variant("&H7FFF123456789ABD").toLongLong(), kAddress);
    EXPECT_EQ(Variant("&HFFFFFFFFFFFFFFFF").toLongLong(), -1);
    // Sixteen hex digits give the full 64-bit value, but four digits keep the 16-bit meaning even
    // for a LongLong target.
    EXPECT_EQ(Variant("&HFFFF").toLongLong(), -1);  // the 16-bit meaning, as for other integers
    // Fractions follow the same ties-to-even rule: "2.5" gives 2 and 3.5 gives 4.
    EXPECT_EQ(Variant("2.5").toLongLong(), 2);
    EXPECT_EQ(Variant("True").toLongLong(), -1);
    EXPECT_EQ(Variant(3.5).toLongLong(), 4);
    EXPECT_EQ(Variant(true).toLongLong(), -1);
    EXPECT_EQ(Variant::byte(200).toLongLong(), 200);
    EXPECT_EQ(Variant().toLongLong(), 0);
    EXPECT_EQ(Variant(-7).convertTo(VarType::LongLong), Variant::longLong(-7));
    EXPECT_EQ(Variant::longLong(-7).convertTo(VarType::Long), Variant(-7));
    // Equality compares the kind as well as the number.
    EXPECT_NE(Variant::longLong(7), Variant(7));  // a different kind
    EXPECT_STREQ(varTypeName(VarType::LongLong), "LongLong");
    EXPECT_EQ(static_cast<int>(VarType::LongLong), 20);
}

// Copying a Variant copies its array, so a write through b leaves a unchanged.
TEST(Variant, ArraysHaveValueSemantics) {
    Variant a = Variant::array({Variant(1), Variant(2)}, 1);
    Variant b = a;
    b.array().items[0] = Variant(9);
    EXPECT_EQ(a.array().items[0], Variant(1));
    // With lower bound 1, subscript 2 is storage position 1. Subscripts 0 and 3 fall outside the
    // two items.
    EXPECT_EQ(b.array().position({2}), 1u);
    EXPECT_EQ(errorOf([&] { b.array().position({3}); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { b.array().position({0}); }), err::kSubscriptOutOfRange);
}

}  // namespace
}  // namespace zorbel
