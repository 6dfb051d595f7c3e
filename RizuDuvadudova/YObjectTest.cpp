/*
 * Exercises the object base: reference counts, casts by class name, the shared null object,
 * assertion output and the ASCII character helpers. A small class tree serves the lifetime and
 * cast tests: TestBase reports its destruction through an int owned by the test, and TestWidget
 * joins that class chain to an interface living at a different address in the same object. A cast
 * matches the address of a kClassName, not its letters. The lifetime tests drop references in a
 * fixed order and read the count between steps, so moving a statement changes the expected
 * numbers.
 */
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YAssert.h"
#include "RizuDuvadudova/YCharacters.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Abstract interface part. It keeps no count of its own: retaining or releasing through it acts on
// the object that implements it.
class MTestPart : public MObject {
public:
    static const YClassName kClassName;
    virtual int partValue() const = 0;
};
// The address of this text is the identity that cast compares, so the one definition here must
// serve all users of the name.
const YClassName MTestPart::kClassName = "MTestPart";

// An interface that derives from another: one part answers both names.
class MTestSubPart : public MTestPart {
public:
    // Hides the inherited kClassName, so the two interfaces have separate names although one part
    // answers both.
    static const YClassName kClassName;
};
const YClassName MTestSubPart::kClassName = "MTestSubPart";

class TestBase : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The counter belongs to the test and must outlive the object. With null, nothing is counted.
    // A result of 2 would reveal a double destruction.
    explicit TestBase(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~TestBase() override
    {
        if (destroyed_) ++*destroyed_;
    }
    // Tests its own name first and passes the rest up the chain, so each class knows just one name
    // itself.
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YObject::cast(name);
    }

private:
    int* destroyed_;
};
const YClassName TestBase::kClassName = "TestBase";

// The YObject side and the MTestSubPart side are separate base subobjects, which is why cast has
// to choose which address to return.
class TestWidget : public TestBase, public MTestSubPart {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using TestBase::TestBase;
    int partValue() const override { return 7; }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        // The class chain is asked before the interface names. Reversing this could let the
        // interface part answer a name that both sides know, such as MObject.
        if (void* base = TestBase::cast(name)) return base;
        // The result leaves as a void pointer, which the compiler can no longer adjust, so the
        // static_cast to the interface must happen here. MTestPart is the single base of
        // MTestSubPart, and the test below expects one address for both names.
        if (name == MTestSubPart::kClassName || name == MTestPart::kClassName)
            return const_cast<MTestSubPart*>(static_cast<const MTestSubPart*>(this));
        return nullptr;
    }
};
const YClassName TestWidget::kClassName = "TestWidget";

// Traces the count 1, 2, 1 and then destruction when the inner scope ends. The counter sits
// outside that scope so that it can still be read afterwards.
TEST(YObject, MakerGivesCountOneAndDroppingTheOnePointerDestroys)
{
    int destroyed = 0;
    {
        YSmartPtr<TestBase> object = YMake<TestBase>(&destroyed);
        EXPECT_EQ(object->retainCount(), 1);
        YSmartPtr<TestBase> second = object;
        EXPECT_EQ(object->retainCount(), 2);
        second = nullptr;
        EXPECT_EQ(object->retainCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(YObject, SmartPointerAssignmentKeepsTheLastReferenceAlive)
{
    int destroyed = 0;
    YSmartPtr<TestBase> object = YMake<TestBase>(&destroyed);
    TestBase* raw = object.get();
    // The assignment must retain the new pointer before it releases the old one. Releasing first
    // would take the count from 1 to 0 and destroy the object about to be stored.
    object = raw; // the pointer already holds the last reference
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->retainCount(), 1);

    // Moving into a pointer to the base class transfers the reference: the source becomes null and
    // the count stays 1.
    YSmartPtr<YObject> moved = std::move(object);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(moved->retainCount(), 1);

    // The temporary smart pointer raises the count to 2, and detach hands that reference to the
    // raw pointer instead of dropping it. Without the adopt below, the reference would never be
    // given back.
    TestBase* detached = YSmartPtr<TestBase>(YCast<TestBase>(moved)).detach();
    EXPECT_EQ(moved->retainCount(), 2);
    // Adopting takes over the detached reference without another retain, so the count stays 2
    // rather than 3. The two resets that follow bring it to 1 and then 0.
    YSmartPtr<TestBase> adopted = YSmartPtr<TestBase>::adopt(detached);
    EXPECT_EQ(moved->retainCount(), 2);
    adopted = nullptr;
    moved = nullptr;
    EXPECT_EQ(destroyed, 1);
}

// Follows one count through both kinds of pointer: the widget gives 1, the part 2, the explicit
// retain 3, and its release 2 again. When the inner scope ends the part holds the last reference,
// and dropping it has to destroy the whole widget.
TEST(YObject, LastReleaseThroughAnInterfacePointerDestroysTheOwner)
{
    int destroyed = 0;
    YSmartPtr<MTestPart> part;
    {
        YSmartPtr<TestWidget> widget = YMake<TestWidget>(&destroyed);
        part = YCast<MTestPart>(widget);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->partValue(), 7);
        EXPECT_EQ(widget->retainCount(), 2);
        YInterfaceRetain(part.get());
        EXPECT_EQ(YInterfaceRetainCount(part.get()), 3);
        YInterfaceRelease(part.get());
        EXPECT_EQ(part->object(), static_cast<YObject*>(widget.get()));
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(YInterfaceRetainCount(part.get()), 1);
    part = nullptr;
    EXPECT_EQ(destroyed, 1);
    // A null interface pointer is accepted and counts as 0.
    EXPECT_EQ(YInterfaceRetainCount(nullptr), 0);
}

TEST(YObject, CastComparesNamePointersNotText)
{
    YSmartPtr<TestWidget> widget = YMake<TestWidget>();
    // The std::string copies hold the same letters at other addresses, so a cast that compared
    // text would wrongly succeed here.
    const std::string sameText[] = {"YObject", "MObject", "TestBase", "TestWidget", "MTestPart"};
    for (const std::string& text : sameText)
        EXPECT_EQ(widget->cast(text.c_str()), nullptr) << text;
    EXPECT_EQ(widget->cast(nullptr), nullptr);
    // A genuine class name that is not in the widget's chain also gives null.
    EXPECT_EQ(widget->cast(YNull::kClassName), nullptr);
}

TEST(YObject, CastAnswersClassThenBasesThenInterfaces)
{
    YSmartPtr<TestWidget> widget = YMake<TestWidget>();
    void* object = static_cast<YObject*>(widget.get());
    void* part = static_cast<MTestPart*>(widget.get());
    // If both sides had the same address, the comparisons below could not tell which side
    // answered.
    ASSERT_NE(object, part);

    EXPECT_EQ(widget->cast(TestWidget::kClassName), object);
    EXPECT_EQ(widget->cast(TestBase::kClassName), object);
    EXPECT_EQ(widget->cast(YObject::kClassName), object);
    // The base chain answers "MObject" before any interface part could.
    EXPECT_EQ(widget->cast(MObject::kClassName), object);
    EXPECT_EQ(widget->cast(MTestPart::kClassName), part);
    EXPECT_EQ(widget->cast(MTestSubPart::kClassName), part);

    // An interface pointer forwards the cast to its owner.
    const MTestPart* interface = YCastPtr<MTestPart>(widget);
    // Asking through the interface reaches the full cast of the widget, so even a class the
    // interface knows nothing about is found.
    EXPECT_EQ(interface->cast(TestWidget::kClassName), object);
    EXPECT_EQ(interface->className(), TestWidget::kClassName);
    // The interface's own cast answers only its names.
    EXPECT_EQ(YInterfaceCast(interface, MTestPart::kClassName), part);
    // The same name gives two answers: the widget's cast returns the object address for MObject,
    // while the interface's own cast returns the part.
    EXPECT_EQ(YInterfaceCast(interface, MObject::kClassName), part);
    EXPECT_EQ(YInterfaceCast(interface, TestWidget::kClassName), nullptr);

    YSmartPtr<TestBase> base = YMake<TestBase>();
    // The object is a plain TestBase, so a cast down to the widget or across to the interface
    // gives null instead of a wrongly typed pointer.
    EXPECT_EQ(YCast<TestWidget>(base), nullptr);
    EXPECT_EQ(YCast<MTestPart>(base), nullptr);
    EXPECT_EQ(YCast<TestBase>(nullptr), nullptr);
    EXPECT_EQ(YCast<TestBase>(widget).get(), static_cast<TestBase*>(widget.get()));
}

// Pins the defaults a class inherits when it overrides nothing: equality by identity, the address
// as hash, null copies, and the class name as description.
TEST(YObject, BaseOperations)
{
    YSmartPtr<TestBase> a = YMake<TestBase>();
    YSmartPtr<TestBase> b = YMake<TestBase>();
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_EQ(a->hash(), uint64_t(reinterpret_cast<uintptr_t>(a.get())));
    EXPECT_EQ(a->copy(), nullptr);
    EXPECT_EQ(a->mutableCopy(), nullptr);
    EXPECT_EQ(a->nativeObject(), nullptr);
    YSmartPtr<YString> description = a->description();
    ASSERT_TRUE(description);
    EXPECT_STREQ(description->UTF8String(), "TestBase");
    // The caller holds the one reference to the description, so nothing else keeps that string
    // alive.
    EXPECT_EQ(description->retainCount(), 1);

    // Covers null on either side and on both. Two nulls are equal, while null and an object are
    // not, and no case may call through the null side.
    struct Case {
        const YObject* left;
        const YObject* right;
        bool equal;
    } cases[] = {
        {nullptr, nullptr, true}, {nullptr, a, false}, {a, nullptr, false}, {a, a, true}, {a, b, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(YObject::equalObjects(c.left, c.right), c.equal);
        EXPECT_EQ(YEqualObjects(c.left, c.right), c.equal);
    }
}

// Four threads each make and drop 20000 copies, 80000 retain and release pairs on one count. A
// lost update would leave a count other than 1 or destroy the object early.
TEST(YObject, ConcurrentRetainAndReleaseDestroyOnce)
{
    int destroyed = 0;
    YSmartPtr<TestBase> object = YMake<TestBase>(&destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The reference is taken on this thread before the worker starts, then moved into the
        // lambda, so no thread depends on the local object pointer.
        YSmartPtr<TestBase> own = object;
        // The lambda is mutable because it resets its captured pointer, which gives the reference
        // back before the thread ends.
        threads.emplace_back([own = std::move(own)]() mutable {
            for (int i = 0; i < 20000; ++i) {
                YSmartPtr<TestBase> copy = own;
            }
            own = nullptr;
        });
    }
    // Joining first makes the count final: the references of the threads are gone and the one in
    // object remains.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(object->retainCount(), 1);
    object = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(YNull, OneSharedObjectWithHashZero)
{
    YSmartPtr<YNull> first = YNull::null();
    YSmartPtr<YNull> second = YNull::null();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(first->isEqual(second));
    EXPECT_TRUE(YEqualObjects(first, second));
    EXPECT_EQ(first->hash(), 0u);
    EXPECT_STREQ(first->className(), "YNull");
    EXPECT_EQ(first->className(), YNull::kClassName);
    EXPECT_EQ(first->cast(YNull::kClassName), static_cast<YObject*>(first.get()));
    EXPECT_EQ(first->cast(YObject::kClassName), static_cast<YObject*>(first.get()));
    EXPECT_EQ(first->nativeObject(), nullptr);

    // An instance made by the factory under the same name is a different object from the shared
    // one, and equality must tell them apart.
    YSmartPtr<YObject> other = YClassFactory::sharedFactory()->createInstance(true, YNull::kClassName);
    ASSERT_TRUE(other);
    EXPECT_FALSE(first->isEqual(other));
}

// Of the four assertions two fail, so exactly two lines are expected. The macro adds the text of
// its expression, while the direct call without a message ends after the line number.
TEST(YAssert, FailedAssertionPrintsOneLineAndTheCallerGoesOn)
{
    halvane::test::ConsoleCapture console;
    bool reachedAfter = false;
    Y_ASSERT(1 + 1 == 3);
    reachedAfter = true;
    Y_ASSERT(1 + 1 == 2);
    YAssert(false, "file.cpp", 12);
    YAssert(true, "file.cpp", 13);
    EXPECT_TRUE(reachedAfter);

    std::vector<std::string> lines = console.lines();
    ASSERT_EQ(lines.size(), 2u) << console.text();
    // The path prefix and the line number are left open, so the pattern survives another build
    // directory or edits above the assertion.
    std::regex withMessage(
        R"(\d\d:\d\d:\d\d\.\d{3} ASSERTION FAILED at .*YObjectTest\.cpp:\d+ - 1 \+ 1 == 3)");
    EXPECT_TRUE(std::regex_match(lines[0], withMessage)) << lines[0];
    std::regex withoutMessage(R"(\d\d:\d\d:\d\d\.\d{3} ASSERTION FAILED at file\.cpp:12)");
    EXPECT_TRUE(std::regex_match(lines[1], withoutMessage)) << lines[1];
}

// Each row lists the expected classes in field order. Tab, line feed and carriage return (9, 10,
// 13) count as white space, but 11 and 12 do not, and neither does the no-break space.
TEST(YCharacters, ClassesAreASCIIOnly)
{
    struct Case {
        YUniChar c;
        bool printable, letter, digit, white, hex, upper, lower;
    } cases[] = {
        {'A', 1, 1, 0, 0, 1, 1, 0},    {'z', 1, 1, 0, 0, 0, 0, 1}, {'7', 1, 0, 1, 0, 1, 0, 0},
        {'f', 1, 1, 0, 0, 1, 0, 1},    {'G', 1, 1, 0, 0, 0, 1, 0}, {' ', 1, 0, 0, 1, 0, 0, 0},
        {'~', 1, 0, 0, 0, 0, 0, 0},    {9, 0, 0, 0, 1, 0, 0, 0},   {10, 0, 0, 0, 1, 0, 0, 0},
        {13, 0, 0, 0, 1, 0, 0, 0},     {11, 0, 0, 0, 0, 0, 0, 0},  {12, 0, 0, 0, 0, 0, 0, 0},
        {127, 0, 0, 0, 0, 0, 0, 0},    {31, 0, 0, 0, 0, 0, 0, 0},  {0xE9, 0, 0, 0, 0, 0, 0, 0},
        {0xFF21, 0, 0, 0, 0, 0, 0, 0}, // full-width A
        {0xA0, 0, 0, 0, 0, 0, 0, 0},   // no-break space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(YIsPrintableASCII(c.c), c.printable);
        EXPECT_EQ(YIsLetter(c.c), c.letter);
        EXPECT_EQ(YIsDigit(c.c), c.digit);
        // Derived from two columns, so the table needs no column of its own for this.
        EXPECT_EQ(YIsAlphanumeric(c.c), c.letter || c.digit);
        EXPECT_EQ(YIsWhitespace(c.c), c.white);
        EXPECT_EQ(YIsHexDigit(c.c), c.hex);
        EXPECT_EQ(YIsUpper(c.c), c.upper);
        EXPECT_EQ(YIsLower(c.c), c.lower);
    }
    EXPECT_EQ(YToUpper('q'), u'Q');
    EXPECT_EQ(YToLower('Q'), u'q');
    // A character outside ASCII comes back unchanged. The brackets below follow Z and z directly
    // in ASCII, so they catch a range check that goes one too far.
    EXPECT_EQ(YToUpper(0xE9), 0xE9);
    EXPECT_EQ(YToLower('['), u'[');
    EXPECT_EQ(YToUpper('{'), u'{');
}

TEST(YCharacters, DigitValuesAndRadix)
{
    // The rejected characters are the direct neighbours of the accepted ranges: slash and colon
    // around the digits, at sign and bracket around A to Z, backquote and brace around a to z.
    struct Case {
        YUniChar c;
        int value;
    } values[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'A', 10}, {'z', 35}, {'Z', 35},   {'/', -1},
                  {':', -1}, {'@', -1}, {'[', -1}, {'`', -1}, {'{', -1}, {0xFF10, -1}};
    for (const Case& c : values)
        EXPECT_EQ(YDigitValue(c.c), c.value) << int(c.c);

    EXPECT_TRUE(YIsDigitInRadix('9', 2)); // digits count whatever the radix
    EXPECT_TRUE(YIsDigitInRadix('f', 16));
    EXPECT_TRUE(YIsDigitInRadix('F', 16));
    EXPECT_FALSE(YIsDigitInRadix('g', 16));
    EXPECT_TRUE(YIsDigitInRadix('z', 36));
    // A letter needs a value below the radix: a is 10 and fails in radix 10, f is 15 and passes in
    // 16, z is 35 and passes in 36.
    EXPECT_FALSE(YIsDigitInRadix('a', 10));
    EXPECT_FALSE(YIsDigitInRadix('-', 36));

    EXPECT_EQ(YHexDigitValue('0'), 0);
    EXPECT_EQ(YHexDigitValue('a'), 10);
    EXPECT_EQ(YHexDigitValue('F'), 15);
    // The first digit is the high half: 7 times 16 plus 15 is 127, or 0x7F.
    EXPECT_EQ(YHexPairToByte('7', 'f'), 0x7F);
    EXPECT_EQ(YHexPairToByte('A', '0'), 0xA0);

    YUniChar out[2];
    YByteToHexUTF16(0xAB, out, true);
    EXPECT_EQ(out[0], u'A');
    EXPECT_EQ(out[1], u'B');
    // A small byte keeps its leading zero, so the output is two units long here too. The last
    // argument selects upper or lower case letters.
    YByteToHexUTF16(0x0C, out, false);
    EXPECT_EQ(out[0], u'0');
    EXPECT_EQ(out[1], u'c');

    // The zero at index 2 ends the count before the bound of 10, which lies beyond the four units
    // of the array. With a bound of 1 the bound decides instead.
    const YUniChar units[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(YUTF16LengthBounded(units, 10), 2u);
    EXPECT_EQ(YUTF16LengthBounded(units, 1), 1u);
    EXPECT_EQ(YUTF16LengthBounded(units, 0), 0u);
}

} // namespace
