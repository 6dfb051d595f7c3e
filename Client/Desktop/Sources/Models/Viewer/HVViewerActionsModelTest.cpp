// The viewer's toolbar and menu models against tables: the items of VNC, Apple VNC, RDP and HVP
// entries, the quality sliders, the display and Other menus, a reconnecting session, sessions
// without recording, the player toolbar and state, and the small item operations.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/Viewer/ViewerTestSupport.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// An RDP entry whose scale profile has a form item of three choices.
class ScaledRDPSettings : public RDPSettings {
public:
    // Answers for the one key rdp.desktopScaleProfile itself and hands any other key, a null one
    // included, to the base class, so the rest of the form stays that of a normal RDP entry. The
    // null test stands first because the comparison is a call on the key.
    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override
    {
        if (!key || !key->isEqualToString(YStr("rdp.desktopScaleProfile").get())) return RDPSettings::formItemForKey(key);
        YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
        YSmartPtr<YMutableArray> values = YMutableArray::array();
        YSmartPtr<YMutableArray> titles = YMutableArray::array();
        // Values and titles are paired by index: "rdp.desktopScaleProfile200" at index 2 goes with
        // "200%" at index 2. The scale selector walks both lists together, so a change to one list
        // needs the same change in the other.
        for (const char* value : {"rdp.desktopScaleProfileAuto", "rdp.desktopScaleProfile100", "rdp.desktopScaleProfile200"})
            values->addObject(YStr(value).get());
        for (const char* title : {"Automatic", "100%", "200%"}) titles->addObject(YStr(title).get());
        item->setObjectForKey(values.get(), YStr("values").get());
        item->setObjectForKey(titles.get(), YStr("friendlyValues").get());
        return item;
    }
};

// A VNC entry that reports a colour depth the stored settings would not keep.
class DepthRFBSettings : public RFBSettings {
public:
    YSmartPtr<YObject> valueForKey(const YString* key) const override
    {
        // 24 equals none of the slider's depths of 8, 16 and 32, which gives the case where no
        // item is active.
        if (key && key->isEqualToString(YStr("generic.preferredBpp").get())) return YNumber::numberWithInt(24);
        // The connection type and the other values still come from the base class, so the entry
        // goes on behaving as the VNC entry the test makes of it.
        return RFBSettings::valueForKey(key);
    }
};

// Gives "" for null and for an object that is not a string, so a number stored under a key reads
// the same as a missing key here. Tests that need a number read it with longLongForKey or
// intForKey instead. The const_cast only lets YCastPtr take the pointer; nothing is written
// through it.
std::string modelText(const YObject* object)
{
    auto* text = YCastPtr<YString>(const_cast<YObject*>(object));
    return text && text->UTF8String() ? text->UTF8String() : "";
}

// A null entry reads as "" too, so a failed lookup shows up as a failed comparison and not as a
// crash.
std::string entryText(const YDictionary* entry, const char* key)
{
    return entry ? modelText(entry->objectForKey(YStr(key).get()).get()) : "";
}

// A menu entry as "title", "*" when active, " (off)" when disabled, "-" for a separator,
// "title >" for a submenu followed by its children indented by two spaces.
void describeMenu(const YArray* entries, std::vector<std::string>* lines, const std::string& indent = "")
{
    for (YSmartPtr<YDictionary> entry : YForEach<YDictionary>(entries)) {
        const std::string type = entryText(entry, "type");
        // A separator is reduced to its dash before title, state and children are looked at.
        if (type == "separator") {
            lines->push_back(indent + "-");
            continue;
        }
        std::string line = indent + entryText(entry, "title");
        // The marks are added in a fixed order, active before disabled, so an entry that is both
        // reads "Raw keys* (off)". The expected lists in the tests depend on this order.
        if (entry->boolForKey(YStr("isActive").get())) line += "*";
        if (entry->boolForKey(YStr("isDisabled").get())) line += " (off)";
        YSmartPtr<YArray> children = entry->arrayForKey(YStr("children").get());
        if (type == "submenu") line += " >";
        lines->push_back(line);
        // The parent's line is stored before the recursion, so children follow their parent. They
        // are listed for an entry of any type that has them, while the " >" mark is kept for the
        // type "submenu".
        if (children) describeMenu(children, lines, indent + "  ");
    }
}

std::vector<std::string> menuLines(const YArray* entries)
{
    std::vector<std::string> lines;
    describeMenu(entries, &lines);
    return lines;
}

// Each toolbar entry: its type, then for groups its buttons in brackets, for selectors and
// sliders their title (and the slider's selected value).
std::vector<std::string> toolbarLines(const YDictionary* model)
{
    std::vector<std::string> lines;
    for (YSmartPtr<YDictionary> entry : YForEach<YDictionary>(model->arrayForKey(YStr("items").get()))) {
        std::string line = entryText(entry, "type");
        // Groups keep their buttons under "items", the same key the toolbar uses for its own list.
        // Selectors keep theirs under "children", so they print no brackets and their contents are
        // checked through menuOf.
        if (YSmartPtr<YArray> buttons = entry->arrayForKey(YStr("items").get())) {
            std::vector<std::string> titles = menuLines(buttons);
            line += " [";
            for (size_t i = 0; i < titles.size(); ++i) line += (i ? ", " : "") + titles[i];
            line += "]";
        }
        if (entry->objectForKey(YStr("title").get())) line += " " + entryText(entry, "title");
        // The selected value is an index into the slider's items, not the setting itself: a depth
        // of 16 bits prints as "@1" because it is the second of 8, 16 and 32.
        if (entry->objectForKey(YStr("valueSelected").get()))
            line += " @" + std::to_string(entry->longLongForKey(YStr("valueSelected").get()));
        lines.push_back(line);
    }
    return lines;
}

// Returns the first entry of the type, or null when the toolbar has none. Tests use the null
// result to show that an item is absent.
YSmartPtr<YDictionary> itemOfType(const YDictionary* model, const char* type)
{
    for (YSmartPtr<YDictionary> entry : YForEach<YDictionary>(model->arrayForKey(YStr("items").get())))
        if (entryText(entry, "type") == type) return entry;
    return nullptr;
}

// Builds one display mode from its logical size. The physical size is the logical one times the
// scale, so mode(3, 1440, 900, 2, 60) is 1440x900 logical and 2880x1800 physical.
YSmartPtr<YMutableDictionary> mode(uint32_t id, int width, int height, double scale, int refresh)
{
    YSmartPtr<YMutableDictionary> value = YMutableDictionary::dictionary();
    value->setObjectForKey(YNumber::numberWithUnsignedInt(id).get(), YStr("modeId").get());
    // The first letter of the key picks the factor: "physicalWidth" is multiplied by the scale,
    // "logicalWidth" by 1. The heights below work the same way.
    for (const char* key : {"physicalWidth", "logicalWidth"})
        value->setObjectForKey(YNumber::numberWithInt(int(width * (key[0] == 'p' ? scale : 1))).get(), YStr(key).get());
    for (const char* key : {"physicalHeight", "logicalHeight"})
        value->setObjectForKey(YNumber::numberWithInt(int(height * (key[0] == 'p' ? scale : 1))).get(), YStr(key).get());
    value->setObjectForKey(YNumber::numberWithDouble(scale).get(), YStr("scale").get());
    value->setObjectForKey(YNumber::numberWithInt(refresh).get(), YStr("refreshRate").get());
    return value;
}

// Holds one viewer on one test delegate for each test. Tests change the delegate, its session's
// entry or the viewer and then build the model again, so each expectation reads the state as it is
// at that moment.
class ViewerActionsModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        // These models are read with the keyboard in mode 1.
        delegate->keyboard = 1;
        viewer = YMake<halvane::test::ViewerModelViewer>(delegate.get());
    }
    // The flag sits in the shared application settings, which outlive a single test. Without this
    // reset, tests run later in the same process would build toolbars without the screenshot
    // button.
    void TearDown() override { setAppFlag("adv.disableSessionRecording", false); }
    static void setAppFlag(const char* key, bool value)
    {
        YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), value, YStr(key).get());
    }
    // Makes an entry of the given type and installs it as the session's entry. The returned
    // pointer is that same object, so values set on it afterwards show in the next toolbar().
    YSmartPtr<RFBServerSettings> entry(const char* type)
    {
        YSmartPtr<RFBServerSettings> settings =
            RFBServerSettings::settingsWithType(YStr(type).get(), YStr("Desk").get(), YStr("127.0.0.1").get());
        delegate->session->entry = settings;
        return settings;
    }
    // Builds a new model on each call. A model fetched earlier does not follow later changes,
    // which is why the tests call this again after each change.
    YSmartPtr<YMutableDictionary> toolbar() { return HVViewerActionsModel().toolbarModel(viewer.get()); }
    // An item that is not in the toolbar gives an empty list, so comparing whole lists fails
    // cleanly when the item is missing.
    std::vector<std::string> menuOf(const char* type)
    {
        YSmartPtr<YDictionary> item = itemOfType(toolbar(), type);
        return item ? menuLines(item->arrayForKey(YStr("children").get())) : std::vector<std::string>{};
    }

    // Declared before the viewer, so it is constructed first and destroyed last; SetUp builds the
    // viewer on a plain pointer to it.
    YSmartPtr<halvane::test::ViewerModelDelegate> delegate = YMake<halvane::test::ViewerModelDelegate>();
    YSmartPtr<halvane::test::ViewerModelViewer> viewer;
};

} // namespace

TEST_F(ViewerActionsModelTest, AVNCEntryOnAnotherServerHasZoomModesScreenshotCtrlAltDelAndTheDepthSlider)
{
    YSmartPtr<RFBServerSettings> vnc = entry("connectionTypeVNC");
    // 16 is the second of the three depths, which gives "@1" on the slider and the star on "16
    // bits per pixel" in its menu form.
    vnc->setInt(16, YStr("generic.preferredBpp").get());
    vnc->setBool(true, YStr("clipboard.canUserSend").get());
    vnc->setBool(true, YStr("clipboard.canUserRequest").get());
    // The arguments are the states of Zoom Actual and Zoom Fit in that order, so the first button
    // reads "(off)" and the second is enabled.
    viewer->setZoomControlStates(false, true);
    EXPECT_EQ(toolbarLines(toolbar()), (std::vector<std::string>{
                                           "zoomButtons [Zoom Actual (off), Zoom Fit]", "space",
                                           "controlObserveButtons [Control*, Observe]", "space",
                                           "screenshotButton [Take Screenshot]", "cadButton [Send Ctrl+Alt+Del]", "flex",
                                           "bppSlider Quality @1", "otherSelector Other"}));
    YSmartPtr<YDictionary> slider = itemOfType(toolbar(), "bppSlider");
    EXPECT_EQ(menuLines(slider->dictionaryForKey(YStr("menuForm").get())->arrayForKey(YStr("children").get())),
              (std::vector<std::string>{"8 bits per pixel", "16 bits per pixel*", "32 bits per pixel"}));
    // The highest value is the last index, not the number of items: three depths give 2.
    EXPECT_EQ(slider->longLongForKey(YStr("valueMax").get()), 2);
    YSmartPtr<YDictionary> value = slider->arrayForKey(YStr("values").get())->objectAtIndexAs<YDictionary>(2);
    // Each slider value carries the action and parameter of its menu item, so moving the slider to
    // index 2 stands for bppSet with 32.
    EXPECT_EQ(entryText(value, "action"), "bppSet");
    EXPECT_EQ(value->intForKey(YStr("param").get()), 32);

    // "Raw keys" carries the star because SetUp put the keyboard in mode 1, counted from 0. "Local
    // Cursor" is active because its setting is the reverse one, hideLocalCursor, which is not set
    // here.
    EXPECT_EQ(menuOf("otherSelector"),
              (std::vector<std::string>{"Send Clipboard", "Get Clipboard", "-", "Smart keyboard", "Raw keys*",
                                        "Raw keys with all shortcuts", "-", "Keyboard focus on mouse hover", "-",
                                        "Show Connection Info", "Local Cursor*"}));

    // Forced observing disables both mode buttons and the sending of the clipboard.
    delegate->observing = delegate->forced = true;
    // Index 2 is the mode group: the zoom group and a space come before it. Observe keeps its star
    // while disabled, so the current mode can still be read.
    EXPECT_EQ(toolbarLines(toolbar())[2], "controlObserveButtons [Control (off), Observe* (off)]");
    EXPECT_EQ(menuOf("otherSelector")[0], "Send Clipboard (off)");

    // A depth no item has: none is active and the slider stands at its first value.
    YSmartPtr<DepthRFBSettings> deep = YMake<DepthRFBSettings>();
    // This entry is constructed directly and not through settingsWithType, so its connection type
    // has to be set by hand.
    deep->setValueForKey(YStr("connectionTypeVNC").get(), YStr("connectionType").get());
    delegate->session->entry = deep;
    slider = itemOfType(toolbar(), "bppSlider");
    // 0 stands both for the first item being active and for no item being active. The loop below
    // tells the two apart by checking that no line has a star.
    EXPECT_EQ(slider->longLongForKey(YStr("valueSelected").get()), 0);
    for (const std::string& line :
         menuLines(slider->dictionaryForKey(YStr("menuForm").get())->arrayForKey(YStr("children").get())))
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
}

TEST_F(ViewerActionsModelTest, AnAppleServerOnAMacHostHasItsQualityLevelsAndForceQuitInsteadOfCtrlAltDel)
{
    YSmartPtr<RFBServerSettings> apple = entry("connectionTypeVNC");
    apple->setValueForKey(YStr("apple").get(), YStr("serverType").get());
    apple->setValueForKey(YStr("macosx").get(), YStr("hostOS").get());
    // Medium is the fourth of the five Apple levels, from "Black & White" at 0 to "Full" at 4,
    // hence "@3" on the slider.
    apple->setValueForKey(YStr("apple.qualityLevelMedium").get(), YStr("apple.qualityLevel").get());
    // Offering locking adds the lock group. The screen is not locked, so the star is on "Unlock
    // Screen": the active button names the present state.
    delegate->session->offersLocking = true;
    std::vector<std::string> lines = toolbarLines(toolbar());
    EXPECT_EQ(lines, (std::vector<std::string>{"zoomButtons [Zoom Actual (off), Zoom Fit (off)]", "space",
                                               "controlObserveButtons [Control*, Observe]", "space",
                                               "lockButtons [Lock Screen, Unlock Screen*]", "space",
                                               "screenshotButton [Take Screenshot]", "flex", "ssQualitySlider Quality @3",
                                               "otherSelector Other"}));
    std::vector<std::string> other = menuOf("otherSelector");
    // The first three lines, the two clipboard items and a separator, are skipped. What follows
    // shows that an Apple server disables keyboard modes 0 and 1 but not 2, and that mode 1 keeps
    // its star although it is disabled.
    EXPECT_EQ(std::vector<std::string>(other.begin() + 3, other.end()),
              (std::vector<std::string>{"Smart keyboard (off)", "Raw keys* (off)", "Raw keys with all shortcuts", "-",
                                        "Keyboard focus on mouse hover", "-", "Send Force Quit", "-",
                                        "Show Connection Info", "Local Cursor*", "Server Scaling*"}));
}

TEST_F(ViewerActionsModelTest, RDPEntriesPutAutoSyncFirstAndAResizeableOneScalesInsteadOfZooming)
{
    // Built directly because only this subclass supplies the three scale choices; the base class
    // answers for the other form items.
    YSmartPtr<ScaledRDPSettings> rdp = YMake<ScaledRDPSettings>();
    rdp->setValueForKey(YStr("connectionTypeRDP").get(), YStr("connectionType").get());
    rdp->setBool(true, YStr("clipboard.isAutoSyncAvailable").get());
    rdp->setBool(true, YStr("clipboard.isAutoSyncEnabled").get());
    delegate->session->entry = rdp;
    // An RDP entry has neither the Control and Observe group nor a quality slider, so "flex" is
    // followed at once by the Other menu.
    EXPECT_EQ(toolbarLines(toolbar()), (std::vector<std::string>{
                                           "clipboardButton [Clipboard Auto Sync*]",
                                           "zoomButtons [Zoom Actual (off), Zoom Fit (off)]", "space",
                                           "screenshotButton [Take Screenshot]", "cadButton [Send Ctrl+Alt+Del]", "flex",
                                           "otherSelector Other"}));
    // Auto sync of an RDP session lives on its button, not in the Other menu.
    EXPECT_EQ(menuOf("otherSelector")[0], "Send Clipboard (off)");

    // A resizeable view loses the zoom group together with its space and gains the scale selector
    // before the Other menu.
    rdp->setBool(true, YStr("isViewResizeable").get());
    rdp->setValueForKey(YStr("rdp.desktopScaleProfile200").get(), YStr("rdp.desktopScaleProfile").get());
    EXPECT_EQ(toolbarLines(toolbar()), (std::vector<std::string>{
                                           "clipboardButton [Clipboard Auto Sync*]", "screenshotButton [Take Screenshot]",
                                           "cadButton [Send Ctrl+Alt+Del]", "flex", "scaleSelector Scale",
                                           "otherSelector Other"}));
    EXPECT_EQ(menuOf("scaleSelector"), (std::vector<std::string>{"Automatic", "100%", "200%*"}));
    YSmartPtr<YDictionary> scale = itemOfType(toolbar(), "scaleSelector");
    YSmartPtr<YDictionary> first = scale->arrayForKey(YStr("children").get())->objectAtIndexAs<YDictionary>(0);
    EXPECT_EQ(entryText(first, "action"), "scaleSet");
    // The title shown is the friendly "Automatic", while the parameter is the raw profile value
    // that the action has to store.
    EXPECT_EQ(entryText(first, "param"), "rdp.desktopScaleProfileAuto");
}

TEST_F(ViewerActionsModelTest, AnHVPEntryWithOneDisplayShowsItDisabledWithItsResolutionsSorted)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeHVP");
    auto* hvp = YCastPtr<HVPSettings>(settings.get());
    ASSERT_TRUE(hvp);
    // The first element of the display list gets no resolution submenu, because the mode menus
    // start at index 1. It has a size but no modes.
    YSmartPtr<YMutableDictionary> combined = YMutableDictionary::dictionary();
    combined->setObjectForKey(YNumber::numberWithUnsignedInt(0xFFFFFFFFu).get(), YStr("displayId").get());
    combined->setObjectForKey(YNumber::numberWithInt(1920).get(), YStr("width").get());
    combined->setObjectForKey(YNumber::numberWithInt(1080).get(), YStr("height").get());
    // Copies the size from the first element and then replaces the id, so the two differ in their
    // id and in the modes added below.
    YSmartPtr<YMutableDictionary> display = YMutableDictionary::dictionaryWithDictionary(combined);
    display->setObjectForKey(YNumber::numberWithUnsignedInt(7).get(), YStr("displayId").get());
    YSmartPtr<YMutableArray> modes = YMutableArray::array();
    // The modes go in unsorted. The menu puts mode 3 first for its scale of 2, then mode 2 and
    // mode 4, which have the same size but run at 60 and 30, and mode 1 last as the smallest.
    modes->addObject(mode(1, 1280, 720, 1, 60).get());
    modes->addObject(mode(2, 1920, 1080, 1, 60).get());
    modes->addObject(mode(3, 1440, 900, 2, 60).get());
    modes->addObject(mode(4, 1920, 1080, 1, 30).get());
    display->setObjectForKey(modes.get(), YStr("modes").get());
    YSmartPtr<YMutableArray> displays = YMutableArray::array();
    displays->addObject(combined.get());
    displays->addObject(display.get());
    hvp->setDisplayList(displays);
    // Chooses mode 2 for display number 0. Display numbers start at 0 and the menu titles at 1, so
    // this is the choice shown under "Display 1 Resolution".
    hvp->setDisplayModeID(0, 2);

    std::vector<std::string> items = menuOf("displaySelector");
    // Six lines: the display's own disabled title, the submenu and its four modes. Stopping here
    // on another size keeps the indexing below within the list.
    ASSERT_EQ(items.size(), 6u);
    // Compares just the last six characters, the length of " (off)", so the test does not depend
    // on how the display is titled.
    EXPECT_EQ(items[0].substr(items[0].size() - 6), " (off)");
    // Both 1920x1080 modes read "1080p" because the refresh rate is not part of the title; the
    // star follows the mode id and so marks only the 60 one.
    EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.end()),
              (std::vector<std::string>{"Display 1 Resolution >", "  1440x900", "  1080p*", "  1080p", "  720p"}));
    YSmartPtr<YDictionary> selector = itemOfType(toolbar(), "displaySelector");
    // Index 1 is the submenu, after the disabled display title; index 1 inside it is the second
    // mode after sorting, which is mode 2.
    YSmartPtr<YDictionary> submenu = selector->arrayForKey(YStr("children").get())->objectAtIndexAs<YDictionary>(1);
    YSmartPtr<YDictionary> chosen = submenu->arrayForKey(YStr("children").get())->objectAtIndexAs<YDictionary>(1);
    YSmartPtr<YDictionary> param = chosen->dictionaryForKey(YStr("param").get());
    EXPECT_EQ(entryText(chosen, "action"), "displayModeSelect");
    EXPECT_EQ(param->longLongForKey(YStr("displayNum").get()), 0);
    EXPECT_EQ(param->longLongForKey(YStr("modeID").get()), 2);

    // On a Mac host the double-density mode reads as such.
    settings->setValueForKey(YStr("macosx").get(), YStr("hostOS").get());
    EXPECT_EQ(menuOf("displaySelector")[2], "  1440x900 Retina (2880x1800)");

    std::vector<std::string> lines = toolbarLines(toolbar());
    // Skips the zoom and mode groups with their spaces. There is no Ctrl+Alt+Del button because
    // the host was set to macosx just above.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              (std::vector<std::string>{"displaySelector Displays", "space", "ftButton [File Transfer]", "space",
                                        "screenshotButton [Take Screenshot]", "flex", "qualitySlider Quality @1",
                                        "otherSelector Other"}));
    EXPECT_EQ(menuOf("otherSelector")[0], "Start Recording...");
}

TEST_F(ViewerActionsModelTest, WithoutSessionRecordingThereIsNoScreenshotAndOnlyARunningRecordingCanStop)
{
    entry("connectionTypeHVP");
    setAppFlag("adv.disableSessionRecording", true);
    YSmartPtr<YMutableDictionary> model = toolbar();
    EXPECT_FALSE(itemOfType(model, "screenshotButton"));
    // Neither Start nor Stop Recording is offered, but the separator that follows them is still
    // added, so it becomes the first line.
    EXPECT_EQ(menuOf("otherSelector")[0], "-");
    EXPECT_FALSE(itemOfType(model, "recLabel"));

    // A running recording keeps its Stop item and its indicator even while recording is disabled,
    // so it can still be ended.
    viewer->setRecordingActive(true);
    EXPECT_EQ(menuOf("otherSelector")[0], "Stop Recording");
    YSmartPtr<YDictionary> indicator = itemOfType(toolbar(), "recLabel");
    ASSERT_TRUE(indicator);
    // The indicator's menu form carries the same recordingStop action as the item in the Other
    // menu.
    EXPECT_EQ(entryText(indicator->dictionaryForKey(YStr("menuForm").get()), "action"), "recordingStop");
}

TEST_F(ViewerActionsModelTest, AReconnectingSessionDisablesTheWholeToolbar)
{
    entry("connectionTypeVNC");
    EXPECT_FALSE(toolbar()->boolForKey(YStr("isDisabled").get()));
    viewer->autoreconnectStarted(YStr("again").get());
    // Reconnecting is reported through one flag on the whole model; the single items keep their
    // own states.
    EXPECT_TRUE(toolbar()->boolForKey(YStr("isDisabled").get()));
    // Without an entry the toolbar still offers its Other menu.
    delegate->session->entry = nullptr;
    // With no entry the quality slider and the scale selector fall away, and the Other menu stays
    // as the last item.
    EXPECT_EQ(toolbarLines(toolbar()).back(), "otherSelector Other");
}

TEST_F(ViewerActionsModelTest, ThePlayerToolbarAndStateAndTheRecordingLabel)
{
    viewer->setConnectionInfoShown(true);
    YSmartPtr<YMutableDictionary> player = HVViewerActionsModel().playerToolbarModel(viewer.get());
    EXPECT_EQ(toolbarLines(player), (std::vector<std::string>{"zoomButtons [Zoom Actual (off), Zoom Fit (off)]", "flex",
                                                              "connectionInfoButton [Connection Info*]"}));
    YSmartPtr<YDictionary> info = itemOfType(player, "connectionInfoButton");
    // The button is active because the information is shown, so its action is the one that hides
    // it.
    EXPECT_EQ(entryText(info->dictionaryForKey(YStr("menuForm").get()), "action"), "connectionInfoHide");

    // A playback that always stands at 125 seconds and whose length the test changes through the
    // seconds field. The toolbar state is computed from these numbers alone, with no recording
    // behind them.
    struct Playback : MHVPlaybackControl {
        YObject* object() const override { return nullptr; }
        double position() const override { return 125; }
        double duration() const override { return seconds; }
        bool isPlaying() const override { return true; }
        void pause() override {}
        void play() override {}
        double volume() const override { return 0.25; }
        void setVolume(double) override {}
        double seconds = 500;
    } playback;
    YSmartPtr<YMutableDictionary> state = HVViewerActionsModel::playerState(&playback, false, YStr("2x").get());
    // 125 seconds are 2 minutes and 5 seconds, 500 are 8 minutes and 20 seconds. Below an hour
    // neither text shows hours.
    EXPECT_EQ(entryText(state, "positionString"), "02:05");
    EXPECT_EQ(entryText(state, "durationString"), "08:20");
    EXPECT_EQ(entryText(state, "speedString"), "2x");
    // The position is a share of the length: 125 / 500 = 0.25.
    EXPECT_FLOAT_EQ(state->numberForKey(YStr("position").get())->doubleValue(), 0.25);
    playback.seconds = 3725;
    state = HVViewerActionsModel::playerState(&playback, true, YStr("1x").get());
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Once the length reaches that far the
    // position shows hours too, even though it is still 0, so both texts have the same form.
    EXPECT_EQ(entryText(state, "positionString"), "0:02:05");
    EXPECT_EQ(entryText(state, "durationString"), "1:02:05");
    EXPECT_TRUE(state->boolForKey(YStr("isFinished").get()));
    // A recording of no length stands at its start.
    playback.seconds = 0;
    // With a length of 0 the share cannot be had by division, so the expected value is exactly 0.
    // The speed text is null here, which must be accepted as well.
    EXPECT_EQ(HVViewerActionsModel::playerState(&playback, false, nullptr)->numberForKey(YStr("position").get())->doubleValue(), 0);

    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The extra 0.4 seconds keep the start away from a whole second, so the moment that passes
    // before the label reads the clock does not turn 1:05 into 1:06.
    delegate->startTime = now - 65.4;
    EXPECT_EQ(modelText(HVViewerActionsModel::recordingLabel(viewer.get()).get()), "REC: 0:01:05");
}

TEST_F(ViewerActionsModelTest, DurationsSeparatorsAndSlidersWithoutItems)
{
    // Without hours the whole hours are dropped, not turned into minutes: 3725 seconds read
    // "02:05", not "62:05". A negative duration reads as zero.
    const struct {
        int32_t seconds;
        bool withHours;
        const char* text;
    } durations[] = {{3725, false, "02:05"}, {3725, true, "1:02:05"}, {59, false, "00:59"}, {0, true, "0:00:00"},
                     {-5, false, "00:00"}};
    for (const auto& row : durations)
        EXPECT_EQ(modelText(HVViewerActionsModel::formatDuration(row.seconds, row.withHours).get()), row.text) << row.seconds;

    YSmartPtr<YMutableArray> items = YMutableArray::array();
    HVViewerActionsModel::addSeparator(items);
    // A second separator right after the first is not added, but one at the very start of a list
    // is, as the count of 1 shows. Menu builders can therefore ask for a separator without looking
    // at the last item.
    HVViewerActionsModel::addSeparator(items);
    EXPECT_EQ(items->count(), 1u);
    HVViewerActionsModel::addMenuItem(items, YStr("One").get(), false, false, "one");
    HVViewerActionsModel::addSeparator(items);
    EXPECT_EQ(menuLines(items), (std::vector<std::string>{"-", "One", "-"}));
    // Optional keys are left out rather than stored empty.
    YSmartPtr<YDictionary> one = items->objectAtIndexAs<YDictionary>(1);
    EXPECT_FALSE(one->objectForKey(YStr("param").get()));
    EXPECT_FALSE(one->objectForKey(YStr("children").get()));

    YSmartPtr<YMutableArray> sliders = YMutableArray::array();
    HVViewerActionsModel::addSlider(sliders, "qualitySlider", YStr("Quality").get(), YMutableArray::array());
    YSmartPtr<YDictionary> empty = sliders->objectAtIndexAs<YDictionary>(0);
    EXPECT_EQ(empty->arrayForKey(YStr("values").get())->count(), 0u);
    // The highest index is the count less one, so a slider without items has -1 there while its
    // selected value stays at 0.
    EXPECT_EQ(empty->longLongForKey(YStr("valueMax").get()), -1);
    EXPECT_EQ(empty->longLongForKey(YStr("valueSelected").get()), 0);
}
