// The item groups the form models share and the ordering and naming of display modes, on
// entries of the real kinds with hand-made display lists.

#include "Engine/ServerList/HVCommonModel.h"

#include "Engine/ServerList/FormModelTestSupport.h"
#include "Engine/ServerList/HVDesktopModel.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using form_model_test::entry;
using form_model_test::flag;
using form_model_test::Lines;
using form_model_test::linesOf;
using form_model_test::number;
using form_model_test::str;
using form_model_test::text;

// The defaults describe a progressive 1920x1080 mode at 60 and scale 1, so a test case names just
// the fields it varies. Designated initializers must follow the declaration order here, so moving
// a field breaks the cases that set it beside its neighbours.
struct ModeFields {
    double scale = 1;
    int physicalWidth = 1920;
    int physicalHeight = 1080;
    int logicalWidth = 1920;
    int logicalHeight = 1080;
    int refreshRate = 60;
    bool interlaced = false;
    std::optional<int> modeId;
};

// Builds the dictionary form of a mode that the model code reads. The keys written here are the
// contract with the compare, title and select functions: a misspelt one would read as zero instead
// of failing loudly.
YSmartPtr<YMutableDictionary> commonModelMode(const ModeFields& fields)
{
    YSmartPtr<YMutableDictionary> mode = YMutableDictionary::dictionary();
    mode->setObjectForKey(YNumber::numberWithDouble(fields.scale), str("scale"));
    mode->setObjectForKey(YNumber::numberWithInt(fields.physicalWidth), str("physicalWidth"));
    mode->setObjectForKey(YNumber::numberWithInt(fields.physicalHeight), str("physicalHeight"));
    mode->setObjectForKey(YNumber::numberWithInt(fields.logicalWidth), str("logicalWidth"));
    mode->setObjectForKey(YNumber::numberWithInt(fields.logicalHeight), str("logicalHeight"));
    mode->setObjectForKey(YNumber::numberWithInt(fields.refreshRate), str("refreshRate"));
    mode->setObjectForKey(YNumber::numberWithBool(fields.interlaced), str("interlaced"));
    // The key is left out, not stored as zero, when no id is given. That is how a test makes a
    // mode that can be sorted but not offered as a choice.
    if (fields.modeId) mode->setObjectForKey(YNumber::numberWithInt(*fields.modeId), str("modeId"));
    return mode;
}

// A display element with the given "modes" value (none leaves the key out).
YSmartPtr<YMutableDictionary> commonModelDisplay(int id, YObject* modes)
{
    YSmartPtr<YMutableDictionary> display = YMutableDictionary::dictionary();
    // The id goes through an unsigned 32-bit number, so the -1 used for the whole desktop is
    // stored as 4294967295.
    display->setObjectForKey(YNumber::numberWithUnsignedInt(static_cast<uint32_t>(id)), str("displayId"));
    display->setObjectForKey(YNumber::numberWithInt(1920), str("width"));
    display->setObjectForKey(YNumber::numberWithInt(1080), str("height"));
    if (modes) display->setObjectForKey(modes, str("modes"));
    return display;
}

// Turns a null string into visible text, so a missing name fails the comparison with a readable
// message instead of dereferencing null.
std::string commonModelText(const YString* value)
{
    return value ? value->UTF8String() : "<null>";
}

// Walks the sort keys from strongest to weakest. Cases that set two opposing fields prove
// precedence, the others prove the direction of a single key.
TEST(HVCommonModel, DisplayModesCompareByScaleSizeRateThenProgressiveFirst)
{
    struct Case {
        const char* what;
        ModeFields a, b;
        // -1 means a is listed before b, 1 means after, 0 means neither goes first.
        int expected;
    };
    // In "width before height" the widths 1920 and 1680 settle the order although the second mode
    // is much taller, 2000 against 1080. The case with differing logical sizes and ids must give
    // 0, because physical size is what gets compared.
    const Case cases[] = {
        {"larger scale first", {.scale = 2}, {.scale = 1}, -1},
        {"smaller scale after", {.scale = 1}, {.scale = 2}, 1},
        {"scale before width", {.scale = 2, .physicalWidth = 1024}, {.scale = 1, .physicalWidth = 4096}, -1},
        {"wider first", {.physicalWidth = 2880}, {.physicalWidth = 1920}, -1},
        {"taller first", {.physicalHeight = 1800}, {.physicalHeight = 1200}, -1},
        {"width before height",
         {.physicalWidth = 1920, .physicalHeight = 1080},
         {.physicalWidth = 1680, .physicalHeight = 2000},
         -1},
        {"faster first", {.refreshRate = 60}, {.refreshRate = 75}, 1},
        {"progressive first", {.interlaced = false}, {.interlaced = true}, -1},
        {"interlaced after", {.interlaced = true}, {.interlaced = false}, 1},
        {"logical size and id play no part",
         {.logicalWidth = 800, .modeId = 1},
         {.logicalWidth = 1024, .modeId = 2},
         0},
        {"fully equal", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is compared exactly, so compareDisplayModes has to return -1, 0 or 1 and not
        // just a number of the right sign.
        EXPECT_EQ(HVCommonModel::compareDisplayModes(commonModelMode(c.a), commonModelMode(c.b)), c.expected);
    }
    // Something that is no mode reads as all zero, so any real mode goes before it.
    EXPECT_EQ(HVCommonModel::compareDisplayModes(str("mode"), commonModelMode({})), 1);
    // Two nulls both read as zero in each key, so they tie.
    EXPECT_EQ(HVCommonModel::compareDisplayModes(nullptr, nullptr), 0);
}

// Covers the two naming steps together: resolutionName picks the text for one size, and
// displayModeTitle applies that naming to a mode's logical size, adding the Retina form where it
// fits.
TEST(HVCommonModel, ResolutionNamesAndModeTitles)
{
    struct NameCase {
        int width, height;
        bool interlaced;
        const char* expected;
    };
    // The short form needs both numbers to match: 1920x1080 and 1280x720 get it, while the
    // portrait 1080x1920 and the 720x480 size are spelt out. In the spelt-out form the interlaced
    // flag leaves no trace, as 720x480 shows.
    const NameCase names[] = {
        {1920, 1080, true, "1080i"}, {1920, 1080, false, "1080p"},     {1280, 720, true, "720i"},
        {1280, 720, false, "720p"},  {1920, 1200, false, "1920x1200"}, {1080, 1920, false, "1080x1920"},
        {720, 480, true, "720x480"},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(commonModelText(HVCommonModel::resolutionName(c.width, c.height, c.interlaced)), c.expected)
            << c.width << "x" << c.height;

    struct TitleCase {
        ModeFields mode;
        bool isMac;
        const char* expected;
    };
    // A physical size of twice the logical one in each direction, so a title shows at once which
    // of the two sizes it was built from.
    const ModeFields retina = {.scale = 2,
                               .physicalWidth = 2880,
                               .physicalHeight = 1800,
                               .logicalWidth = 1440,
                               .logicalHeight = 900};
    // These two copies sit on either side of the Retina limit and differ from the base mode in
    // scale alone.
    ModeFields oneAndAHalf = retina;
    oneAndAHalf.scale = 1.5;
    ModeFields justAbove = retina;
    justAbove.scale = 1.51;
    // The Retina form needs a Mac host and a scale above 1.5: exactly 1.5 stays plain, 1.51 gets
    // the physical size in brackets. The last row keeps the default physical 1920x1080 with a
    // logical 1280x720 and is titled "720p", so the logical size is what is named.
    const TitleCase titles[] = {
        {retina, true, "1440x900 Retina (2880x1800)"},
        {retina, false, "1440x900"},
        {oneAndAHalf, true, "1440x900"},
        {justAbove, true, "1440x900 Retina (2880x1800)"},
        {{.interlaced = true}, true, "1080i"},
        {{.logicalWidth = 1280, .logicalHeight = 720}, false, "720p"},
    };
    for (const TitleCase& c : titles)
        EXPECT_EQ(commonModelText(HVCommonModel::displayModeTitle(commonModelMode(c.mode), c.isMac)),
                  c.expected)
            << c.expected;
    // A null mode has zero sizes and zero scale, so even on a Mac host it gets the plain form.
    EXPECT_EQ(commonModelText(HVCommonModel::displayModeTitle(nullptr, true)), "0x0");
}

// Adds the modes out of order and reads the ids back after sorting, which checks that
// sortDisplayModes reorders the passed array itself and follows the same keys as
// compareDisplayModes.
TEST(HVCommonModel, SortingPutsTheModesInCompareOrder)
{
    YSmartPtr<YMutableArray> modes = YMutableArray::array();
    modes->addObject(commonModelMode({.refreshRate = 30, .modeId = 4}));
    modes->addObject(commonModelMode({.scale = 2, .modeId = 1}));
    modes->addObject(commonModelMode({.interlaced = true, .modeId = 6}));
    modes->addObject(commonModelMode({.physicalWidth = 1280, .physicalHeight = 720, .modeId = 7}));
    modes->addObject(commonModelMode({.physicalHeight = 1200, .modeId = 2}));
    modes->addObject(commonModelMode({.modeId = 5}));
    modes->addObject(commonModelMode({.refreshRate = 75, .modeId = 3}));
    HVCommonModel::sortDisplayModes(modes);
    std::vector<int> order;
    for (uint64_t i = 0; i < modes->count(); ++i)
        order.push_back(modes->dictionaryAtIndex(i)->intForKey(str("modeId")));
    // Scale 2 puts 1 first, height 1200 puts 2 next, then rate 75 gives 3. At rate 60 the
    // progressive 5 precedes the interlaced 6, rate 30 leaves 4 behind them, and width 1280 puts 7
    // last despite its rate of 60.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 6, 4, 7}));
    // A null list has to be accepted quietly; reaching the end of the test is the check.
    HVCommonModel::sortDisplayModes(nullptr);
}

// The entry's display list: the whole desktop, then one element per display.
YSmartPtr<HVPSettings> commonModelHVPEntry(const char* hostOS, std::initializer_list<YObject*> displays)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    // The whole-desktop element takes index 0, which shifts the real displays by one: key number 0
    // refers to list index 1, key number 1 to list index 2.
    list->addObject(commonModelDisplay(-1, nullptr));
    // The displays come in as raw pointers, often from temporaries that end with the caller's full
    // expression, so the list has to take hold of them during this call.
    for (YObject* display : displays)
        list->addObject(display);
    return entry<HVPSettings>("connectionTypeHVP", {{"hostOS", text(hostOS)}, {"hvp.display.list", list}});
}

// Follows one select from the key to the finished line: the digit in the key picks the display,
// that display's modes are sorted, and those with an id become parallel lists of titles and
// values.
TEST(HVCommonModel, DisplayModeSelectSortsTheDisplaysModesInPlace)
{
    YSmartPtr<YMutableArray> first = YMutableArray::array();
    // A different id on the other display makes a wrong pick visible: 11 must not turn up when
    // display 2 is asked for.
    first->addObject(commonModelMode({.modeId = 11}));
    YSmartPtr<YMutableArray> second = YMutableArray::array();
    // The physical size stays at the default 1920x1080 while the logical one is 1280x720, so this
    // mode sorts by the former and is titled "720i" by the latter.
    second->addObject(
        commonModelMode({.logicalWidth = 1280, .logicalHeight = 720, .interlaced = true, .modeId = 21}));
    // Added after the first mode but expected before it, since scale is the strongest key.
    second->addObject(commonModelMode({.scale = 2,
                                       .physicalWidth = 2880,
                                       .physicalHeight = 1800,
                                       .logicalWidth = 1440,
                                       .logicalHeight = 900,
                                       .modeId = 22}));
    second->addObject(commonModelMode({.refreshRate = 30})); // no id: it cannot be chosen
    // Its physical width of 2560 places it between the 2880 and the 1920 modes. The title takes
    // the logical height of 1440, not the physical 1080.
    second->addObject(
        commonModelMode({.physicalWidth = 2560, .logicalWidth = 2560, .logicalHeight = 1440, .modeId = 23}));
    YSmartPtr<HVPSettings> mac =
        commonModelHVPEntry("macosx", {commonModelDisplay(1, first), commonModelDisplay(2, second)});

    YSmartPtr<YMutableArray> list = YMutableArray::array();
    HVCommonModel::addDisplayModeSelect(str("hvp.display1ModeID"), mac, list);
    // The entries of friendlyValues and values pair up by position: 22 is the Retina mode, 23 is
    // 2560x1440 and 21 is 720i. A filter applied to one list and not the other would attach titles
    // to the wrong ids.
    EXPECT_EQ(linesOf(list),
              (Lines{"select:hvp.display1ModeID:::|friendlyValues=[1440x900 Retina (2880x1800),"
                     "2560x1440,720i]|localizedTitle=Display 2 Resolution|values=[22,23,21]"}));
    // The display's own list is what was sorted.
    std::vector<int> stored;
    for (uint64_t i = 0; i < second->count(); ++i)
        stored.push_back(second->dictionaryAtIndex(i)->intForKey(str("modeId")));
    // The mode without an id reads back as 0. It is sorted with the rest and stays in the stored
    // list, though the select leaves it out. It comes after the interlaced 21 because rate, 30
    // against 60, is compared before interlacing.
    EXPECT_EQ(stored, (std::vector<int>{22, 23, 21, 0}));

    // Another host: no Retina form.
    YSmartPtr<HVPSettings> windows =
        commonModelHVPEntry("windows", {commonModelDisplay(1, first), commonModelDisplay(2, second)});
    // A fresh list is needed since the function appends. The modes in second are still sorted from
    // the Mac call, so what this run adds is the titles for another host.
    list = YMutableArray::array();
    HVCommonModel::addDisplayModeSelect(str("hvp.display1ModeID"), windows, list);
    EXPECT_EQ(linesOf(list), (Lines{"select:hvp.display1ModeID:::|friendlyValues=[1440x900,2560x1440,720i]"
                                    "|localizedTitle=Display 2 Resolution|values=[22,23,21]"}));

    // One display: the title names no number.
    YSmartPtr<HVPSettings> single = commonModelHVPEntry("windows", {commonModelDisplay(1, first)});
    list = YMutableArray::array();
    HVCommonModel::addDisplayModeSelect(str("hvp.display0ModeID"), single, list);
    // The number is dropped when the list holds the whole desktop and one display, so the key's 0
    // does not become "Display 1".
    EXPECT_EQ(linesOf(list), (Lines{"select:hvp.display0ModeID:::|friendlyValues=[1080p]"
                                    "|localizedTitle=Display Resolution|values=[11]"}));
}

// Each kind of unusable mode data must still give a titled select with empty choices, whereas a
// key that does not match the expected form must give no row at all.
TEST(HVCommonModel, DisplayModeSelectWithoutUsableModesIsStillTitled)
{
    // An immutable array holding a perfectly usable mode. As it cannot be sorted in place, its
    // mode 3 is not offered either.
    YSmartPtr<YArray> frozen = YArray::arrayWithObject(commonModelMode({.modeId = 3}));
    YSmartPtr<HVPSettings> hvp =
        commonModelHVPEntry("windows", {commonModelDisplay(1, nullptr), commonModelDisplay(2, str("modes")),
                                        commonModelDisplay(3, frozen), str("no display")});
    const char* const empty = ":::|friendlyValues=[]|localizedTitle=Display %d Resolution|values=[]";
    // Indexes 0 to 2 reach a display without modes, one whose modes are a string, and one with the
    // immutable array. Index 3 reaches a string in place of a display, and 4 and 9 lie past the
    // end of the list.
    for (int index : {0, 1, 2, 3, 4, 9}) {
        SCOPED_TRACE(index);
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        HVCommonModel::addDisplayModeSelect(YString::stringWithFormat("hvp.display%dModeID", index), hvp,
                                            list);
        std::string line = "select:hvp.display" + std::to_string(index) + "ModeID" + empty;
        // Titles count from 1 while keys count from 0, so key number 9 is expected as "Display 10
        // Resolution".
        line.replace(line.find("%d"), 2, std::to_string(index + 1));
        EXPECT_EQ(linesOf(list), Lines{line});
    }
    // The list that could not be sorted in place is as it was.
    EXPECT_EQ(frozen->count(), 1u);

    // A display list that is no list, and entries without one.
    YSmartPtr<HVPSettings> broken =
        entry<HVPSettings>("connectionTypeHVP", {{"hvp.display.list", text("list")}});
    YSmartPtr<RDPSettings> rdp = entry<RDPSettings>("connectionTypeRDP");
    // The element type is spelt out because the two smart pointers have different classes, and a
    // bare braced list would have no common type to deduce.
    for (HVSettingsModel* settings : std::initializer_list<HVSettingsModel*>{broken, rdp}) {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        HVCommonModel::addDisplayModeSelect(str("hvp.display0ModeID"), settings, list);
        // With no readable display list there is no display count to justify a number, so the
        // title is the unnumbered one.
        EXPECT_EQ(linesOf(list), Lines{"select:hvp.display0ModeID:::|friendlyValues=[]|localizedTitle="
                                       "Display Resolution|values=[]"});
    }

    // Keys that name no display append nothing.
    for (const char* key : {"hvp.display10ModeID", "hvp.displayModeID", "hvp.activeDisplayID", "address"}) {
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        HVCommonModel::addDisplayModeSelect(str(key), hvp, list);
        EXPECT_EQ(list->count(), 0u) << key;
    }
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    // A null key counts as one that names no display, even with a good entry behind it.
    HVCommonModel::addDisplayModeSelect(nullptr, hvp, list);
    EXPECT_EQ(list->count(), 0u);
}

// The security type row comes first in each case, and the rows after it depend on the number
// chosen.
TEST(HVCommonModel, VNCCredentialKeysFollowTheSecurityType)
{
    struct Case {
        YSmartPtr<YObject> securityType;
        Lines expected;
    };
    // 2 adds a password alone, while 30, 113 and 259 each add a user name and password under their
    // own prefix. 1 and 31 add nothing, so an unlisted number falls back to the selector. The
    // string "2" is not taken for the number 2.
    const Case cases[] = {
        {nullptr, {"key:securityType"}}, // the entry's default: ask
        {number(-1), {"key:securityType"}},
        {number(1), {"key:securityType"}},
        {number(2), {"key:securityType", "key:vncPassword"}},
        {number(30), {"key:securityType", "key:apple.username", "key:apple.password"}},
        {number(113), {"key:securityType", "key:ultra.username", "key:ultra.password"}},
        {number(259), {"key:securityType", "key:plain.username", "key:plain.password"}},
        {number(31), {"key:securityType"}},
        {text("2"), {"key:securityType"}},
    };
    for (const Case& c : cases) {
        // The cases carry no description, so the value itself labels a failure.
        SCOPED_TRACE(form_model_test::fieldText(c.securityType, {}));
        YSmartPtr<RFBSettings> vnc =
            entry<RFBSettings>("connectionTypeVNC", {{"securityType", c.securityType}});
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        HVCommonModel::addVNCCredentialItems(vnc, list);
        EXPECT_EQ(linesOf(list), c.expected);
    }
}

// The count includes the whole-desktop element: 3 gives the ids -1, 1 and 2, which is two real
// displays.
YSmartPtr<YArray> commonModelDisplays(int count)
{
    YSmartPtr<YMutableArray> displays = YMutableArray::array();
    for (int i = 0; i < count; ++i)
        displays->addObject(commonModelDisplay(i == 0 ? -1 : i, nullptr));
    return displays;
}

// Lines are compared whole and in order, so a case pins down the position of its rows as well as
// their presence. The server type selects the block of rows, and the kind decides which rows
// around it appear.
TEST(HVCommonModel, VNCSettingsRowsFollowTheServerTypeAndTheKind)
{
    using Values = form_model_test::Values;
    struct Case {
        const char* what;
        const char* kind;
        Values values;
        Lines expected;
    };
    // The ending shared by the server types with generic rows. The live clipboard case cannot
    // reuse it, because its clipboard row goes in before the cursor row.
    const Lines genericTail = {"key:generic.preferredEncodings", "key:generic.preferredBpp",
                               "key:hideLocalCursor"};
    // The display row needs more than two list elements: two are the whole desktop and a single
    // display, leaving nothing to choose. Live kinds drop the server type and encryption rows. The
    // keyboard-mode flag withholds the clipboard row for "apple" but not for "other". The host row
    // appears for "other", for the default and for "tight", while the keyboard row leaves "tight"
    // out. Both Android kinds add two keyboard rows.
    const Case cases[] = {
        {"apple, desktop",
         "settingsModelKind.Desktop",
         {{"serverType", text("apple")}},
         {"key:serverType", "key:apple.encryptionMode", "key:apple.qualityLevel",
          "key:apple.serverScalingEnabled", "key:hideLocalCursor"}},
        {"apple, desktop: live-only rows stay out",
         "settingsModelKind.Desktop",
         {{"serverType", text("apple")},
          {"apple.display.list", commonModelDisplays(3)},
          {"apple.displayTypeSupported", flag(true)},
          {"clipboard.isAutoSyncAvailable", flag(true)}},
         {"key:serverType", "key:apple.encryptionMode", "key:apple.qualityLevel",
          "key:apple.serverScalingEnabled", "key:hideLocalCursor"}},
        {"apple, live, two displays",
         "settingsModelKind.Live",
         {{"serverType", text("apple")}, {"apple.display.list", commonModelDisplays(2)}},
         {"key:apple.qualityLevel", "key:apple.serverScalingEnabled", "key:hideLocalCursor"}},
        {"apple, live, everything offered",
         "settingsModelKind.Live",
         {{"serverType", text("apple")},
          {"apple.display.list", commonModelDisplays(3)},
          {"apple.displayTypeSupported", flag(true)},
          {"clipboard.isAutoSyncAvailable", flag(true)}},
         {"key:apple.qualityLevel", "key:apple.serverScalingEnabled", "key:apple.activeDisplayID",
          "key:apple.displayType", "key:clipboard.isAutoSyncEnabled", "key:hideLocalCursor"}},
        {"apple, live, clipboard sent by keyboard mode",
         "settingsModelKind.Live",
         {{"serverType", text("apple")},
          {"clipboard.isAutoSyncAvailable", flag(true)},
          {"apple.keyboardModeSendClipboard", flag(true)}},
         {"key:apple.qualityLevel", "key:apple.serverScalingEnabled", "key:hideLocalCursor"}},
        {"apple, live, a display list that is no list",
         "settingsModelKind.Live",
         {{"serverType", text("apple")}, {"apple.display.list", text("displays")}},
         {"key:apple.qualityLevel", "key:apple.serverScalingEnabled", "key:hideLocalCursor"}},
        {"default type",
         "settingsModelKind.Desktop",
         {},
         Lines{"key:serverType", "key:hostOS", "key:vnc.keyboardMode", "key:generic.preferredEncodings",
               "key:generic.preferredBpp", "key:hideLocalCursor"}},
        {"other",
         "settingsModelKind.Desktop",
         {{"serverType", text("other")}},
         {"key:serverType", "key:hostOS", "key:vnc.keyboardMode", "key:generic.preferredEncodings",
          "key:generic.preferredBpp", "key:hideLocalCursor"}},
        {"x11vnc",
         "settingsModelKind.Desktop",
         {{"serverType", text("x11vnc")}},
         form_model_test::join({{"key:serverType"}, genericTail})},
        {"ultra",
         "settingsModelKind.Desktop",
         {{"serverType", text("ultra")}},
         form_model_test::join({{"key:serverType"}, genericTail})},
        {"vine",
         "settingsModelKind.Desktop",
         {{"serverType", text("serverType.vine")}},
         form_model_test::join({{"key:serverType"}, genericTail})},
        {"a type of its own",
         "settingsModelKind.Desktop",
         {{"serverType", text("tight")}},
         form_model_test::join({{"key:serverType", "key:hostOS"}, genericTail})},
        {"other, live, clipboard offered",
         "settingsModelKind.Live",
         {{"serverType", text("other")},
          {"clipboard.isAutoSyncAvailable", flag(true)},
          {"apple.keyboardModeSendClipboard", flag(true)}},
         {"key:hostOS", "key:vnc.keyboardMode", "key:generic.preferredEncodings", "key:generic.preferredBpp",
          "key:clipboard.isAutoSyncEnabled", "key:hideLocalCursor"}},
        {"x11vnc, android",
         "settingsModelKind.Android",
         {{"serverType", text("x11vnc")}},
         form_model_test::join(
             {{"key:serverType", "key:droid.keyboardType", "key:serverKeyboardLayout"}, genericTail})},
        {"apple, android live",
         "settingsModelKind.AndroidLive",
         {{"serverType", text("apple")}},
         {"key:droid.keyboardType", "key:serverKeyboardLayout", "key:apple.qualityLevel",
          "key:apple.serverScalingEnabled", "key:hideLocalCursor"}},
        {"apple, iOS live",
         "settingsModelKind.iOSLive",
         {{"serverType", text("apple")}, {"apple.display.list", commonModelDisplays(4)}},
         {"key:apple.qualityLevel", "key:apple.serverScalingEnabled", "key:apple.activeDisplayID",
          "key:hideLocalCursor"}},
        {"no kind",
         nullptr,
         {{"serverType", text("x11vnc")}},
         form_model_test::join({{"key:serverType"}, genericTail})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YSmartPtr<RFBSettings> vnc = entry<RFBSettings>("connectionTypeVNC", c.values);
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        // A missing kind is passed on as a real null, not an empty string. The last case expects
        // it to keep the server type row, as the desktop kind does.
        HVCommonModel::addVNCSettingsItems(vnc, list, c.kind ? str(c.kind) : nullptr);
        EXPECT_EQ(linesOf(list), c.expected);
    }

    // An entry without a server type at all (the plain server entry has no default for it).
    YSmartPtr<RFBServerSettings> plain = entry<RFBServerSettings>("connectionTypeVNC");
    YSmartPtr<YMutableArray> desktop = YMutableArray::array();
    HVCommonModel::addVNCSettingsItems(plain, desktop, str("settingsModelKind.Desktop"));
    EXPECT_EQ(linesOf(desktop), (Lines{"key:serverType", "key:hideLocalCursor"}));
    YSmartPtr<YMutableArray> live = YMutableArray::array();
    // A live kind removes the server type row as well, which leaves the cursor row, the one row
    // tied to neither the type nor the kind.
    HVCommonModel::addVNCSettingsItems(plain, live, str("settingsModelKind.Live"));
    EXPECT_EQ(linesOf(live), (Lines{"key:hideLocalCursor"}));

    // Other connection types get none of these rows.
    YSmartPtr<RDPSettings> rdp = entry<RDPSettings>("connectionTypeRDP", {{"serverType", text("apple")}});
    YSmartPtr<YMutableArray> none = YMutableArray::array();
    HVCommonModel::addVNCSettingsItems(rdp, none, str("settingsModelKind.Desktop"));
    EXPECT_EQ(none->count(), 0u);
}

// The match is on the whole text and is case sensitive: "settingsModelKind.live" is refused, and
// so is a kind that merely starts like an accepted one, such as AndroidKiosk.
TEST(HVCommonModel, LiveKinds)
{
    for (const char* kind :
         {"settingsModelKind.Live", "settingsModelKind.iOSLive", "settingsModelKind.AndroidLive"})
        EXPECT_TRUE(HVCommonModel::isLiveKind(str(kind))) << kind;
    for (const char* kind : {"settingsModelKind.Desktop", "settingsModelKind.iOS", "settingsModelKind.tvOS",
                             "settingsModelKind.live", "settingsModelKind.AndroidKiosk", ""})
        EXPECT_FALSE(HVCommonModel::isLiveKind(str(kind))) << kind;
    EXPECT_FALSE(HVCommonModel::isLiveKind(nullptr));
}

// A cast is resolved by walking up the class chain, so a class that forgets to pass unknown names
// to its base would fail for the names above it.
TEST(HVCommonModel, EveryModelCastsToItsBases)
{
    YSmartPtr<HVDesktopModel> model = YMake<HVDesktopModel>();
    for (YClassName name : {HVDesktopModel::kClassName, HVCommonModel::kClassName,
                            HVSettingsModelImpl::kClassName, HVSettingsModelBuilder::kClassName})
        EXPECT_TRUE(model->cast(name)) << name;
    // HVSettingsModel is what the entries derive from, not the form models, so despite the similar
    // name this cast must come back null.
    EXPECT_FALSE(model->cast(HVSettingsModel::kClassName));
}

} // namespace
