// The settings sheet made of its parts: the window with its frame, the form reloaded from the
// entry into the sections column, the controls of one section, focusing an item's control,
// validation, labels and icons, the keyboard, and how the sheet ends (saved, cancelled, or
// cancelled by a change of the desktop's scheme).

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsBridge.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsImages.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName HVServerSettingsSheet::kClassName = "HVServerSettingsSheet";

namespace {

// The content view: it hands the keys that no control took to the sheet.
class HVServerSettingsContentView : public HVView {
public:
    // The sheet creates this view in buildWindow and passes itself in; the pointer is borrowed,
    // not retained.
    HVServerSettingsContentView(HVServerSettingsSheet* sheet) : HVView(YRect{}), sheet_(sheet) {}
    void keyDown(const HVEvent& event) override
    {
        // The sheet answers false for keys it does not handle, and those continue along the normal
        // view path.
        if (!sheet_->keyDown(event)) HVView::keyDown(event);
    }

private:
    HVServerSettingsSheet* sheet_;
};

// Keeps a null string out of the %s arguments of the log calls.
const char* HVSheetText(const YString* text) { return text ? text->UTF8String() : "NULL"; }

YSmartPtr<YString> HVItemString(const YDictionary* item, const char* key)
{
    return item ? item->objectForKeyAs<YString>(YStr(key).get()) : nullptr;
}

// The shared dispatcher's list, for a sheet given none.
HVServerList* HVSharedServerList()
{
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    return dispatcher ? dispatcher->serverList() : nullptr;
}

} // namespace

// The order matters: buildWindow creates the views that reloadModel fills, and a row can be
// selected only once the sections are loaded. The observer and the appearance callback both refer
// to this object, so the destructor has to undo both.
HVServerSettingsSheet::HVServerSettingsSheet(HVCommonSettings* settings, bool isNew, bool,
                                             HVConnection* activeConnection, HVServerList* serverList)
    : HVUIWindow(YRect{0, 0, 600, 404}), m_settings(settings), m_activeConnection(activeConnection),
      m_form(this), m_controls(this, serverList ? serverList : HVSharedServerList())
{
    YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &HVServerSettingsSheet::tunnelListChanged),
                                                      HVTunnelListChangedName().get(), nullptr);
    buildWindow();
    // The title bar (the window manager shows a sheet as a dialog) names what the sheet edits.
    YSmartPtr<YString> name = settings ? settings->name() : nullptr;
    // A new entry gets the "New Computer" title even if it already has a name. An existing one
    // named Office gets "Settings of Office", and one with no name or an empty name gets the
    // general title.
    if (isNew || !name || name->length() == 0)
        setTitle(YLocalizedString(isNew ? "New Computer" : "Computer Settings", "[Mac] Server Settings - title").get());
    else
        setTitle(YLocalizedString("Settings of %@", "[Mac] Server Settings - title")->stringByReplacingOccurrencesOfString(
                     YStr("%@").get(), name.get()).get());
    reloadModel();
    m_frame.sectionsView()->selectRowIndexes({0}, false);
    // Comes after the first row is selected, because focusing may move the selection to the
    // section that holds the name item.
    if (isNew) focusControlWithItemID(YStr("name").get());
    setAutorecalculatesKeyViewLoop(true);
    m_ending.watchAppearance([this](bool dark) { appearanceChanged(dark); });
}

// Outside callbacks are cut off first, so that neither a tunnel list notification nor an
// appearance change can reach a sheet whose parts are being taken down.
HVServerSettingsSheet::~HVServerSettingsSheet()
{
    YLog(kLogTag, this, kYLogLevelDebug, "destructor {%p}.", static_cast<void*>(this));
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    m_ending.stopWatching();
    m_controls.forgetSignsAndLists();
    m_frame.detach();
}

void* HVServerSettingsSheet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}

void HVServerSettingsSheet::buildWindow()
{
    YSmartPtr<HVView> content = YMake<HVServerSettingsContentView>(this);
    setContentView(content.get());
    // The buttons go through saveAction and cancelAction, which log the click; the keyboard calls
    // save and cancel directly.
    m_frame.build(
        content.get(), this, this, [this] { saveAction(); }, [this] { cancelAction(); });
    // Has to happen before the first reloadModel, since m_controls puts the controls it makes into
    // this view.
    m_controls.setView(m_frame.controlsView());
}

// Rebuilds the form and the sections column from the settings as they are now. It restores neither
// selection nor focus; the edit actions call focusControlWithItemID afterwards for that. With null
// settings the form is reloaded from null items.
void HVServerSettingsSheet::reloadModel()
{
    YLog(kLogTag, this, kYLogLevelDebug, "reloading model.");
    m_controls.forgetSignsAndLists();
    YSmartPtr<YMutableArray> formItems =
        m_settings ? m_settings->formItems(YStr("settingsModelKind.Desktop").get(), nullptr) : nullptr;
    m_form.reload(formItems.get(), m_settings.get());
    HVServerSettingsSectionsView* sections = m_frame.sectionsView();
    sections->reloadData();
    const YArray* nodes = m_form.topNodes();
    // Top nodes are opened here because focusControlWithItemID later selects sections by row
    // number, and a row inside a closed node could not be selected.
    for (uint64_t i = 0; i < nodes->count(); ++i)
        sections->expandItem(nodes->objectAtIndex(i), true);
    // Refreshes the size that layoutControls passes as m_sectionsSize, as the rebuilt form may
    // have other sections or items.
    measureSections();
    contentView()->setNeedsLayout();
}

// Replaces the shown controls with those of one section. Null items leave the section empty, and
// entries that are not mutable dictionaries are skipped. Layout, validation and the key loop
// follow in that order because all three work on the controls just added.
void HVServerSettingsSheet::updateControlsWithModel(YArray* items, HVSettingsModel* submodel)
{
    m_controls.clear();
    for (uint64_t i = 0; items && i < items->count(); ++i)
        if (YMutableDictionary* item = YCastPtr<YMutableDictionary>(items->objectAtIndex(i)))
            m_controls.addControlForItem(item, submodel);
    layoutControls();
    // Run again for each section shown, since the error signs belong to controls that have only
    // just been created.
    validateSettings();
    // Tab walks the fields of this section as they stand now, in reading order.
    recalculateKeyViewLoop();
}

// This method and the add methods after it pass straight to m_controls, which keeps the state of
// the shown section. updateControlsWithModel does not come through here but calls
// addControlForItem on m_controls.
void HVServerSettingsSheet::addSectionHintBlock(YMutableDictionary* item)
{
    m_controls.addSectionHintBlock(item);
}

void HVServerSettingsSheet::addHintControl(YMutableDictionary* item)
{
    m_controls.addHintControl(item);
}

void HVServerSettingsSheet::addBoolControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    m_controls.addBoolControl(item, submodel);
}

void HVServerSettingsSheet::addTextFieldControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    m_controls.addTextFieldControl(item, submodel);
}

void HVServerSettingsSheet::addPopUpControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    m_controls.addPopUpControl(item, submodel);
}

void HVServerSettingsSheet::addMultiselectControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    m_controls.addMultiselectControl(item, submodel);
}

void HVServerSettingsSheet::addPathControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    m_controls.addPathControl(item, submodel);
}

void HVServerSettingsSheet::addCategoriesControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    m_controls.addCategoriesControl(item, submodel);
}

int32_t HVServerSettingsSheet::populateSSHTunnelsSelector(HVPopUpButton* popUp, const YString* uid)
{
    return m_controls.populateSSHTunnelsSelector(popUp, uid);
}

int32_t HVServerSettingsSheet::populateRDGatewaysSelector(HVPopUpButton* popUp, const YString* uid)
{
    return m_controls.populateRDGatewaysSelector(popUp, uid);
}

void HVServerSettingsSheet::putLabelWithText(const YString* text, HVView* control)
{
    m_controls.putLabelWithText(text, control);
}

void HVServerSettingsSheet::layoutControls()
{
    // m_sectionsSize is the measured size of the largest section, so switching to a smaller
    // section does not shrink the sheet.
    const YSize size = m_frame.layout(m_controls.placements(), m_sectionsSize);
    const YRect current = frame();
    // Window y grows upwards, so y is moved to keep the top edge in place. With y 300 and height
    // 404 the top is at 704; a new height of 500 gives y 204, and the top is still 704.
    if (current.width != size.width || current.height != size.height)
        setFrame(YRect{current.x, current.y + current.height - size.height, size.width, size.height});
}

// Shows the section that holds the item, then gives the keyboard focus to the item's control. An
// unknown ID changes nothing, and an item without a focusable match still has its section shown.
void HVServerSettingsSheet::focusControlWithItemID(const YString* itemID)
{
    YLog(kLogTag, this, kYLogLevelDebug, "focusing control: [%s].", HVSheetText(itemID));
    YMutableDictionary* found = m_form.itemWithID(itemID);
    if (!found) {
        YLog(kLogTag, this, kYLogLevelDebug, "no matched item!");
        return;
    }
    YSmartPtr<YNumber> rowNumber = found->numberForKey(YStr("__sectionRow__").get());
    const int64_t row = rowNumber ? rowNumber->longValue() : -1;
    YLog(kLogTag, this, kYLogLevelDebug, "row to select: %d.", int(row));
    // The section is shown anew even when its row is selected already: the form was rebuilt.
    HVServerSettingsSectionsView* sections = m_frame.sectionsView();
    // Selecting a row that is already selected need not report a change, so the handler is called
    // directly to rebuild the controls.
    if (sections->selectedRow() == row)
        outlineViewSelectionDidChange(sections);
    else
        sections->selectRowIndexes({row}, false);
    // Searched after the selection step because the view holds the controls of the shown section
    // alone. The tag leads to the item, and the item's ID is compared with the one wanted.
    for (const YSmartPtr<HVView>& view : m_frame.controlsView()->subviews()) {
        // Views without a positive tag are passed over before any item lookup.
        if (view->tag() <= 0) continue;
        YSmartPtr<YString> identifier = HVItemString(m_form.itemAtTag(view->tag()), "id");
        if (!identifier || !identifier->isEqualToString(itemID)) continue;
        // The tagged view here is a container around the text field and its error sign; typing
        // needs the inner field as first responder.
        if (HVTextFieldWithErrorSign* container = YCastPtr<HVTextFieldWithErrorSign>(view.get()))
            makeFirstResponder(container->textField());
        else
            makeFirstResponder(view.get());
        return;
    }
}

void HVServerSettingsSheet::validateSettings()
{
    // Old signs go first, so a field corrected since the last check loses its sign.
    m_controls.hideErrorSigns();
    // With no settings there is an empty error list, which counts as valid; a null list from
    // validate does too.
    YSmartPtr<YMutableArray> errors = m_settings ? m_settings->validate() : YMutableArray::array();
    for (uint64_t i = 0; errors && i < errors->count(); ++i) {
        const HVSettingsModelValidateError* error = YCastPtr<HVSettingsModelValidateError>(errors->objectAtIndex(i));
        if (!error) continue;
        YLog(kLogTag, this, kYLogLevelDebug, "validation error: %s (%s).", HVSheetText(error->key.get()),
             error->errorKey ? error->errorKey->UTF8String() : "(null)");
        m_controls.showErrorSign(error->key.get(), m_form);
    }
    // Uses the count of the list, not the signs shown, so an error of another type or one without
    // a visible control still disables Save.
    m_isValid = !errors || errors->count() == 0;
    m_frame.saveButton()->setEnabled(m_isValid);
}

// Takes the item's own localized title first, then the text registered for its ID, then the bare
// ID. An item with neither title nor ID gives an empty string, so callers always receive a string.
YSmartPtr<YString> HVServerSettingsSheet::translationForItem(const YDictionary* item) const
{
    if (YSmartPtr<YString> title = HVItemString(item, "localizedTitle")) return title;
    YSmartPtr<YString> identifier = HVItemString(item, "id");
    if (!identifier) return YString::string();
    YSmartPtr<YString> text = HVKeyStrings::localizedStringForKey(identifier.get());
    return text ? text : identifier;
}

YSmartPtr<HVImage> HVServerSettingsSheet::imageForIconID(const YString* iconID)
{
    static const struct {
        const char* iconID;
        const char* image;
    } kIcons[] = {{"computer", "SSComputerTemplate"},       {"authentication", "SSAuthTemplate"},
                  {"settings", "SSSettingsTemplate"},       {"performance", "SSPerformanceTemplate"},
                  {"startup", "SSStartupTemplate"},         {"ssh", "SSGatewayTemplate"},
                  {"rdg", "SSGatewayTemplate"}};
    // A null or unknown ID falls through the table to the application icon; "ssh" and "rdg" share
    // one image.
    for (const auto& icon : kIcons)
        if (iconID && std::string(iconID->UTF8String()) == icon.iconID) return HVServerSettingsImages::imageNamed(icon.image);
    return HVServerSettingsImages::imageNamed(HVServerSettingsImages::kApplicationIconName);
}

bool HVServerSettingsSheet::keyDown(const HVEvent& event)
{
    // Any bit set in the upper 16 bits counts as a modifier, so a modified Return or Escape is not
    // treated as save or cancel.
    if ((event.modifierFlags & 0xFFFF0000u) != 0) return false;
    if (event.keyCode == 53) {
        cancel();
        return true;
    }
    // Code 36 is Return and 76 keypad Enter; 53 above is Escape. While the entry is invalid the
    // key is still reported as handled, so it does nothing and travels no further.
    if (event.keyCode == 36 || event.keyCode == 76) {
        if (m_isValid) save();
        return true;
    }
    return false;
}

// Covers the same keys while a text field is being edited, when they arrive as editing commands
// instead of key events.
bool HVServerSettingsSheet::controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector)
{
    // A token field keeps Return for itself. In other fields an invalid entry returns false and
    // leaves the command to the field, unlike keyDown, which swallows the key.
    if (selector == "insertNewline:" && !YCastPtr<HVTokenField>(field)) {
        if (!m_isValid) return false;
        save();
        return true;
    }
    if (selector == "cancelOperation:") {
        cancel();
        return true;
    }
    return false;
}

void HVServerSettingsSheet::saveAction()
{
    YLogAction(kLogTag, this, "save.");
    save();
}

void HVServerSettingsSheet::save()
{
    // The groups field is the one text field whose edits controlTextDidChange ignores, so its
    // groups must be written here, before the bridge hears that the sheet was saved.
    m_controls.storeGroups(m_settings.get());
    if (m_ending.bridge()) endWithReturnCode(1);
}

void HVServerSettingsSheet::cancelAction()
{
    YLogAction(kLogTag, this, "cancel.");
    cancel();
}

// Rolls nothing back: the edits are already in the settings object, and the return code 0 is what
// tells the bridge that the sheet was cancelled. Without a bridge it does nothing.
void HVServerSettingsSheet::cancel()
{
    if (m_ending.bridge()) endWithReturnCode(0);
}

void HVServerSettingsSheet::appearanceChanged(bool)
{
    YLog(kLogTag, this, kYLogLevelDebug, "appearance changed.");
    cancel();
}

void HVServerSettingsSheet::endWithReturnCode(int64_t returnCode)
{
    // The bridge is taken away before it is called, so a second or nested attempt to end the sheet
    // finds none and returns.
    HVServerSettingsBridge* bridge = m_ending.takeBridge();
    if (!bridge) return;
    // The callback may drop the last outside reference to the sheet; this one keeps the object
    // alive until the call is over.
    YSmartPtr<HVServerSettingsSheet> keep(this);
    bridge->sheetDidEnd(this, returnCode);
}
