// The settings sheet's form on the recording toolkit: the expanded model and its sections from a
// real VNC entry and from scripted forms (submodels carried on, a level-2 section shown nowhere,
// unknown and malformed items), the first section and the focused name of a new entry, the
// outline's rows, the keyboard with and without validation errors, and the layout relations.

#include "Client/Desktop/Sources/Windows/ServerSettings/ServerSettingsTestSupport.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionItemView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionsRowView.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cmath>

using namespace halvane::test::serversettings;

namespace {

class SheetFormTest : public ServerSettingsTest {
protected:
    YSmartPtr<ScriptedSettings> scripted()
    {
        YSmartPtr<ScriptedSettings> made = YMake<ScriptedSettings>();
        made->setName(YStr("Scripted").get());
        return made;
    }
    static HVEvent key(int32_t code)
    {
        HVEvent event;
        event.type = kHVEventKeyDown;
        event.keyCode = code;
        return event;
    }
    int64_t number(YDictionary* found, const char* key) const
    {
        YSmartPtr<YNumber> value = found ? found->numberForKey(YStr(key).get()) : nullptr;
        return value ? value->longValue() : -99;
    }
};

TEST_F(SheetFormTest, TheExpandedModelOfAVNCEntryCarriesIndexesSubmodelsRowsAndSectionItems)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC");
    HVServerSettingsSheet* shown = open(settings, true);
    ASSERT_TRUE(shown);
    YMutableArray* model = shown->form().items();
    for (uint64_t i = 0; i < model->count(); ++i) {
        YMutableDictionary* each = YCastPtr<YMutableDictionary>(model->objectAtIndex(i));
        EXPECT_EQ(number(each, "__itemIndex__"), int64_t(i));
        EXPECT_EQ(each->objectForKey(YStr("__submodel__").get()).get(), static_cast<YObject*>(controller->settings()));
        const bool isHeader = utf8(each->objectForKeyAs<YString>(YStr("type").get()).get()) == "sectionHeader";
        EXPECT_EQ(bool(each->objectForKey(YStr("__items__").get())), isHeader) << i;
        EXPECT_EQ(bool(each->objectForKey(YStr("__sectionRow__").get())), !isHeader) << i;
    }
    // Connection (0), VNC (1, a heading), Authentication (2), SSH Tunnel (3), Settings (4).
    EXPECT_EQ(number(item("name"), "__sectionRow__"), 0);
    EXPECT_EQ(number(item("securityType"), "__sectionRow__"), 2);
    EXPECT_EQ(number(item("ssh.tunnelUID"), "__sectionRow__"), 3);
    EXPECT_EQ(number(item("generic.preferredEncodings"), "__sectionRow__"), 4);
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"Connection", "VNC", "Authentication", "SSH Tunnel", "Settings"}));
    // A new entry opens on the first section with its name field focused, under its title.
    EXPECT_EQ(utf8(shown->title()), "New Computer");
    EXPECT_EQ(shown->views().sectionsView()->selectedRow(), 0);
    ASSERT_TRUE(field("name"));
    EXPECT_EQ(shown->firstResponder(), static_cast<HVResponder*>(field("name")));
    // The plain key took its item from the model's formItemForKey.
    EXPECT_TRUE(item("securityType")->objectForKey(YStr("values").get()));
}

TEST_F(SheetFormTest, TheSheetsTitleNamesTheComputerItEdits)
{
    HVServerSettingsSheet* shown = open(entry("connectionTypeVNC", "Office Mac"), false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(utf8(shown->title()), "Settings of Office Mac");
}

TEST_F(SheetFormTest, SubmodelsCarryOnDeeperSectionsShowNowhereAndOddItemsAreLoggedAndSkipped)
{
    YSmartPtr<ScriptedSettings> settings = scripted();
    YSmartPtr<ScriptedSettings> tunnel = scripted();
    settings->form->addObject(header("Main", 0).get());
    settings->form->addObject(itemOf("string", "name").get());
    settings->form->addObject(header("Tunnel", 0, tunnel.get()).get());
    settings->form->addObject(itemOf("string", "ssh.tunnelHost").get());
    settings->form->addObject(header("Tunnel More", 1).get());
    settings->form->addObject(itemOf("bool", "ssh.compression").get());
    settings->form->addObject(header("Hidden", 2).get());
    settings->form->addObject(itemOf("string", "hidden.key").get());
    YSmartPtr<YMutableDictionary> oddLevel = header("Odd", 0);
    oddLevel->setObjectForKey(YStr("one").get(), YStr("sectionLevel").get());
    settings->form->addObject(oddLevel.get());
    settings->form->addObject(header("Last", 1).get());
    settings->form->addObject(itemOf("label", "some.label").get());
    settings->form->addObject(formItem({{"id", s("typeless")}}).get());
    settings->form->addObject(itemOf("int", "port").get());
    settings->form->addObject(n(7).get());
    halvane::test::LogCapture log;
    HVServerSettingsSheet* shown = open(settings, false);
    ASSERT_TRUE(shown);
    EXPECT_EQ(sectionTitles(), (std::vector<std::string>{"Main", "Tunnel", "Tunnel More", "Last"}));
    // A header without a submodel edits the one before it.
    EXPECT_EQ(item("ssh.compression")->objectForKey(YStr("__submodel__").get()).get(), static_cast<YObject*>(tunnel.get()));
    EXPECT_EQ(item("name")->objectForKey(YStr("__submodel__").get()).get(), static_cast<YObject*>(settings.get()));
    // The items of the sections after the hidden one still focus into their own sections.
    EXPECT_EQ(number(item("port"), "__sectionRow__"), 3);
    ASSERT_TRUE(show("port"));
    EXPECT_EQ(shown->views().sectionsView()->selectedRow(), 3);
    EXPECT_EQ(shown->firstResponder(), static_cast<HVResponder*>(field("port")));
    show("hidden.key");
    EXPECT_FALSE(control("hidden.key"));
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelInfo, "unknown model key: some.label, type label."));
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelInfo, "unknown model key: typeless, type NULL."));
    const int64_t selected = shown->views().sectionsView()->selectedRow();
    shown->focusControlWithItemID(YStr("no.such.key").get());
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelDebug, "no matched item!"));
    EXPECT_EQ(shown->views().sectionsView()->selectedRow(), selected);
}

TEST_F(SheetFormTest, TheOutlineShowsHeadingsAndRowsAlwaysExpandedAndReusesItsViews)
{
    YSmartPtr<ScriptedSettings> settings = scripted();
    settings->form->addObject(header("Top", 0).get());
    settings->form->addObject(itemOf("string", "name").get());
    settings->form->addObject(header("Nested", 1).get());
    settings->form->addObject(itemOf("bool", "flag").get());
    settings->form->addObject(header("Heading", 0).get());
    YSmartPtr<YMutableDictionary> iconed = header("Below", 1);
    iconed->setObjectForKey(YStr("no-such-icon").get(), YStr("sectionIconID").get());
    settings->form->addObject(iconed.get());
    settings->form->addObject(itemOf("string", "address").get());
    HVServerSettingsSheet* shown = open(settings, false);
    HVServerSettingsSectionsView* outline = shown->views().sectionsView();
    ASSERT_EQ(outline->numberOfRows(), 4);
    const bool groups[] = {false, false, true, false};
    for (int64_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        YObject* node = outline->itemAtRow(row);
        EXPECT_EQ(shown->outlineViewIsGroupItem(outline, node), groups[row]);
        EXPECT_EQ(shown->outlineViewShouldSelectItem(outline, node), !groups[row]);
        EXPECT_EQ(shown->outlineViewHeightOfRowByItem(outline, node), groups[row] ? 18 : 22);
        EXPECT_EQ(outline->levelForRow(row), row == 0 || row == 2 ? 0 : 1);
        YSmartPtr<HVTableRowView> rowView = shown->outlineViewRowViewForItem(outline, node);
        EXPECT_EQ(YCastPtr<HVServerSettingsSectionsRowView>(rowView.get())->isSection(), groups[row]);
        EXPECT_EQ(utf8(rowView->identifier()), "rowView");
        YSmartPtr<HVView> cell = shown->outlineViewViewForTableColumnItem(outline, nullptr, node);
        EXPECT_EQ(utf8(cell->identifier()), groups[row] ? "group_cell" : "scanner_cell");
    }
    // The icon of an unknown id is the application icon.
    YSmartPtr<HVView> cell = outline->viewAtColumnRow(0, 3, true);
    ASSERT_TRUE(YCastPtr<HVServerSettingsSectionItemView>(cell.get()));
    EXPECT_EQ(utf8(YCastPtr<HVServerSettingsSectionItemView>(cell.get())->iconView()->image()->name()), "NSApplicationIcon");
    // Collapse is refused, and the rows stay.
    EXPECT_FALSE(shown->outlineViewShouldCollapseItem(outline, outline->itemAtRow(0)));
    // Selecting a top section shows its own items only.
    outline->selectRowIndexes({0}, false);
    EXPECT_TRUE(control("name"));
    EXPECT_FALSE(control("flag"));
    // Clearing the selection keeps the controls.
    outline->deselectAll();
    EXPECT_TRUE(control("name"));
    // Reloading reuses the views given back.
    const size_t live = outline->liveViewCount();
    shown->reloadModel();
    EXPECT_EQ(outline->liveViewCount(), live);
    EXPECT_EQ(outline->numberOfRows(), 4);
}

TEST_F(SheetFormTest, WithAnyValidationErrorSaveIsDisabledAndOnlyEscapeEndsTheSheet)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC");
    YSmartPtr<HVServerSettingsSheet> shown(open(settings, true));
    type(field("name"), "");
    EXPECT_FALSE(shown->isValid());
    EXPECT_FALSE(shown->views().saveButton()->isEnabled());
    HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(control("name"));
    EXPECT_TRUE(sign->isErrorSignShown());
    for (int32_t code : {36, 76}) shown->contentView()->keyDown(key(code));
    EXPECT_FALSE(field("name")->doCommandBySelector("insertNewline:"));
    EXPECT_TRUE(parent->attachedSheet());
    type(field("name"), "Desk");
    EXPECT_TRUE(shown->views().saveButton()->isEnabled());
    EXPECT_FALSE(sign->isErrorSignShown());
    // Return in the groups field never saves; Escape there cancels.
    ASSERT_TRUE(shown->controls().groupsField());
    EXPECT_FALSE(shown->controls().groupsField()->doCommandBySelector("insertNewline:"));
    EXPECT_TRUE(parent->attachedSheet());
    EXPECT_TRUE(shown->controls().groupsField()->doCommandBySelector("cancelOperation:"));
    EXPECT_FALSE(parent->attachedSheet());
    ASSERT_TRUE(waitForResult());
    EXPECT_FALSE(delegate->results.back());
}

TEST_F(SheetFormTest, AnErrorInAnotherSectionKeepsSaveDisabledAndShowsItsSignThere)
{
    YSmartPtr<ScriptedSettings> settings = scripted();
    settings->form->addObject(header("Main", 0).get());
    settings->form->addObject(itemOf("string", "name").get());
    settings->form->addObject(header("Other", 0).get());
    settings->form->addObject(itemOf("string", "other.key").get());
    settings->errors = {"other.key"};
    HVServerSettingsSheet* shown = open(settings, false);
    EXPECT_FALSE(shown->views().saveButton()->isEnabled());
    EXPECT_FALSE(control("other.key"));
    shown->views().sectionsView()->selectRowIndexes({1}, false);
    ASSERT_TRUE(control("other.key"));
    EXPECT_TRUE(YCastPtr<HVTextFieldWithErrorSign>(control("other.key"))->isErrorSignShown());
    settings->errors.clear();
    type(field("other.key"), "fixed");
    EXPECT_TRUE(shown->views().saveButton()->isEnabled());
    EXPECT_EQ(utf8(settings->stringForKey(YStr("other.key").get()).get()), "fixed");
}

// The relations of the layout, in points, over the sections of a real RDP entry.
TEST_F(SheetFormTest, TheLayoutKeepsItsColumnsMarginsAndGaps)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeRDP");
    HVServerSettingsSheet* shown = open(settings, true);
    auto check = [&](const char* section) {
        SCOPED_TRACE(section);
        const YRect sheetFrame = shown->frame();
        const YRect controls = shown->views().controlsView()->frame();
        EXPECT_EQ(shown->views().sectionsView()->frame().width, 171);
        EXPECT_EQ(shown->views().sectionsView()->frame().height, sheetFrame.height);
        EXPECT_EQ(shown->views().sectionsView()->tableColumns().front()->width(), 169);
        EXPECT_EQ(shown->views().verticalSeparator()->frame().width, 0.5);
        EXPECT_EQ(shown->views().horizontalSeparator()->frame().height, 0.5);
        EXPECT_EQ(shown->views().horizontalSeparator()->frame().y, 44);
        EXPECT_EQ(controls.x, 171.5);
        EXPECT_EQ(controls.y, 44.5);
        EXPECT_EQ(sheetFrame.width - (controls.x + controls.width), 12);
        EXPECT_GE(sheetFrame.height, 360);
        const YRect save = shown->views().saveButton()->frame(),
                    cancel = shown->views().cancelButton()->frame();
        EXPECT_EQ(save.width, cancel.width);
        EXPECT_EQ(cancel.x + cancel.width, sheetFrame.width - 12);
        EXPECT_EQ(save.x + save.width, cancel.x - 8);
        EXPECT_EQ(save.y, 12);
        double column = -1, previousBottom = controls.height, widest = 0;
        bool hintBlock = false;
        for (const HVServerSettingsSheet::Placement& placement : shown->controls().placements()) {
            hintBlock = hintBlock || placement.isHintBlock;
            if (placement.isHintBlock) continue;
            widest = std::max(widest, placement.control->frame().width);
            if (column < 0) column = placement.control->frame().x;
        }
        const HVView* previous = nullptr;
        for (const HVServerSettingsSheet::Placement& placement : shown->controls().placements()) {
            const YRect frame = placement.control->frame();
            const double gap = previousBottom - (frame.y + frame.height);
            if (!previous) EXPECT_EQ(gap, 12);
            else if (placement.control->className() == HVButton::kClassName && previous->className() == HVButton::kClassName)
                EXPECT_EQ(gap, 8);
            else EXPECT_EQ(gap, 12);
            previousBottom = frame.y;
            previous = placement.control.get();
            if (placement.isHintBlock) {
                EXPECT_EQ(frame.width, 400);
                EXPECT_EQ(frame.x, 12);
                // 424 wide unless the labels and controls need more (here or in a wider section).
                EXPECT_GE(controls.width, std::max(424.0, column + widest + 12));
                EXPECT_EQ(frame.y + frame.height, controls.height - 12);
                continue;
            }
            EXPECT_GE(frame.width, 200);
            EXPECT_LE(frame.x + frame.width, controls.width - 12);
            EXPECT_EQ(frame.x, column);
            if (!hintBlock) EXPECT_GE(frame.x, 0.35 * controls.width - 0.01);
            // At 35 percent of the width unless the controls' right margin takes that room.
            if (frame.x < 0.35 * controls.width) EXPECT_EQ(frame.x + widest + 12, controls.width);
            if (!placement.label) continue;
            const YRect label = placement.label->frame();
            EXPECT_EQ(label.x + label.width, frame.x - 8);
            EXPECT_GE(label.x, 12);
            EXPECT_EQ(placement.label->textStyle().fontSize, 11);
            const std::string text = utf8(placement.label->stringValue());
            EXPECT_EQ(text.back(), ':');
        }
    };
    check("Connection");
    // One size and place for every section, the largest one's: going from section to section
    // neither resizes nor moves the sheet.
    const YRect first = shown->frame();
    auto unmoved = [&] {
        const YRect now = shown->frame();
        return now.x == first.x && now.y == first.y && now.width == first.width && now.height == first.height;
    };
    EXPECT_EQ(field("name")->frame().width, 250);
    EXPECT_EQ(YCastPtr<HVTokenField>(control("categories"))->frame().size().height, 25);
    EXPECT_EQ(control("categories")->frame().width, 250);
    show("rdp.enableNSCodec");
    check("Performance");
    EXPECT_TRUE(unmoved());
    show("rdp.desktopSizeProfile");
    check("Settings");
    EXPECT_TRUE(unmoved());
    HVView* hint = nullptr;
    for (const HVServerSettingsSheet::Placement& placement : shown->controls().placements())
        if (YCastPtr<HVTextField>(placement.control.get()) && !placement.label) hint = placement.control.get();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->frame().width, 276);
    EXPECT_EQ(YCastPtr<HVTextField>(hint)->textStyle().fontSize, 11);
    sheet()->cancel();

    // The check list of a VNC entry: 96 points of rows, the up/down control 24 high 8 below.
    open(entry("connectionTypeVNC"), false);
    HVView* list = show("generic.preferredEncodings");
    ASSERT_TRUE(list);
    const YRect rows = list->subviews()[0]->frame(), upDown = list->subviews()[1]->frame();
    EXPECT_EQ(rows.height, 96);
    EXPECT_EQ(upDown.height, 24);
    EXPECT_EQ(upDown.y, 0);
    EXPECT_EQ(rows.y, upDown.height + 8);
    EXPECT_EQ(upDown.x + upDown.width, list->frame().width);
    EXPECT_GT(YCastPtr<HVTableView>(list->subviews()[0].get())->numberOfRows(), 0);
}

TEST_F(SheetFormTest, AnEmptyFormShowsNoSectionsAndNoControls)
{
    YSmartPtr<ScriptedSettings> settings = scripted();
    settings->form->addObject(itemOf("string", "before.any.header").get());
    HVServerSettingsSheet* shown = open(settings, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->views().sectionsView()->numberOfRows(), 0);
    EXPECT_TRUE(shown->views().controlsView()->subviews().empty());
    EXPECT_EQ(shown->form().items()->count(), 1u);
    shown->focusControlWithItemID(YStr("before.any.header").get());
    EXPECT_TRUE(shown->views().controlsView()->subviews().empty());
    EXPECT_TRUE(shown->views().saveButton()->isEnabled());
}

} // namespace
