// The settings sheet's form on the recording toolkit: the expanded model and its sections from a
// real VNC entry and from scripted forms (submodels carried on, a level-2 section shown nowhere,
// unknown and malformed items), the first section and the focused name of a new entry, the
// outline's rows, the keyboard with and without validation errors, and the layout relations.

#include "Client/Desktop/Sources/Settings/ServerSettings/ServerSettingsTestSupport.h"

#include "Client/Desktop/Sources/Settings/ServerSettings/HVServerSettingsSectionItemView.h"
#include "Client/Desktop/Sources/Settings/ServerSettings/HVServerSettingsSectionsRowView.h"
#include "Client/Desktop/Sources/UI/HVEvent.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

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
    YMutableArray* model = shown->m_expandedModel.get();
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
    // A new entry opens on the first section with its name field focused.
    EXPECT_EQ(shown->m_leftView->selectedRow(), 0);
    ASSERT_TRUE(field("name"));
    EXPECT_EQ(shown->firstResponder(), static_cast<HVResponder*>(field("name")));
    // The plain key took its item from the model's formItemForKey.
    EXPECT_TRUE(item("securityType")->objectForKey(YStr("values").get()));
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
    EXPECT_EQ(shown->m_leftView->selectedRow(), 3);
    EXPECT_EQ(shown->firstResponder(), static_cast<HVResponder*>(field("port")));
    show("hidden.key");
    EXPECT_FALSE(control("hidden.key"));
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelInfo, "unknown model key: some.label, type label."));
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelInfo, "unknown model key: typeless, type NULL."));
    const int64_t selected = shown->m_leftView->selectedRow();
    shown->focusControlWithItemID(YStr("no.such.key").get());
    EXPECT_TRUE(log.contains("SrvSettingsSheet", kYLogLevelDebug, "no matched item!"));
    EXPECT_EQ(shown->m_leftView->selectedRow(), selected);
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
    HVServerSettingsSectionsView* outline = shown->m_leftView.get();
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
    EXPECT_FALSE(shown->m_isValid);
    EXPECT_FALSE(shown->m_saveButton->isEnabled());
    HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(control("name"));
    EXPECT_TRUE(sign->isErrorSignShown());
    for (int32_t code : {36, 76}) shown->contentView()->keyDown(key(code));
    EXPECT_FALSE(field("name")->doCommandBySelector("insertNewline:"));
    EXPECT_TRUE(parent->attachedSheet());
    type(field("name"), "Desk");
    EXPECT_TRUE(shown->m_saveButton->isEnabled());
    EXPECT_FALSE(sign->isErrorSignShown());
    // Return in the groups field never saves; Escape there cancels.
    ASSERT_TRUE(shown->m_tokenField);
    EXPECT_FALSE(shown->m_tokenField->doCommandBySelector("insertNewline:"));
    EXPECT_TRUE(parent->attachedSheet());
    EXPECT_TRUE(shown->m_tokenField->doCommandBySelector("cancelOperation:"));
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
    EXPECT_FALSE(shown->m_saveButton->isEnabled());
    EXPECT_FALSE(control("other.key"));
    shown->m_leftView->selectRowIndexes({1}, false);
    ASSERT_TRUE(control("other.key"));
    EXPECT_TRUE(YCastPtr<HVTextFieldWithErrorSign>(control("other.key"))->isErrorSignShown());
    settings->errors.clear();
    type(field("other.key"), "fixed");
    EXPECT_TRUE(shown->m_saveButton->isEnabled());
    EXPECT_EQ(utf8(settings->stringForKey(YStr("other.key").get()).get()), "fixed");
}

} // namespace
