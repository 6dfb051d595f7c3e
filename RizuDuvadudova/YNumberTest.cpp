/*
 * Checks how numbers are made, shared, read, turned into text, compared and copied, mostly by
 * running tables of cases through the makers. The kind chosen by a maker decides how the readers,
 * the text and the equality rules treat the value, so a change to one kind boundary shows up in
 * several tests. The set of shared numbers is process-wide state: two tests release it and the
 * next maker that needs it builds a new one, so an address taken before a release says nothing
 * about the number handed out afterwards.
 */
#include "RizuDuvadudova/YNumber.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns its own std::string, so the result outlives the temporary YString that callers pass in.
// A null string or null characters become "(null)", since building a std::string from a null
// pointer is undefined.
std::string text(const YSmartPtr<YString>& s) {
    return s && s->UTF8String() ? s->UTF8String() : "(null)";
}

struct KindCase {
    const char* name;
    // Held as a function so that each number is made inside the loop, next to the checks that name
    // its case, and not while the table is built.
    std::function<YSmartPtr<YNumber>()> make;
    YNumberKind kind;
};

TEST(YNumber, MakersPickTheNarrowestKind) {
    // The rows sit on both sides of each boundary. 2147483647 still fits Int32 and 2147483648 does
    // not. The two unsigned makers differ at the top: 0xFFFFFFFF stays UInt32 from
    // numberWithUnsignedInt but becomes UInt64 from numberWithUnsignedLongLong, where 0xFFFFFFFE
    // is the last UInt32 value.
    const KindCase cases[] = {
        {"bool", [] { return YNumber::numberWithBool(true); }, kYNumberKindBool},
        {"int -1", [] { return YNumber::numberWithInt(-1); }, kYNumberKindInt32},
        {"uint 0x7FFFFFFF", [] { return YNumber::numberWithUnsignedInt(0x7FFFFFFFu); }, kYNumberKindInt32},
        {"uint 0x80000000", [] { return YNumber::numberWithUnsignedInt(0x80000000u); }, kYNumberKindUInt32},
        {"uint 0xFFFFFFFF", [] { return YNumber::numberWithUnsignedInt(0xFFFFFFFFu); }, kYNumberKindUInt32},
        {"uchar 200", [] { return YNumber::numberWithUnsignedChar(200); }, kYNumberKindInt32},
        {"long 2147483647", [] { return YNumber::numberWithLong(2147483647); }, kYNumberKindInt32},
        {"long 2147483648", [] { return YNumber::numberWithLong(2147483648LL); }, kYNumberKindInt64},
        {"long -2147483648", [] { return YNumber::numberWithLong(-2147483648LL); }, kYNumberKindInt32},
        {"long -2147483649", [] { return YNumber::numberWithLongLong(-2147483649LL); }, kYNumberKindInt64},
        {"ull 0x7FFFFFFF", [] { return YNumber::numberWithUnsignedLongLong(0x7FFFFFFFull); },
         kYNumberKindInt32},
        {"ull 0x80000000", [] { return YNumber::numberWithUnsignedLongLong(0x80000000ull); },
         kYNumberKindUInt32},
        {"ull 0xFFFFFFFE", [] { return YNumber::numberWithUnsignedLongLong(0xFFFFFFFEull); },
         kYNumberKindUInt32},
        {"ull 0xFFFFFFFF", [] { return YNumber::numberWithUnsignedLongLong(0xFFFFFFFFull); },
         kYNumberKindUInt64},
        {"ull max", [] { return YNumber::numberWithUnsignedLongLong(UINT64_MAX); }, kYNumberKindUInt64},
        {"float", [] { return YNumber::numberWithFloat(1.0f); }, kYNumberKindFloat},
        {"double", [] { return YNumber::numberWithDouble(1.0); }, kYNumberKindDouble},
    };
    for (const KindCase& c : cases) {
        YSmartPtr<YNumber> n = c.make();
        // An assertion that ends the test, because the next line would dereference a null number.
        ASSERT_TRUE(n) << c.name;
        EXPECT_EQ(n->kind(), c.kind) << c.name;
    }
}

TEST(YNumber, SmallValuesAndBooleansAreShared) {
    // Pointer equality is meant here: 5 must be one object whichever maker is asked, so the signed
    // and the 64-bit unsigned route have to reach the same shared set.
    EXPECT_EQ(YNumber::numberWithInt(5).get(), YNumber::numberWithInt(5).get());
    EXPECT_EQ(YNumber::numberWithInt(5).get(), YNumber::numberWithUnsignedLongLong(5).get());
    EXPECT_EQ(YNumber::numberWithUnsignedChar(9).get(), YNumber::numberWithLong(9).get());
    EXPECT_EQ(YNumber::numberWithBool(true).get(), YNumber::numberTrue().get());
    EXPECT_EQ(YNumber::numberWithBool(false).get(), YNumber::numberFalse().get());
    EXPECT_NE(YNumber::numberTrue().get(), YNumber::numberFalse().get());
    // 10 is the first value past the shared range. Both temporaries live until the comparison is
    // done, so the second cannot reuse the address of the first and blur the result.
    EXPECT_NE(YNumber::numberWithInt(10).get(), YNumber::numberWithInt(10).get());
    // The shared 0 and the shared false are separate objects, because they differ in kind and
    // would read as "0" and "false".
    EXPECT_NE(YNumber::numberWithInt(0).get(), YNumber::numberFalse().get());

    // Negative arguments fail the unsigned test and are never shared.
    YSmartPtr<YNumber> minusOne = YNumber::numberWithInt(-1);
    EXPECT_EQ(minusOne->kind(), kYNumberKindInt32);
    // A count of 1 means that this variable holds the only reference, so no shared slot kept one.
    EXPECT_EQ(minusOne->retainCount(), 1);
    EXPECT_NE(YNumber::numberWithLong(-1).get(), YNumber::numberWithLong(-1).get());

    // Floating numbers are never shared, and a copy of a shared number is a new one.
    EXPECT_NE(YNumber::numberWithDouble(1.0).get(), YNumber::numberWithDouble(1.0).get());
    YSmartPtr<YNumber> shared = YNumber::numberTrue();
    // copy() answers a YObject, so the cast is needed to reach the number's own methods. YCast
    // takes its own reference before the temporary lets go, which leaves the copy alive.
    YSmartPtr<YNumber> copy = YCast<YNumber>(shared->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), shared.get());
    EXPECT_EQ(copy->kind(), kYNumberKindBool);
    EXPECT_TRUE(copy->isEqual(shared));
}

TEST(YNumber, ReleasedSharedNumbersAreMadeAgain) {
    // The old numbers stay referenced through the whole test. Otherwise their storage could be
    // freed by the release and handed out again, and the address checks below would mean nothing.
    YSmartPtr<YNumber> oldTrue = YNumber::numberWithBool(true);
    YSmartPtr<YNumber> oldSeven = YNumber::numberWithInt(7);
    // Read relative to the current count, which already includes this variable and the shared
    // slot.
    int32_t countBefore = oldTrue->retainCount();
    YNumber::releaseSharedNumbers();
    EXPECT_EQ(oldTrue->retainCount(), countBefore - 1); // the shared slot gave its reference back

    YSmartPtr<YNumber> newTrue = YNumber::numberWithBool(true);
    EXPECT_NE(newTrue.get(), oldTrue.get());
    EXPECT_TRUE(newTrue->isEqual(oldTrue));
    YSmartPtr<YNumber> newSeven = YNumber::numberWithInt(7);
    EXPECT_NE(newSeven.get(), oldSeven.get());
    EXPECT_TRUE(newSeven->isEqual(oldSeven));
    // After one rebuild the new set is stable: asking again gives the same 7.
    EXPECT_EQ(newSeven.get(), YNumber::numberWithInt(7).get());
}

// Many threads asking for the shared set at once after a release all get the same objects.
TEST(YNumber, FirstUseFromManyThreadsMakesOneSharedSet) {
    // Empties the set so that the threads, and not an earlier test, trigger its creation.
    YNumber::releaseSharedNumbers();
    constexpr int kThreads = 8;
    // Each thread writes only its own index, so the vectors need no lock, and the joins make the
    // writes visible to the checks. The pointers are borrowed: they stay valid because the shared
    // set keeps its reference after the temporaries are gone.
    std::vector<YNumber*> trues(kThreads), sevens(kThreads);
    std::mutex mutex;
    std::condition_variable start;
    bool go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The predicate covers a thread that gets here after notify_all: it sees go
                // already true and does not wait. Without it that thread would sleep forever and
                // the join would hang.
                start.wait(lock, [&] { return go; });
            }
            trues[i] = YNumber::numberTrue().get();
            sevens[i] = YNumber::numberWithInt(7).get();
        });
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    start.notify_all();
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(trues[i], YNumber::numberTrue().get());
        EXPECT_EQ(sevens[i], YNumber::numberWithInt(7).get());
    }
}

TEST(YNumber, ReadersConvertByKind) {
    YSmartPtr<YNumber> d = YNumber::numberWithDouble(2.5);
    EXPECT_TRUE(d->boolValue());
    EXPECT_EQ(d->intValue(), 2);
    EXPECT_EQ(text(d->stringValue()), "2.500000");
    // Conversion truncates toward zero, so -2.5 gives -2 and not the floor, -3.
    EXPECT_EQ(YNumber::numberWithDouble(-2.5)->intValue(), -2);
    EXPECT_EQ(YNumber::numberWithDouble(-2.5)->longValue(), -2);
    EXPECT_FALSE(YNumber::numberWithDouble(0.0)->boolValue());

    YSmartPtr<YNumber> minusOne = YNumber::numberWithInt(-1);
    // Integer kinds wrap instead of saturating: -1 is sign-extended to the reader's width and its
    // bits are read as unsigned.
    EXPECT_EQ(minusOne->unsignedIntValue(), 0xFFFFFFFFu);
    EXPECT_EQ(minusOne->unsignedLongLongValue(), UINT64_MAX);
    EXPECT_EQ(minusOne->doubleValue(), -1.0);

    YSmartPtr<YNumber> bigUnsigned = YNumber::numberWithUnsignedInt(0xFFFFFFFEu);
    // intValue reinterprets the 32 bits, so 0xFFFFFFFE is -2, while longValue has room for the
    // unsigned value and must not sign-extend it.
    EXPECT_EQ(bigUnsigned->intValue(), -2);
    EXPECT_EQ(bigUnsigned->longValue(), 0xFFFFFFFELL);
    EXPECT_EQ(bigUnsigned->doubleValue(), 4294967294.0);

    YSmartPtr<YNumber> max64 = YNumber::numberWithUnsignedLongLong(UINT64_MAX);
    EXPECT_EQ(max64->intValue(), -1);
    EXPECT_EQ(max64->longValue(), -1);
    // 2^64 - 1 has no exact double and rounds up to 2^64; a route through the signed value would
    // give -1.0.
    EXPECT_EQ(max64->doubleValue(), 18446744073709551616.0); // converted as unsigned

    YSmartPtr<YNumber> wide = YNumber::numberWithLong(0x123456789LL);
    // Only the low 32 bits survive, so the leading 1 of 0x123456789 is dropped.
    EXPECT_EQ(wide->intValue(), 0x23456789);
    EXPECT_EQ(wide->unsignedIntValue(), 0x23456789u);

    YSmartPtr<YNumber> yes = YNumber::numberTrue();
    EXPECT_EQ(yes->intValue(), 1);
    EXPECT_EQ(yes->doubleValue(), 1.0);
    EXPECT_EQ(YNumber::numberWithDouble(-1.0)->unsignedIntValue(), 0xFFFFFFFFu);
    EXPECT_EQ(YNumber::numberWithFloat(3.75f)->longValue(), 3);
}

// Floating values beyond an integer reader's range saturate, and NaN reads as 0, instead of an
// undefined conversion (the test runs under the undefined-behaviour sanitizer).
TEST(YNumber, FloatingValuesOutsideTheIntegerRangeSaturate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value; // exactly representable as a float too, so both kinds share the row
        int32_t asInt;
        // The low 32 bits of the value after saturating to signed 64-bit, not a clamp to the
        // unsigned range. So 2^32 gives 0, -2.5 gives 0xFFFFFFFE, and infinity becomes INT64_MAX
        // and then 0xFFFFFFFF.
        uint32_t asUnsignedInt;
        int64_t asLong;
        // Clamped at 0 from below, so -2.5 gives 0 here. 2^63 still fits, and saturation starts at
        // 2^64.
        uint64_t asUnsignedLongLong;
    } cases[] = {
        {nan, 0, 0, 0, 0},
        {inf, INT32_MAX, 0xFFFFFFFFu, INT64_MAX, UINT64_MAX},
        {-inf, INT32_MIN, 0, INT64_MIN, 0},
        {0x1p70, INT32_MAX, 0xFFFFFFFFu, INT64_MAX, UINT64_MAX},
        {-0x1p70, INT32_MIN, 0, INT64_MIN, 0},
        {0x1p63, INT32_MAX, 0xFFFFFFFFu, INT64_MAX, 1ull << 63},
        {-0x1p63, INT32_MIN, 0, INT64_MIN, 0},
        {0x1p64, INT32_MAX, 0xFFFFFFFFu, INT64_MAX, UINT64_MAX},
        {0x1p32, INT32_MAX, 0, 1LL << 32, 1ull << 32},
        {-0x1p32, INT32_MIN, 0, -(1LL << 32), 0},
        {0x1p31, INT32_MAX, 0x80000000u, 1LL << 31, 1ull << 31},
        {-0x1p31, INT32_MIN, 0x80000000u, -(1LL << 31), 0},
        {-0.5, 0, 0, 0, 0},
        {-2.5, -2, 0xFFFFFFFEu, -2, 0},
    };
    for (const Case& c : cases) {
        for (YSmartPtr<YNumber> n :
             {YNumber::numberWithDouble(c.value), YNumber::numberWithFloat(static_cast<float>(c.value))}) {
            SCOPED_TRACE(testing::Message() << c.value << " kind " << n->kind());
            EXPECT_EQ(n->intValue(), c.asInt);
            EXPECT_EQ(n->unsignedIntValue(), c.asUnsignedInt);
            EXPECT_EQ(n->longValue(), c.asLong);
            EXPECT_EQ(n->unsignedLongLongValue(), c.asUnsignedLongLong);
        }
    }
    // These values have no exact float, so they stay outside the table. 2147483647.9 truncates to
    // INT32_MAX, and 1.8e19 lies between INT64_MAX and 2^64, so it must not pass through a signed
    // conversion.
    EXPECT_EQ(YNumber::numberWithDouble(2147483647.9)->intValue(), INT32_MAX);
    EXPECT_EQ(YNumber::numberWithDouble(-2147483648.9)->intValue(), INT32_MIN);
    EXPECT_EQ(YNumber::numberWithDouble(1.8e19)->unsignedLongLongValue(), 18000000000000000000ull);
}

TEST(YNumber, TextByKind) {
    struct Case {
        YSmartPtr<YNumber> number;
        const char* expected;
    } cases[] = {
        {YNumber::numberTrue(), "true"},
        {YNumber::numberFalse(), "false"},
        {YNumber::numberWithInt(-42), "-42"},
        {YNumber::numberWithLong(1LL << 40), "1099511627776"},
        {YNumber::numberWithLong(INT64_MIN), "-9223372036854775808"},
        {YNumber::numberWithUnsignedInt(0xFFFFFFFEu), "4294967294"},
        {YNumber::numberWithUnsignedLongLong(UINT64_MAX), "18446744073709551615"},
        {YNumber::numberWithFloat(0.5f), "0.500000"},
        {YNumber::numberWithDouble(-1234.5678), "-1234.567800"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.number->stringValue()), c.expected);
        // description must give the same text as stringValue for each kind.
        EXPECT_EQ(text(c.number->description()), c.expected);
    }
}

TEST(YNumber, EqualityCrossesIntegerKindsAndFloatingKindsOnly) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integer kinds meet as signed 64-bit, so the unsigned maximum and -1 are equal. Floating
    // kinds meet as double, where 0.1f widens to about 0.1000000015 and differs from 0.1.
    struct Case {
        const char* name;
        YSmartPtr<YNumber> a;
        YSmartPtr<YNumber> b;
        bool equal;
    } cases[] = {
        {"int64 and uint32 0x80000000", YNumber::numberWithLong(0x80000000LL),
         YNumber::numberWithUnsignedInt(0x80000000u), true},
        {"uint64 0xFFFFFFFF and int64 0xFFFFFFFF", YNumber::numberWithUnsignedLongLong(0xFFFFFFFFull),
         YNumber::numberWithLong(0xFFFFFFFFLL), true},
        {"uint64 max and int32 -1", YNumber::numberWithUnsignedLongLong(UINT64_MAX),
         YNumber::numberWithInt(-1), true},
        {"float and double 0.5", YNumber::numberWithFloat(0.5f), YNumber::numberWithDouble(0.5), true},
        {"float and double 0.1", YNumber::numberWithFloat(0.1f), YNumber::numberWithDouble(0.1), false},
        {"-0.0 and 0.0", YNumber::numberWithDouble(-0.0), YNumber::numberWithFloat(0.0f), true},
        {"NaN and NaN", YNumber::numberWithDouble(nan), YNumber::numberWithDouble(nan), false},
        {"true and 1", YNumber::numberTrue(), YNumber::numberWithInt(1), false},
        {"1 and 1.0", YNumber::numberWithInt(1), YNumber::numberWithDouble(1.0), false},
        {"false and 0.0", YNumber::numberFalse(), YNumber::numberWithDouble(0.0), false},
        {"new true and shared true", YMake<YNumber>(true), YNumber::numberTrue(), true},
        {"true and false", YNumber::numberTrue(), YNumber::numberFalse(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->isEqual(c.b), c.equal);
        // Asked both ways round, since each side runs isEqual from its own kind and the answers
        // must agree.
        EXPECT_EQ(c.b->isEqual(c.a), c.equal);
        if (c.equal) {
            // Matters most for -0.0 and 0.0, which are equal although their bits differ, so a hash
            // of the raw bits would break this. Unequal numbers may share a hash, so nothing is
            // checked for them.
            EXPECT_EQ(c.a->hash(), c.b->hash()); // equal keys must find each other
        }
    }
    YSmartPtr<YNumber> n = YNumber::numberWithDouble(nan);
    EXPECT_TRUE(n->isEqual(n)); // the same object
    EXPECT_FALSE(YNumber::numberWithInt(3)->isEqual(nullptr));
    EXPECT_FALSE(YNumber::numberWithInt(3)->isEqual(YString::stringWithUTF8String("3")));
}

TEST(YNumber, Compare) {
    // Comparison works in signed 64-bit: 2^63 reads as INT64_MIN and sorts below 0, while
    // 0x80000000 stays 2147483648 and sorts above -5. A result of 0 does not imply isEqual, as the
    // NaN row shows.
    struct Case {
        YSmartPtr<YNumber> a;
        YSmartPtr<YNumber> b;
        int32_t expected;
    } cases[] = {
        {YNumber::numberWithInt(1), YNumber::numberWithDouble(1.5), -1},
        {YNumber::numberWithDouble(1.5), YNumber::numberWithInt(1), 1},
        {YNumber::numberWithFloat(0.5f), YNumber::numberWithDouble(0.5), 0},
        {YNumber::numberWithUnsignedLongLong(1ull << 63), YNumber::numberWithInt(0), -1},
        {YNumber::numberWithLong(-5), YNumber::numberWithUnsignedInt(0x80000000u), -1},
        {YNumber::numberTrue(), YNumber::numberWithInt(0), 1},
        {YNumber::numberWithInt(7), YNumber::numberWithLong(7), 0},
        {YNumber::numberWithDouble(std::nan("")), YNumber::numberWithInt(1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->compare(c.b), c.expected)
            << text(c.a->stringValue()) << " vs " << text(c.b->stringValue());
}

TEST(YNumber, KindTestsAndCopies) {
    // 0x80000000 would be negative as a signed 32-bit value, so the unsigned kind has to be
    // recognised here. Zero is not positive, and 2^40 is positive but too wide.
    EXPECT_TRUE(YNumber::numberWithUnsignedInt(0x80000000u)->isPositive32());
    EXPECT_TRUE(YNumber::numberWithInt(3)->isPositive32());
    EXPECT_FALSE(YNumber::numberWithInt(0)->isPositive32());
    EXPECT_FALSE(YNumber::numberWithLong(1LL << 40)->isPositive32());
    EXPECT_TRUE(YNumber::numberWithLong(1LL << 40)->isInteger());
    EXPECT_FALSE(YNumber::numberTrue()->isInteger());
    EXPECT_TRUE(YNumber::numberWithFloat(1)->isFloatingPoint());
    EXPECT_TRUE(YNumber::isIntegerKind(kYNumberKindUInt64));
    EXPECT_FALSE(YNumber::isIntegerKind(kYNumberKindBool));
    EXPECT_TRUE(YNumber::isFloatingPointKind(kYNumberKindDouble));

    for (YSmartPtr<YNumber> n :
         {YNumber::numberWithUnsignedInt(0x80000000u), YNumber::numberWithLong(INT64_MIN),
          YNumber::numberWithUnsignedLongLong(UINT64_MAX), YNumber::numberWithInt(12),
          YNumber::numberWithFloat(0.25f), YNumber::numberWithDouble(-7.5)}) {
        YSmartPtr<YNumber> copy = YCast<YNumber>(n->mutableCopy());
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), n.get());
        // The copy must keep the exact kind, not just an equal value: UInt64 maximum and Int32 -1
        // are equal but print differently.
        EXPECT_EQ(copy->kind(), n->kind());
        EXPECT_TRUE(copy->isEqual(n));
    }
    YSmartPtr<YNumber> n = YNumber::numberWithInt(12);
    // YCastPtr takes no reference, so n must outlive the pointer it returns.
    EXPECT_EQ(YCastPtr<YNumber>(n), n.get());
    EXPECT_EQ(n->className(), YNumber::kClassName);
    // A number must also answer to its base class name, or code holding it as a plain YObject
    // could not cast it.
    EXPECT_TRUE(YCastPtr<YObject>(n));
}

} // namespace
