/*
 * Exercises HVPasteboardHelper against pasteboards held in memory. The fixture gives the helper a
 * manager and keeps the contents object behind the general pasteboard, so a test can plant
 * flavours as another application would, run a read, a write or a poll, and then look at the
 * returned dictionary, the stored flavours or the captured log. Monitoring runs on a fake clock
 * with the main loop pumped by hand, so no test waits for real time. Small manager subclasses
 * stand in where a pasteboard has to refuse or fail.
 */
#include "Engine/Clipboard/HVPasteboardHelper.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "Engine/Clipboard/HVPasteboardManagerMemory.h"
#include "Engine/Clipboard/HVPasteboardMemory.h"
#include "Engine/Clipboard/HVUniformTypes.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YThread.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using clipboard_test::Bytes;
using clipboard_test::bytesOf;
using clipboard_test::D;
using clipboard_test::S;
using clipboard_test::typesOf;
using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::pumpPending;
using Contents = HVPasteboardMemoryContents;

// Has to match the tag the helper logs under, or the log expectations would find nothing.
const char* const kTag = "PBHelper";
const char* const kGeneral = HVPasteboardManager::kGeneralPasteboardName;

// Copies the whole range and does not stop at a NUL, which the UTF-16 samples rely on.
Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Contents::Flavor flavor(const char* type, const std::string& data)
{
    return Contents::Flavor{S(type), D(bytes(data)), 0};
}

// A flavour with null data is listed by the pasteboard but fails when its bytes are asked for.
Contents::Flavor promise(const char* type)
{
    return Contents::Flavor{S(type), nullptr, 0};
}

// A pasteboard item by item and flavour by flavour, as "type=bytes" (or "type" for a promise).
std::vector<std::vector<std::string>> flavorsOf(const Contents& contents)
{
    std::vector<std::vector<std::string>> out;
    for (const Contents::Item& item : contents.items()) {
        std::vector<std::string> flavors;
        for (const Contents::Flavor& f : item.flavors) {
            std::string text = f.type->UTF8String();
            // Leaving out the "=" keeps a promise distinct from a flavour that holds zero bytes,
            // which prints as "type=".
            if (f.data) {
                Bytes data = bytesOf(f.data.get());
                text += "=" + std::string(data.begin(), data.end());
            }
            flavors.push_back(text);
        }
        out.push_back(flavors);
    }
    return out;
}

std::vector<std::string> keysOf(const YDictionary* dictionary)
{
    std::vector<std::string> keys;
    YSmartPtr<YArray> all = dictionary->allKeys();
    for (uint64_t i = 0; i < all->count(); ++i)
        keys.push_back(all->stringAtIndex(i)->UTF8String());
    // Sorted so that expectations do not depend on the order in which the dictionary returns its
    // keys.
    std::sort(keys.begin(), keys.end());
    return keys;
}

YSmartPtr<YDictionary> itemOf(const YDictionary* dictionary, const char* type)
{
    return dictionary->objectForKeyAs<YDictionary>(S(type).get());
}

std::string dataOf(const YDictionary* item)
{
    Bytes data = bytesOf(item ? item->dataForKey(S("data").get()).get() : nullptr);
    return std::string(data.begin(), data.end());
}

// "class=tag" for every tag of an item, in its order.
std::vector<std::string> tagsOf(const YDictionary* item)
{
    std::vector<std::string> out;
    YSmartPtr<YArray> tags = item ? item->arrayForKey(S("tags").get()) : nullptr;
    // A missing item or a missing "tags" key gives an empty list, so the loop needs the null test.
    for (uint64_t i = 0; tags && i < tags->count(); ++i) {
        YSmartPtr<YDictionary> tag = tags->objectAtIndexAs<YDictionary>(i);
        out.push_back(std::string(tag->stringForKey(S("tagClass").get())->UTF8String()) + "=" +
                      tag->stringForKey(S("tag").get())->UTF8String());
    }
    return out;
}

// Counts the notifications and keeps the details of the latest one. It unregisters in its
// destructor because the notification centre is shared by the whole process and outlives a test.
class Observer : public YObject {
public:
    ~Observer() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void observe(YNotification* notification)
    {
        ++count;
        senderIsNull = notification->sender() == YNull::null().get();
        userInfoIsNull = notification->userInfo() == nullptr;
        onMain = YThread::isMainThread();
    }
    int count = 0;
    bool senderIsNull = false;
    bool userInfoIsNull = false;
    bool onMain = false;
};

class HVPasteboardHelperTest : public testing::Test {
protected:
    // Members are built in the order of declaration: the helper takes the manager, and the
    // contents come from that same manager. Moving the manager below either of them would use it
    // before it exists.
    YSmartPtr<HVPasteboardManagerMemory> manager = YMake<HVPasteboardManagerMemory>();
    YSmartPtr<HVPasteboardHelper> helper = YMake<HVPasteboardHelper>(manager.get());
    YSmartPtr<Contents> general = manager->contentsForName(kGeneral);
};

// Moves the clock in steps of 10 ms, serving the main loop after each.
void advance(FakeClock& clock, double seconds)
{
    // Adding 0.5 rounds to the nearest step, since a product such as 0.29 * 100 comes out just
    // below 29 and would be cut to 28.
    for (int step = 0; step < int(seconds * 100 + 0.5); ++step) {
        // Small steps let a timer fire close to its due time. One big jump would serve the loop
        // once and could hide a poll that came too early or too late.
        clock.advanceMicroseconds(10000);
        pumpPending();
    }
}

TEST_F(HVPasteboardHelperTest, MonitoringPollsAtOnceThenEveryIntervalAndAnnouncesEachChange)
{
    FakeClock clock;
    LogCapture log;
    YSmartPtr<Observer> observer = YMake<Observer>();
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(observer.get(), &Observer::observe),
        S(HVPasteboardHelper::kLocalPasteboardModifiedNotification), nullptr);
    ASSERT_EQ(helper->startMonitoring(), 0);
    // Changed after startMonitoring returned but before the loop ran. The poll below sees it,
    // which shows that the first poll is queued and not made inside the call.
    general->setItemsFromOtherApplication({{1, {flavor("public.utf8-plain-text", "a")}}});
    pumpPending(); // the first poll, with no time passed
    EXPECT_EQ(observer->count, 1);
    EXPECT_TRUE(observer->senderIsNull);
    EXPECT_TRUE(observer->userInfoIsNull);
    EXPECT_TRUE(observer->onMain);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "flags: 1, pboard modified."));

    // Passes the timer's first firing at 1.5 seconds with the contents untouched.
    advance(clock, 1.6);
    EXPECT_EQ(observer->count, 1) << "no change, no announcement";
    general->setItemsFromOtherApplication({{1, {flavor("public.utf8-plain-text", "b")}}});
    // The clock now stands at 1.6 + 1.3 = 2.9 seconds, just short of the second firing at 3.0.
    advance(clock, 1.3);
    EXPECT_EQ(observer->count, 1) << "the next poll is not due yet";
    // At 3.1 seconds the second firing has happened and found the change.
    advance(clock, 0.2);
    EXPECT_EQ(observer->count, 2);

    // The program's own write is announced too; its flags say that the program owns the contents.
    auto clipboard = YMake<HVClipboard>();
    clipboard->setText(S("own").get());
    ASSERT_EQ(helper->fillGeneralPasteboard(clipboard.get()), 0);
    // From 3.1 to 4.6 seconds, which takes in the firing at 4.5.
    advance(clock, 1.5);
    EXPECT_EQ(observer->count, 3);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "flags: 3, pboard modified."));
    // Two more firings, at 6.0 and 7.5 seconds, show that one write is announced once and not
    // again at later polls.
    advance(clock, 1.5);
    advance(clock, 1.5);
    EXPECT_EQ(observer->count, 3);

    // Drops the last reference without calling stopMonitoring. The change and the 3 seconds after
    // it would give a further announcement if the timer still ran.
    helper = nullptr; // the destructor stops the polling
    general->setItemsFromOtherApplication({});
    advance(clock, 3.0);
    EXPECT_EQ(observer->count, 3);
}

// A helper whose monitoring is stopped before its first poll ran (the queued poll keeps it alive)
// announces nothing: neither that poll nor its timer.
TEST_F(HVPasteboardHelperTest, StoppedMonitoringAnnouncesNothingEvenFromTheQueuedFirstPoll)
{
    FakeClock clock;
    YSmartPtr<Observer> observer = YMake<Observer>();
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(observer.get(), &Observer::observe),
        S(HVPasteboardHelper::kLocalPasteboardModifiedNotification), nullptr);
    ASSERT_EQ(helper->startMonitoring(), 0);
    // A change is waiting, so the queued poll would announce it if it still had a pasteboard to
    // ask.
    general->setItemsFromOtherApplication({{1, {flavor("public.utf8-plain-text", "a")}}});
    helper->stopMonitoring();
    helper = nullptr;
    // The first pump runs the queued poll, and the 3 seconds cover what would have been two timer
    // firings.
    advance(clock, 3.0);
    EXPECT_EQ(observer->count, 0);
}

// Returns an error and leaves the output pointer untouched, which takes the helper through the
// failure path of its createPasteboard.
class RefusingManager : public HVPasteboardManager {
public:
    YResult createPasteboard(const YString*, YSmartPtr<HVPasteboard>*) override { return -4960; }
};

TEST(HVPasteboardHelper, APasteboardThatCannotBeMadeFailsEachOperation)
{
    LogCapture log;
    // The manager is a temporary whose pointer ends with this statement, so from here on the
    // helper's own reference keeps it alive.
    auto helper = YMake<HVPasteboardHelper>(YMake<RefusingManager>().get());
    // The caller gets the general failure value; the manager's -4960 appears in the log alone.
    EXPECT_EQ(helper->startMonitoring(), -1);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "PasteboardCreate() error: -4960."));
    // The operations fail in different shapes: a whole read gives an empty dictionary, a single
    // flavour gives null, and a write gives -1.
    EXPECT_EQ(helper->readGeneralPasteboard()->count(), 0u);
    EXPECT_FALSE(helper->readGeneralItemData(S("public.utf8-plain-text").get()));
    auto clipboard = YMake<HVClipboard>();
    clipboard->setText(S("x").get());
    EXPECT_EQ(helper->fillGeneralPasteboard(clipboard.get()), -1);
}

TEST_F(HVPasteboardHelperTest, TypesAreReadWithTheirTagsOnlyAndDynamicFlavoursNever)
{
    // The identifiers 11 and 12 differ from the positions 1 and 2, so a read that mixed up the two
    // would fail. Each item also has a dynamic flavour among ordinary ones, to be skipped without
    // losing its neighbours. The string with a NUL gets an explicit length, as a plain literal
    // would end at the NUL.
    general->setItemsFromOtherApplication({
        {11,
         {flavor("public.utf8-plain-text", "hi"),
          flavor("dyn.ah62d4rv4gu8yc6durvwwaznwmuuha2pxsvw0e55bsmwca7d3sbwu", "x"),
          flavor("public.png", "png"), flavor("com.example.unknown", "u")}},
        {12, {flavor("dyn.hv-000100020003", "y"), flavor("public.utf16-plain-text", std::string("h\0", 2))}},
    });
    YSmartPtr<YMutableDictionary> types = helper->readGeneralPasteboardTypes();
    // The flavours of both items are merged into one dictionary, without a trace of the item they
    // came from.
    EXPECT_EQ(keysOf(types.get()),
              (std::vector<std::string>{"com.example.unknown", "public.png", "public.utf16-plain-text",
                                        "public.utf8-plain-text"}));
    EXPECT_EQ(
        tagsOf(itemOf(types.get(), "public.utf8-plain-text").get()),
        (std::vector<std::string>{"com.apple.ostype=utf8", "com.apple.nspboard-type=NSStringPboardType"}));
    EXPECT_EQ(tagsOf(itemOf(types.get(), "public.png").get()),
              (std::vector<std::string>{"com.apple.ostype=PNGf",
                                        "com.apple.nspboard-type=Apple PNG pasteboard type",
                                        "public.filename-extension=png", "public.mime-type=image/png"}));
    // Listing the types must not bring any bytes along, whichever item they come from.
    YSmartPtr<YArray> all = types->allValues();
    for (uint64_t i = 0; i < all->count(); ++i)
        EXPECT_FALSE(all->objectAtIndexAs<YDictionary>(i)->dataForKey(S("data").get()));
    EXPECT_EQ(itemOf(types.get(), "com.example.unknown")->count(), 0u) << "no tags: an empty item";

    // Read with data, the clipboard takes the dictionary as it stands.
    auto clipboard = YMake<HVClipboard>();
    clipboard->setItems(helper->readGeneralPasteboard().get());
    EXPECT_EQ(clipboard->text()->UTF8String(), std::string("hi"));
    EXPECT_EQ(bytesOf(clipboard->png().get()), bytes("png"));
    // Four ordinary flavours were planted beside the two dynamic ones, and just those four reach
    // the clipboard.
    EXPECT_EQ(clipboard->types()->count(), 4u);
}

TEST_F(HVPasteboardHelperTest, OneItemsFlavourIsReadAloneAsData)
{
    general->setItemsFromOtherApplication({
        {1, {flavor("public.utf8-plain-text", "first"), flavor("public.file-url", "file://localhost/tmp/x")}},
        {2, {flavor("public.html", "<b>second</b>")}},
    });
    // The same URL read through readGeneralPasteboard would lose its "localhost"; this call
    // returns the bytes unchanged.
    YSmartPtr<YMutableDictionary> one = helper->readGeneralItemData(S("public.file-url").get());
    ASSERT_TRUE(one);
    EXPECT_EQ(keysOf(one.get()), std::vector<std::string>{"public.file-url"});
    YSmartPtr<YDictionary> item = itemOf(one.get(), "public.file-url");
    EXPECT_EQ(item->count(), 1u) << "data only, no tags";
    EXPECT_EQ(dataOf(item.get()), "file://localhost/tmp/x") << "bytes as they are";

    LogCapture log;
    EXPECT_FALSE(helper->readGeneralItemData(S("public.html").get())) << "only the first item is read";
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "PasteboardCopyItemFlavorData() error: -25133."));
}

TEST_F(HVPasteboardHelperTest, FileURLsBecomePathURLsAndTheLastItemWins)
{
    LogCapture log;
    // Both items offer the same type, so they compete for one key in the result.
    general->setItemsFromOtherApplication({
        {1, {flavor("public.file-url", "file://localhost/tmp/first.txt")}},
        {2, {flavor("public.file-url", "file://localhost/tmp/second%20file.txt")}},
    });
    YSmartPtr<YMutableDictionary> read = helper->readGeneralPasteboard();
    EXPECT_EQ(read->count(), 1u);
    // The second item replaced the first. Its "localhost" is dropped, and "%20" was turned into a
    // space and escaped again.
    EXPECT_EQ(dataOf(itemOf(read.get(), "public.file-url").get()), "file:///tmp/second%20file.txt");
    EXPECT_EQ(tagsOf(itemOf(read.get(), "public.file-url").get()),
              (std::vector<std::string>{"com.apple.ostype=furl", "public.mime-type=text/uri-list"}));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "found file url."));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "make url for path succeeded."));
}

TEST(HVPasteboardHelper, FileURLBytesThatGiveNoFitPathStayAsCopied)
{
    // One slash and 1,023 letters make 1,024 bytes, exactly kMaximumPathLength.
    const std::string longest = "/" + std::string(1023, 'a');
    struct Case {
        std::string given;
        const char* expected; // null: kept as copied
    };
    // The first four rows are rewritten: an already plain URL, upper-case scheme and host, a
    // fragment that is dropped while the escaped "?" stays, and punctuation that needs no escape.
    // The two long rows lie on and one byte over the limit. The others fail in turn for a missing
    // scheme, another scheme, another host, a NUL, a broken escape, escapes that are not UTF-8, no
    // path, and raw bytes that are not UTF-8.
    const Case cases[] = {
        {"file:///tmp/a.txt", "file:///tmp/a.txt"},
        {"FILE://LOCALHOST/tmp/a%20b", "file:///tmp/a%20b"},
        {"file:///tmp/caf%C3%A9%3F#frag", "file:///tmp/caf%C3%A9%3F"},
        {"file:///tmp/semi;colon:at@", "file:///tmp/semi;colon:at@"},
        {"file://" + longest, nullptr}, // set below: exactly the limit still fits
        {"file://" + longest + "b", nullptr},
        {"/tmp/a.txt", nullptr},
        {"not a url at all", nullptr},
        {"https://example.invalid/tmp/a", nullptr},
        {"file://otherhost/tmp/a", nullptr},
        {"file:///tmp/a%00b", nullptr},
        {"file:///tmp/a%zz", nullptr},
        {"file:///tmp/%FF%FE", nullptr},
        {"file://", nullptr},
        {std::string("file:///tmp/\xff\xfe"), nullptr},
    };
    for (const Case& c : cases) {
        YSmartPtr<YData> made = HVPasteboardHelper::pathURLForFileURL(D(bytes(c.given)).get());
        // Handled ahead of the general check because its expected field is null, which would
        // otherwise read as "kept as copied". Its expected bytes are the given ones, as letters
        // and slashes are not escaped.
        if (c.given == "file://" + longest) {
            ASSERT_TRUE(made) << "a path of 1,024 bytes";
            EXPECT_EQ(bytesOf(made.get()), bytes("file://" + longest));
            continue;
        }
        if (c.expected) {
            ASSERT_TRUE(made) << c.given;
            EXPECT_EQ(bytesOf(made.get()), bytes(c.expected)) << c.given;
        } else {
            EXPECT_FALSE(made) << c.given;
        }
    }
    EXPECT_FALSE(HVPasteboardHelper::pathURLForFileURL(nullptr));
}

TEST_F(HVPasteboardHelperTest, AFileURLThatGivesNoPathIsReadAsCopied)
{
    // The scheme is not "file", so no path URL can be made. The read has to fall back to the
    // copied bytes and not drop the flavour.
    general->setItemsFromOtherApplication({{1, {flavor("public.file-url", "https://example.invalid/x")}}});
    EXPECT_EQ(dataOf(itemOf(helper->readGeneralPasteboard().get(), "public.file-url").get()),
              "https://example.invalid/x");
}

TEST_F(HVPasteboardHelperTest, TheFlavourThatWouldPassTheLimitIsLeftOutAndLaterOnesThatFitAreRead)
{
    LogCapture log;
    const size_t limit = HVPasteboardHelper::kMaximumDataLength;
    // With a limit of 7340032 the TIFF brings the total to 7339932. The PNG would make 7340132 and
    // is refused; the JPEG's 100 bytes reach the limit exactly and are kept; the GIF's single byte
    // would make 7340033 and is refused; the empty text adds 0 and is kept.
    general->setItemsFromOtherApplication({
        {1,
         {flavor("public.tiff", std::string(limit - 100, 't')), flavor("public.png", std::string(200, 'p'))}},
        {2,
         {flavor("public.jpeg", std::string(100, 'j')), flavor("com.compuserve.gif", "g"),
          flavor("public.utf8-plain-text", "")}},
    });
    YSmartPtr<YMutableDictionary> read = helper->readGeneralPasteboard();
    EXPECT_EQ(keysOf(read.get()),
              (std::vector<std::string>{"public.jpeg", "public.tiff", "public.utf8-plain-text"}))
        << "the PNG and the GIF would pass 7 MiB; the empty text still fits";
    EXPECT_EQ(dataOf(itemOf(read.get(), "public.jpeg").get()).size(), 100u);
    // The first number is the total before the refused flavour. It is still 7339932, so the PNG
    // was not counted.
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug,
                             "data length limit exceeded: now 7339932 overall, will 7340132 overall."));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug,
                             "data length limit exceeded: now 7340032 overall, will 7340033 overall."));
}

// Fails when asked for its item count and otherwise behaves like the memory pasteboard. The
// inherited constructors let the manager below build it from a name and contents.
class FailingCount : public HVPasteboardMemory {
public:
    using HVPasteboardMemory::HVPasteboardMemory;
    YResult getItemCount(uint32_t*) override { return -25130; }
};

// Hands out failing pasteboards over the manager's real contents, so items can still be planted in
// them.
class FailingCountManager : public HVPasteboardManagerMemory {
public:
    YResult createPasteboard(const YString* name, YSmartPtr<HVPasteboard>* pasteboard) override
    {
        *pasteboard = YMake<FailingCount>(const_cast<YString*>(name), contentsForName(name).get());
        return kYResultOK;
    }
};

TEST_F(HVPasteboardHelperTest, ReadErrorsSkipWhatFailedAndLoseNothingElse)
{
    LogCapture log;
    // Nothing has been planted yet. An empty pasteboard is no error, but it is logged as a warning
    // and gives an empty result.
    EXPECT_EQ(helper->readGeneralPasteboard()->count(), 0u);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "PasteboardGetItemCount() returns 0."));

    // The promise comes first on purpose: its failed read must not keep the HTML after it from
    // being read.
    general->setItemsFromOtherApplication({{1, {promise("public.rtf"), flavor("public.html", "<p>h</p>")}}});
    YSmartPtr<YMutableDictionary> read = helper->readGeneralPasteboard();
    EXPECT_EQ(keysOf(read.get()), std::vector<std::string>{"public.html"});
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "PasteboardCopyItemFlavorData() error: -25136."));
    // Without data a promised flavour is listed like any other.
    EXPECT_EQ(keysOf(helper->readGeneralPasteboardTypes().get()),
              (std::vector<std::string>{"public.html", "public.rtf"}));

    EXPECT_EQ(helper->readPasteboard(S("").get(), true)->count(), 0u);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "PasteboardCreate() error: -50."));

    auto failing = YMake<FailingCountManager>();
    auto failingHelper = YMake<HVPasteboardHelper>(failing.get());
    // With an item present, the empty result below can come only from the failing count and not
    // from an empty pasteboard.
    failing->contentsForName(kGeneral)->setItemsFromOtherApplication({{1, {flavor("public.html", "x")}}});
    EXPECT_EQ(failingHelper->readGeneralPasteboard()->count(), 0u);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "PasteboardGetItemCount() error: -25130."));
}

TEST_F(HVPasteboardHelperTest, EachTypeIsWrittenUnderTheIdentifiersItsDeclarationOrTagsGive)
{
    LogCapture log;
    auto clipboard = YMake<HVClipboard>();
    // The list takes each value before its key, so the first pair stores the given class under
    // "tagClass"; the null pointer ends the list.
    auto tag = [](const char* tagClass, const char* value) {
        return YMutableDictionary::dictionaryWithObjectsAndKeys(S(tagClass).get(), S("tagClass").get(),
                                                                S(value).get(), S("tag").get(), nullptr);
    };
    // Adds a type and then sets its "tags" entry to exactly the given list, so a test decides what
    // the helper has to go by.
    auto tagged = [&](const char* type, const std::string& data,
                      std::vector<YSmartPtr<YMutableDictionary>> tags) {
        YSmartPtr<YMutableDictionary> item = clipboard->setDataForType(type, D(bytes(data)));
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (auto& t : tags)
            array->addObject(t.get());
        item->setObjectForKey(array.get(), S("tags").get());
    };
    clipboard->setDataForType("public.utf8-plain-text", D(bytes("text")));
    clipboard->setDataForType("public.png", nullptr);
    // A dynamic type is never written under its own name. Its tag leads to
    // public.utf16-plain-text, which is the flavour expected below.
    tagged("dyn.hv-00010002000a", std::string("u\0", 2), {tag("com.apple.ostype", "utxt")});
    // Has no tags and is not dynamic, so it keeps its own name.
    clipboard->setDataForType("com.microsoft.dib", D(bytes("dib")));
    // Undeclared but tagged: the identifier made from the tag takes the place of the type's own
    // name.
    tagged("com.example.private", "p", {tag("public.mime-type", "application/x-example")});
    // Dynamic with an empty tag list, and the next one with no tags set by the test: neither
    // yields an identifier, so their bytes are not written.
    tagged("dyn.hv-000a000b000c", "lost", {});
    clipboard->setDataForType("dyn.hv-000a000b000d", D(bytes("lost too")));
    tagged("public.html", "<i>h</i>",
           {tag("public.mime-type", "text/plain")}); // declared: tags not consulted

    ASSERT_EQ(helper->fillGeneralPasteboard(clipboard.get()), 0);
    // Asks the same function the helper uses, so the test does not depend on how the made
    // identifier is spelled.
    const std::string privateType =
        HVUniformTypes::preferredIdentifierForTag("public.mime-type", "application/x-example")->UTF8String();
    ASSERT_EQ(general->items().size(), 1u);
    EXPECT_EQ(general->items()[0].identifier, 1u);
    // Five of the eight types arrive, in clipboard order and in a single item. The PNG has no data
    // and two dynamic types have no identifier. The NUL is appended separately because the literal
    // before it would stop there.
    EXPECT_EQ(flavorsOf(*general), (std::vector<std::vector<std::string>>{{
                                       "public.utf8-plain-text=text",
                                       std::string("public.utf16-plain-text=u") + '\0',
                                       "com.microsoft.dib=dib",
                                       privateType + "=p",
                                       "public.html=<i>h</i>",
                                   }}));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "empty data for type public.png"));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "do not flip UTF16-LE string."));
    EXPECT_TRUE(
        log.contains(kTag, kYLogLevelDebug, "{HVClipboard type: com.microsoft.dib, tags: NULL} -> UTIs: "));
    EXPECT_EQ(typesOf(*clipboard).size(), 8u) << "a clipboard with a text gains none";
}

TEST_F(HVPasteboardHelperTest, AFileURLGoesAfterItsPromiseAndAWriteReplacesWhatWasThere)
{
    LogCapture log;
    // Two items with types that the clipboard lacks, so anything left over from before the write
    // would show up.
    general->setItemsFromOtherApplication(
        {{5, {flavor("public.tiff", "old")}}, {6, {flavor("public.jpeg", "old")}}});
    auto clipboard = YMake<HVClipboard>();
    clipboard->setDataForType("public.file-url", D(bytes("file:///tmp/a.txt")));
    ASSERT_EQ(helper->fillGeneralPasteboard(clipboard.get()), 0);
    const std::string promiseType =
        HVUniformTypes::preferredIdentifierForTag("com.apple.ostype", HVPasteboardHelper::kFilePromiseOSType)
            ->UTF8String();
    // The promise has no "=", meaning it was put without bytes, and it stands before the URL. Both
    // old items are gone.
    EXPECT_EQ(flavorsOf(*general),
              (std::vector<std::vector<std::string>>{{promiseType, "public.file-url=file:///tmp/a.txt"}}));
    EXPECT_TRUE(log.contains(kTag, kYLogLevelDebug, "putting file promise."));
    EXPECT_TRUE(general->ownedByProgram());
}

TEST_F(HVPasteboardHelperTest, AClipboardWithOnlyHTMLGainsItsPlainTextAndSoDoesThePasteboard)
{
    auto clipboard = YMake<HVClipboard>();
    // The title, the entity and the two paragraphs each leave a mark on the expected text: the
    // title is left out, "&amp;" becomes "&", and a line break stands between the paragraphs.
    clipboard->setHTML(
        D(bytes("<html><head><title>t</title></head><body><p>One &amp; two</p><p>three</p></body></html>")));
    ASSERT_EQ(helper->fillGeneralPasteboard(clipboard.get()), 0);
    // The write changed the clipboard itself: the three text types were appended after the HTML it
    // started with.
    EXPECT_EQ(typesOf(*clipboard),
              (std::vector<std::string>{"public.html", "public.utf8-plain-text",
                                        "public.utf16-external-plain-text", "public.utf16-plain-text"}));
    EXPECT_EQ(clipboard->text()->UTF8String(), std::string("One & two\nthree"));
    ASSERT_EQ(general->items().size(), 1u);
    std::vector<std::string> written;
    for (const Contents::Flavor& f : general->items()[0].flavors)
        written.push_back(f.type->UTF8String());
    // Type names and order agree, so the added text types were written along with the HTML.
    EXPECT_EQ(written, typesOf(*clipboard));
    auto back = YMake<HVClipboard>();
    // A round trip through the pasteboard: the text read back decodes to what was derived from the
    // HTML.
    back->setItems(helper->readGeneralPasteboard().get());
    EXPECT_EQ(back->text()->UTF8String(), std::string("One & two\nthree"));
}

TEST(HVPasteboardHelper, ThePlainTextSupplementTakesHTMLFirstThenRTFAndOnlyWithoutAText)
{
    auto rtfOnly = YMake<HVClipboard>();
    // The font table and the control words leave no text, the space after a control word belongs
    // to it, and \par becomes the line break at the end of "Plain words".
    rtfOnly->setRTF(S("{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Plain \\b words\\b0\\par}").get());
    HVPasteboardHelper::addPlainTextSupplement(rtfOnly.get());
    ASSERT_TRUE(rtfOnly->text());
    EXPECT_EQ(rtfOnly->text()->UTF8String(), std::string("Plain words\n"));

    auto both = YMake<HVClipboard>();
    // RTF is set first, so the HTML's text below shows a fixed preference and not the order of
    // insertion.
    both->setRTF(S("{\\rtf1 from rtf}").get());
    both->setHTML(D(bytes("<p>from html</p>")));
    HVPasteboardHelper::addPlainTextSupplement(both.get());
    EXPECT_EQ(both->text()->UTF8String(), std::string("from html"));

    auto htmlPromise = YMake<HVClipboard>();
    // Lists the HTML type without giving it bytes, which is enough for the helper to choose HTML
    // as its source.
    htmlPromise->setHTML(nullptr);
    htmlPromise->setRTF(S("{\\rtf1 not tried}").get());
    HVPasteboardHelper::addPlainTextSupplement(htmlPromise.get());
    EXPECT_FALSE(htmlPromise->hasText()) << "listed HTML without bytes: RTF is not tried";

    auto withText = YMake<HVClipboard>();
    withText->setHTML(D(bytes("<p>html</p>")));
    // Text that decodes stops the supplement early, so the HTML's own text must not replace it.
    withText->setText(S("kept").get());
    HVPasteboardHelper::addPlainTextSupplement(withText.get());
    EXPECT_EQ(withText->text()->UTF8String(), std::string("kept"));

    // A text type that yields no text does not count as one.
    auto badText = YMake<HVClipboard>();
    // The byte FF cannot occur in UTF-8, so the type is listed while text() gives null.
    badText->setDataForType("public.utf8-plain-text", D({0xff}));
    badText->setHTML(D(bytes("<p>mended</p>")));
    HVPasteboardHelper::addPlainTextSupplement(badText.get());
    EXPECT_EQ(badText->text()->UTF8String(), std::string("mended"));

    auto notRTF = YMake<HVClipboard>();
    // The content is listed as RTF but is not RTF, so the reader returns no text and the clipboard
    // is left without a text type.
    notRTF->setRTF(S("plain words, no RTF").get());
    HVPasteboardHelper::addPlainTextSupplement(notRTF.get());
    EXPECT_FALSE(notRTF->hasText()) << "a reader that fails adds nothing";
}

TEST_F(HVPasteboardHelperTest, NamedPasteboardsKeepTheirContentsApart)
{
    // Makes a clipboard with one text type and neither HTML nor RTF, so the write adds no
    // supplement and the stored flavours stay at one.
    auto text = [](const char* value) {
        auto clipboard = YMake<HVClipboard>();
        clipboard->setDataForType("public.utf8-plain-text", D(bytes(value)));
        return clipboard;
    };
    YSmartPtr<YString> drag = S(HVPasteboardManager::kDragPboardName);
    YSmartPtr<YString> single = S("com.example.drag.42");
    // The three writes all come before the first read. If two of these names shared a store, the
    // later write would have replaced the earlier text.
    ASSERT_EQ(helper->fillGeneralPasteboard(text("general").get()), 0);
    ASSERT_EQ(helper->fillPasteboard(drag.get(), text("drag").get()), 0);
    ASSERT_EQ(helper->fillPasteboard(single.get(), text("single").get()), 0);
    // Reads through the helper, so the names are resolved in the same way as for the writes.
    auto textOf = [&](const YString* name) {
        return dataOf(itemOf(helper->readPasteboard(name, true).get(), "public.utf8-plain-text").get());
    };
    EXPECT_EQ(textOf(S(HVPasteboardManager::kGeneralPasteboardName).get()), "general");
    EXPECT_EQ(textOf(S(HVPasteboardManager::kGeneralPboardName).get()), "general")
        << "two names, one pasteboard";
    EXPECT_EQ(textOf(drag.get()), "drag");
    EXPECT_EQ(textOf(single.get()), "single");
    // Looks at the stored contents directly and finds one item with one flavour, untouched by the
    // writes to the other two pasteboards.
    EXPECT_EQ(flavorsOf(*general),
              (std::vector<std::vector<std::string>>{{"public.utf8-plain-text=general"}}));
}

} // namespace
