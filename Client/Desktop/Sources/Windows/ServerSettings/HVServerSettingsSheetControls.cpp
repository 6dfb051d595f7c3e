// The controls of the settings sheet, one per expanded item of the shown section, each reading
// its first value from the item's submodel; the SSH tunnel and RD gateway pop-up rows and what
// their rows choose; the groups field, its completions and the groups Save stores.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetControls.h"

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorIndication.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsGroupTokens.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsImages.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsLabel.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsMultiselectController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSeparatorView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetForm.h"
#include "Engine/ServerList/HVGatewaySettings.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Applies when an item gives no positive "maxLength" of its own; see HVMaxLength.
constexpr int64_t kHVDefaultMaxLength = 255;
// Width of the editable part alone. A text field's container adds the width of the error sign and
// 8 points to it, while the groups field uses it as it stands.
constexpr double kHVTextFieldWidth = 250;
constexpr double kHVTextFieldHeight = 22;
constexpr double kHVHintWidth = 276;
// Full width of the section hint block. The width left for its text is worked out from this, so a
// change here rewraps the text and changes the block's height.
constexpr double kHVHintBlockWidth = 400;

// Null when the key is missing or holds something other than a string, so callers test the result
// before they use it.
YSmartPtr<YString> HVControlString(const YDictionary* item, const char* key)
{
    return item->objectForKeyAs<YString>(YStr(key).get());
}

// The tag is the only link from a control back to its item: the sheet's form finds the item again
// by this number in showErrorSign. An item without an index gets -1, which stands for no item.
int64_t HVControlTag(const YDictionary* item)
{
    YSmartPtr<YNumber> index = item->numberForKey(YStr("__itemIndex__").get());
    return index ? index->longValue() : -1;
}

// A missing flag counts as enabled.
bool HVControlDisabled(const YDictionary* item)
{
    YSmartPtr<YNumber> disabled = item->numberForKey(YStr("isDisabled").get());
    return disabled && disabled->boolValue();
}

// For log lines only. A null text becomes the word NULL, because a null pointer handed to a %s
// format is undefined behaviour.
const char* HVControlText(const YString* text)
{
    return text ? text->UTF8String() : "NULL";
}

// Compares the characters, not the pointers; a null type matches no name.
bool HVIsType(const YString* type, const char* name) { return type && std::string(type->UTF8String()) == name; }

// The first value of a control. Null when there is no submodel or the item has no "id", so each
// control must be able to start out empty.
YSmartPtr<YObject> HVControlValue(const YDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<YString> identifier = HVControlString(item, "id");
    return submodel && identifier ? submodel->valueForKey(identifier.get()) : nullptr;
}

HVTextStyle HVControlStyle(double size)
{
    HVTextStyle style;
    style.fontSize = size;
    return style;
}

// The text of a stored value of a "select" item: its text as a key, or the value's own text.
YSmartPtr<YString> HVSelectValueTitle(YObject* value)
{
    if (const YString* key = YCastPtr<YString>(value)) return HVKeyStrings::localizedStringForKey(key);
    return value ? value->description() : YString::string();
}

// The "maxLength" that a field takes: a positive number, else the default.
int64_t HVMaxLength(const YDictionary* item)
{
    YSmartPtr<YNumber> length = item->numberForKey(YStr("maxLength").get());
    const int64_t limit = length ? length->longValue() : 0;
    return limit > 0 ? limit : kHVDefaultMaxLength;
}

} // namespace

// The sheet comes in as a bare pointer, and the controls keep it as delegate and inside their
// action callbacks, so it has to outlive them. The server list may be null: the pop-ups then offer
// no groups or hosts, and storeGroups does nothing.
HVServerSettingsSheetControls::HVServerSettingsSheetControls(HVServerSettingsSheet* sheet,
                                                             HVServerList* serverList)
    : m_sheet(sheet), m_serverList(serverList)
{
}

HVServerSettingsSheetControls::~HVServerSettingsSheetControls() = default;

// Empties the view before another set of items is added. The groups field and the two host
// selectors stay referenced: addCategoriesControl reads the text typed so far from the old field,
// so that text survives a rebuild.
void HVServerSettingsSheetControls::clear()
{
    // A copy of the list, so taking views out does not disturb the loop; the smart pointers also
    // keep each view alive until the loop is done.
    std::vector<YSmartPtr<HVView>> shown = m_controlsView->subviews();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        (*it)->removeFromSuperview();
    // With no previous control, the next one added keeps the default gap of its placement instead
    // of 8 or 12.
    m_lastControlView = nullptr;
    m_hintBlockView = nullptr;
    m_placements.clear();
    // The signs and check lists of the controls just removed go with them.
    forgetSignsAndLists();
}

// Dropping the multiselect controllers here can end their life, so their tables should already be
// out of the view, as they are when clear calls this.
void HVServerSettingsSheetControls::forgetSignsAndLists()
{
    m_viewsWithWarningIndicator.clear();
    m_retainedTableViewControllers.clear();
}

// Picks the builder by the item's "type". Several types share a builder, which then reads the type
// again to settle the details. Controls are laid out in the order of these calls, because each
// call appends to m_placements. An item with no type, or with one not listed here, gets no control
// and only a log line.
void HVServerSettingsSheetControls::addControlForItem(YMutableDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<YString> type = HVControlString(item, "type");
    const std::string kind = type ? type->UTF8String() : "";
    if (kind == "sectionHint")
        addSectionHintBlock(item);
    else if (kind == "hint")
        addHintControl(item);
    else if (kind == "bool")
        addBoolControl(item, submodel);
    else if (kind == "string" || kind == "password" || kind == "int")
        addTextFieldControl(item, submodel);
    else if (kind == "select" || kind == "serverListCategory" || kind == "sshServer" ||
             kind == "rdGatewayUID")
        addPopUpControl(item, submodel);
    else if (kind == "multiselect")
        addMultiselectControl(item, submodel);
    else if (kind == "privatekey" || kind == "folderpath" || kind == "sandboxFolderBookmark")
        addPathControl(item, submodel);
    else if (kind == "serverListCategories")
        addCategoriesControl(item, submodel);
    else
        YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelInfo, "unknown model key: %s, type %s.",
             HVControlText(HVControlString(item, "id").get()), HVControlText(type.get()));
}

// The common last step of the builders other than the section hint: it adds the control, makes its
// label if there is text, and records both with the gap to the control before. It sets no
// positions, so a control must already have its size when it arrives here. A null text means no
// label, as for check boxes and hints, which carry their own text.
void HVServerSettingsSheetControls::putLabelWithText(const YString* text, HVView* control)
{
    m_controlsView->addSubview(control);
    Placement placement;
    placement.control = control;
    if (text) {
        placement.label = YMake<HVTextField>(YRect{});
        placement.label->setEditable(false);
        placement.label->setBezeled(false);
        placement.label->setDrawsBackground(false);
        HVTextStyle style = placement.label->textStyle();
        style.fontSize = 11;
        placement.label->setTextStyle(style);
        // "Port" is shown as "Port:", so the translated texts must not end in a colon themselves.
        placement.label->setStringValue(YString::stringWithFormat("%s:", text->UTF8String()).get());
        m_controlsView->addSubview(placement.label.get());
    }
    if (m_lastControlView) {
        // Two check boxes in a row sit closer together, 8 points instead of 12. The test looks at
        // the class of the control itself: a path row hands over a container with the button
        // inside, so it gets 12.
        const bool boxes = control->className() == HVButton::kClassName &&
                           m_lastControlView->className() == HVButton::kClassName;
        placement.gap = boxes ? 8 : 12;
    }
    m_placements.push_back(placement);
    // Must come after the gap is worked out, which needs the previous control.
    m_lastControlView = control;
}

// Hides the signs without forgetting the views, so showErrorSign can turn them on again later.
void HVServerSettingsSheetControls::hideErrorSigns()
{
    for (const YSmartPtr<HVView>& view : m_viewsWithWarningIndicator)
        if (HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(view.get()))
            sign->setIsErrorSignShown(false);
}

// Goes from view to item by the tag and compares the item's "id" with the key. The loop does not
// stop at the first match, so controls that share an "id" are all marked. Signs already shown stay
// on; hideErrorSigns is what clears them. Only text fields and path rows can be marked, since no
// other builder adds to this list.
void HVServerSettingsSheetControls::showErrorSign(const YString* key, const HVServerSettingsSheetForm& form)
{
    for (const YSmartPtr<HVView>& view : m_viewsWithWarningIndicator) {
        YMutableDictionary* item = form.itemAtTag(view->tag());
        YSmartPtr<YString> identifier = item ? HVControlString(item, "id") : nullptr;
        if (identifier && key && identifier->isEqualToString(key))
            if (HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(view.get()))
                sign->setIsErrorSignShown(true);
    }
}

// Builds the block with its own fixed frames and records the placement itself instead of through
// putLabelWithText, because the block must be flagged as a hint block and has neither label nor
// gap.
void HVServerSettingsSheetControls::addSectionHintBlock(YMutableDictionary* item)
{
    YSmartPtr<YString> text = HVControlString(item, "value");
    YSmartPtr<HVPictureView> image = YMake<HVPictureView>(YRect{});
    image->setImage(
        HVServerSettingsSheet::imageForIconID(HVControlString(item, "sectionIconID").get()).get());
    YSmartPtr<HVTextField> label = HVServerSettingsMakeLabel(text ? text.get() : YString::string().get(), 11);
    HVTextStyle style = label->textStyle();
    style.color = HVColor::systemSecondaryLabel();
    style.wraps = true;
    label->setTextStyle(style);
    YSmartPtr<HVView> separator = YMake<HVServerSettingsSeparatorView>(YRect{});
    // The image 32 points square 14 from the left, the text 22 after it to 14 from the right; both
    // centred above the separator line at the bottom.
    const double labelWidth = kHVHintBlockWidth - 14 - 32 - 22 - 14;
    // The label's width is 400 - 14 - 32 - 22 - 14 = 318. The height is measured at that width and
    // at the label's font size, 11; if either differed from what the label uses, the text could be
    // cut off. Rounding up keeps a fraction of a point from clipping the last line.
    const double labelHeight =
        std::ceil(HVUIBackend::shared()->wrappedTextSize(label->stringValue(), 11, labelWidth).height);
    // The taller of picture and text decides, each with 12 points above and below. A text 20 high
    // gives 44, so the picture wins with 56; a text 50 high gives 74.
    const double inner = std::max(12 + 32 + 12.0, labelHeight + 24);
    // The extra half point is the separator line, which is why the frames below start from 0.5.
    // With inner at 74, the picture's y is 0.5 + 21 = 21.5 and a text 50 high sits at 12.5.
    const double height = inner + 0.5;
    YSmartPtr<HVView> container = YMake<HVView>(YRect{0, 0, kHVHintBlockWidth, height});
    image->setFrame(YRect{14, 0.5 + (inner - 32) / 2, 32, 32});
    label->setFrame(YRect{14 + 32 + 22, 0.5 + (inner - labelHeight) / 2, labelWidth, labelHeight});
    separator->setFrame(YRect{14, 0, kHVHintBlockWidth - 28, 0.5});
    container->addSubview(image.get());
    container->addSubview(label.get());
    container->addSubview(separator.get());
    m_controlsView->addSubview(container.get());
    Placement placement;
    placement.control = container;
    placement.isHintBlock = true;
    m_placements.push_back(placement);
    // Makes the first control below the block keep the 12 point gap.
    m_lastControlView = container;
    m_hintBlockView = container;
}

// A wrapped text has no height until its width is fixed, so the height is measured at the hint's
// 276 points and set before the hint is handed on for layout.
void HVServerSettingsSheetControls::addHintControl(YMutableDictionary* item)
{
    YSmartPtr<YString> text = m_sheet->translationForItem(item);
    YSmartPtr<HVTextField> hint = HVServerSettingsMakeLabel(text.get(), 11);
    HVTextStyle style = hint->textStyle();
    style.wraps = true;
    hint->setTextStyle(style);
    const double height = std::ceil(HVUIBackend::shared()->wrappedTextSize(text.get(), 11, kHVHintWidth).height);
    hint->setFrameSize(YSize{kHVHintWidth, height});
    putLabelWithText(nullptr, hint.get());
}

// The translation becomes the title of the box itself, so no separate label is made. Without a
// submodel or an "id" the box starts unchecked.
void HVServerSettingsSheetControls::addBoolControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<HVButton> box = YMake<HVButton>(YRect{});
    box->setButtonType(HVButtonType::switchButton);
    box->setTitle(m_sheet->translationForItem(item).get());
    YSmartPtr<YString> identifier = HVControlString(item, "id");
    box->setState(submodel && identifier && submodel->boolForKey(identifier.get()));
    box->setTag(HVControlTag(item));
    box->setEnabled(!HVControlDisabled(item));
    box->setAction(
        [sheet = m_sheet](HVControl* sender) { sheet->checkButtonAction(YCastPtr<HVButton>(sender)); });
    // Needs the title in place, since the size is taken from the box's content.
    box->setFrameSize(box->intrinsicContentSize());
    putLabelWithText(nullptr, box.get());
}

// Builds a field inside a container that can show the error sign next to it. Plain text, password
// and whole number items differ only in the class of the field and in how the stored value becomes
// text.
void HVServerSettingsSheetControls::addTextFieldControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    const int64_t tag = HVControlTag(item);
    YSmartPtr<YString> type = HVControlString(item, "type");
    YSmartPtr<HVImage> sign = HVServerSettingsImages::imageNamed("error");
    // Without the picture the container is 250 + 0 + 8 = 258 wide; with a picture 16 wide it is
    // 274.
    const double signWidth = sign ? std::ceil(sign->size().width) : 0;
    YSmartPtr<HVTextFieldWithErrorSign> container =
        YMake<HVTextFieldWithErrorSign>(YRect{0, 0, kHVTextFieldWidth + signWidth + 8, kHVTextFieldHeight});
    // Container and field carry the same tag: showErrorSign looks at the container's, while the
    // sheet, as delegate, is given the field.
    container->setTag(tag);
    container->setErrorSignImage(sign.get());
    YSmartPtr<HVTextField> field;
    // The password type needs the secure class so that the characters typed are not shown.
    if (HVIsType(type.get(), "password")) field = YMake<HVSecureTextFieldWithErrorIndication>(YRect{});
    else field = YMake<HVTextFieldWithErrorIndication>(YRect{});
    YSmartPtr<HVTextFieldMaxLengthFormatter> formatter = YMake<HVTextFieldMaxLengthFormatter>();
    formatter->setMaxLength(HVMaxLength(item));
    field->setFormatter(formatter.get());
    field->setTag(tag);
    // The prompt is a key to be translated, not the text to show.
    if (YSmartPtr<YString> prompt = HVControlString(item, "promptValue"))
        field->setPlaceholderString(HVKeyStrings::localizedStringForKey(prompt.get()).get());
    field->setTextStyle(HVControlStyle(13));
    field->setDelegate(m_sheet);
    field->setEnabled(!HVControlDisabled(item));
    YSmartPtr<YObject> value = HVControlValue(item, submodel);
    if (HVIsType(type.get(), "int")) {
        // Only a stored number is shown. A missing value leaves the field empty rather than
        // showing 0, so the user can tell that nothing is set.
        if (const YNumber* number = YCastPtr<YNumber>(value.get()))
            field->setStringValue(YString::stringWithFormat("%d", number->intValue()).get());
    } else if (const YString* text = YCastPtr<YString>(value.get())) {
        field->setStringValue(text);
    }
    container->setTextField(field.get());
    // Without this entry neither showErrorSign nor hideErrorSigns would reach the field.
    m_viewsWithWarningIndicator.push_back(container.get());
    putLabelWithText(m_sheet->translationForItem(item).get(), container.get());
}

// Serves four item types. Each branch fills the rows and finds the one to select; row 0 stays
// selected when the stored value is missing or matches no row. What a row number means depends on
// the branch: an index into the item's values, a host row with None before it, or an index into
// the list of groups.
void HVServerSettingsSheetControls::addPopUpControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<YString> type = HVControlString(item, "type");
    YSmartPtr<HVPopUpButton> popUp = YMake<HVPopUpButton>(YRect{});
    popUp->setAction(
        [sheet = m_sheet](HVControl* sender) { sheet->popUpButtonAction(YCastPtr<HVPopUpButton>(sender)); });
    popUp->setTag(HVControlTag(item));
    popUp->setEnabled(!HVControlDisabled(item));
    YSmartPtr<YObject> value = HVControlValue(item, submodel);
    int64_t row = 0;
    if (HVIsType(type.get(), "select")) {
        YSmartPtr<YObject> listed = item->objectForKey(YStr("values").get());
        const YArray* values = YCastPtr<YArray>(listed.get());
        YSmartPtr<YArray> titles = item->arrayForKey(YStr("friendlyValues").get());
        // Tells a "values" entry of the wrong kind from a missing one: only the first is logged,
        // though both leave the pop-up without rows.
        if (listed && !values)
            YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelDebug, "values of %s are no list.",
                 HVControlString(item, "id") ? HVControlString(item, "id")->UTF8String() : "NULL");
        for (uint64_t i = 0; values && i < values->count(); ++i) {
            // The list of friendly titles may be shorter than the values or absent. With three
            // values and two titles, the third row takes its title from HVSelectValueTitle.
            YSmartPtr<YString> title = titles && i < titles->count() ? titles->stringAtIndex(i) : nullptr;
            popUp->addItemWithTitle(title ? title.get() : HVSelectValueTitle(values->objectAtIndex(i)).get());
            if (value && values->objectAtIndex(i)->isEqual(value.get())) row = int64_t(i);
        }
    } else if (HVIsType(type.get(), "sshServer")) {
        // Kept so that refreshHostSelectors can fill the same pop-up again when the list of
        // tunnels changes.
        m_sshTunnelsSelector = popUp;
        row = populateSSHTunnelsSelector(popUp.get(), YCastPtr<YString>(value.get()));
    } else if (HVIsType(type.get(), "rdGatewayUID")) {
        m_rdGatewaysSelector = popUp;
        row = populateRDGatewaysSelector(popUp.get(), YCastPtr<YString>(value.get()));
    } else {
        // The remaining type, "serverListCategory". Every entry gets a row, even one without a
        // name, so that row numbers equal positions in the list; groupUIDAtRow depends on that.
        YMutableArray* scanners = m_serverList ? m_serverList->scanners() : nullptr;
        for (uint64_t i = 0; scanners && i < scanners->count(); ++i) {
            const HVNetScannerStored* group = YCastPtr<HVNetScannerStored>(scanners->objectAtIndex(i));
            YSmartPtr<YString> name = group ? group->categoryName() : nullptr;
            popUp->addItemWithTitle(name ? name.get() : YString::string().get());
            if (group && group->uid() && value && group->uid()->isEqual(value.get())) row = int64_t(i);
        }
    }
    popUp->selectItemAtIndex(row);
    // Taken after the rows are in, as the size follows from the content.
    popUp->setFrameSize(popUp->intrinsicContentSize());
    putLabelWithText(m_sheet->translationForItem(item).get(), popUp.get());
}

namespace {

// Fills the pop-up and returns the row of the host with this uid. Two hosts give None at 0, a
// separator at 1, the hosts at 2 and 3, a separator at 4 and the edit row at 5; no hosts give
// None, a separator and the edit row at 2. chooseHostRow reads rows by this same layout, so the
// two must change together. A uid that is null or not found gives 0, the row of None.
int32_t HVPopulateHosts(HVPopUpButton* popUp, const YArray* hosts, const YString* uid, const char* comment,
                        const char* editTitle)
{
    popUp->addItemWithTitle(YLocalizedString("None", comment).get());
    popUp->addSeparatorItem();
    int32_t row = 0;
    for (uint64_t i = 0; hosts && i < hosts->count(); ++i) {
        const HVGatewaySettings* host = YCastPtr<HVGatewaySettings>(hosts->objectAtIndex(i));
        YSmartPtr<YString> title = host ? host->title() : nullptr;
        // A host without a title still takes up a row, or the offset of 2 would be wrong for the
        // hosts after it.
        popUp->addItemWithTitle(title ? title.get() : YString::string().get());
        YSmartPtr<YString> hostUID = host ? host->uid() : nullptr;
        // The 2 stands for None and the separator: the host at index 1 is at row 3.
        if (uid && hostUID && hostUID->isEqualToString(uid)) row = int32_t(i + 2);
    }
    // Left out with no hosts, so that two separators do not follow each other.
    if (hosts && hosts->count() > 0) popUp->addSeparatorItem();
    popUp->addItemWithTitle(YLocalizedString(editTitle, comment).get());
    return row;
}

} // namespace

// Row of the tunnel with this uid, or 0 if there is none. The pop-up must be empty when this is
// called, since rows are only appended.
int32_t HVServerSettingsSheetControls::populateSSHTunnelsSelector(HVPopUpButton* popUp, const YString* uid)
{
    return HVPopulateHosts(popUp, m_serverList ? m_serverList->sshServers() : nullptr, uid,
                           "[Mac] Server Settings - SSH selector item", "Edit SSH Tunnels...");
}

// The same for the gateways; only the list and the texts differ.
int32_t HVServerSettingsSheetControls::populateRDGatewaysSelector(HVPopUpButton* popUp, const YString* uid)
{
    return HVPopulateHosts(popUp, m_serverList ? m_serverList->rdGateways() : nullptr, uid,
                           "[Mac] Server Settings - RDG selector item", "Edit RD Gateways...");
}

// Builds a table of rows with an up and down control below it. The table and the buttons are run
// by a controller, which gets the submodel and the item's "id" and so can work on the stored value
// itself.
void HVServerSettingsSheetControls::addMultiselectControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<HVSegmentedControl> upDown = YMake<HVSegmentedControl>(YRect{});
    upDown->setSegmentCount(2);
    // The segments act as push buttons: neither stays selected after a click.
    upDown->setTrackingMode(HVSegmentSwitchTracking::momentary);
    upDown->setImage(HVServerSettingsImages::imageNamed("SSButtonUpTemplate").get(), 0);
    upDown->setImage(HVServerSettingsImages::imageNamed("SSButtonDownTemplate").get(), 1);
    // The table scrolls itself: it is the scroll view of the list.
    YSmartPtr<HVTableView> table = YMake<HVTableView>(YRect{});
    table->setTag(HVControlTag(item));
    // The table accepts only the controller's own row type, so that rows can be dragged within it.
    table->registerForDraggedTypes(
        YArray::arrayWithObject(YStr(HVServerSettingsMultiselectController::kRowDragType).get()).get());
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YString::string().get());
    table->addTableColumn(column.get());
    YSmartPtr<HVServerSettingsMultiselectController> controller = YMake<HVServerSettingsMultiselectController>(
        submodel, HVControlString(item, "id").get(), table.get(), upDown.get());
    controller->setEnabled(!HVControlDisabled(item));
    // The local pointer ends with this method; this list is what holds the controller while its
    // table is on screen.
    m_retainedTableViewControllers.push_back(controller);
    // Comes after the controller is made and its enabled state is set, so that the rows are loaded
    // with both in place.
    table->reloadData();
    const double width = 200;
    const YSize segments = upDown->intrinsicContentSize();
    // 96 for the table, 8 between and 24 for the buttons make 128. The table starts at 32, above
    // the buttons, which are moved to the right edge: 50 wide, they start at 150.
    YSmartPtr<HVView> container = YMake<HVView>(YRect{0, 0, width, 96 + 8 + 24});
    table->setFrame(YRect{0, 24 + 8, width, 96});
    column->setWidth(width);
    upDown->setFrame(YRect{width - segments.width, 0, segments.width, 24});
    container->addSubview(table.get());
    container->addSubview(upDown.get());
    putLabelWithText(m_sheet->translationForItem(item).get(), container.get());
}

// Builds a Choose button with a line of text below it that tells what is stored. The type decides
// both which of the sheet's actions the button calls and how the value is read: data for a key
// file, a string for a folder, bookmark data for a sandbox folder.
void HVServerSettingsSheetControls::addPathControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    const int64_t tag = HVControlTag(item);
    YSmartPtr<YString> type = HVControlString(item, "type");
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{});
    button->setTitle(YLocalizedString("Choose", "[Mac] Server Settings - redirection").get());
    button->setTag(tag);
    button->setEnabled(!HVControlDisabled(item));
    if (HVIsType(type.get(), "privatekey"))
        button->setAction(
            [sheet = m_sheet](HVControl* sender) { sheet->fileSelectorAction(YCastPtr<HVButton>(sender)); });
    else if (HVIsType(type.get(), "folderpath"))
        button->setAction([sheet = m_sheet](HVControl* sender) {
            sheet->folderSelectorAction(YCastPtr<HVButton>(sender));
        });
    else
        button->setAction([sheet = m_sheet](HVControl* sender) {
            sheet->sandboxFolderSelectorAction(YCastPtr<HVButton>(sender));
        });
    YSmartPtr<HVTextField> line = HVServerSettingsMakeLabel(nullptr, 13);
    HVTextStyle style = line->textStyle();
    style.alignment = HVTextAlignment::right;
    line->setTextStyle(style);
    YSmartPtr<YObject> value = HVControlValue(item, submodel);
    YSmartPtr<YString> text;
    if (HVIsType(type.get(), "privatekey")) {
        // Tells only whether a key is stored; its content is not shown.
        const char* shown = YCastPtr<YData>(value.get()) ? "Keyfile is selected" : "Keyfile not selected";
        text = YLocalizedString(shown, "[Mac] Server Settings - file content selector");
    } else if (HVIsType(type.get(), "folderpath")) {
        const YString* path = YCastPtr<YString>(value.get());
        // The cast is there because the smart pointer takes a non-const string; the path is only
        // displayed, not changed.
        text = path ? YSmartPtr<YString>(const_cast<YString*>(path))
                    : YLocalizedString("Folder not selected", "[Mac] Server Settings - redirection");
    } else if (const YData* bookmark = YCastPtr<YData>(value.get())) {
        YSmartPtr<YString> path;
        YSmartPtr<YFileManager> files = YFileManager::defaultManager();
        // A bookmark can be stored and yet no longer lead to a folder. The line then says so,
        // which sets it apart from the case where no folder was chosen.
        if (!files || files->pathForSandboxBookmark(bookmark, path) != kYResultOK || !path)
            path = YLocalizedString("Sandbox bookmark became invalid", "[Mac] Server Settings - redirection");
        text = path;
    } else {
        text = YLocalizedString("Folder not selected", "[Mac] Server Settings - redirection");
    }
    line->setStringValue(text.get());
    YSmartPtr<HVImage> sign = HVServerSettingsImages::imageNamed("error");
    const YSize buttonSize = button->intrinsicContentSize();
    const double lineHeight = std::max(17.0, line->intrinsicContentSize().height);
    // At least 200, or more if the translated button title needs it; button and line both take
    // this width.
    const double width = std::max(200.0, buttonSize.width);
    YSmartPtr<HVTextFieldWithErrorSign> lineContainer = YMake<HVTextFieldWithErrorSign>(YRect{0, 0, width, lineHeight});
    // The button and the line's container share the tag, so the sheet can find the item from a
    // click and showErrorSign can find it from the sign.
    lineContainer->setTag(tag);
    lineContainer->setErrorSignImage(sign.get());
    lineContainer->setTextField(line.get());
    m_viewsWithWarningIndicator.push_back(lineContainer.get());
    YSmartPtr<HVView> container = YMake<HVView>(YRect{0, 0, width, buttonSize.height + 8 + lineHeight});
    button->setFrame(YRect{0, lineHeight + 8, width, buttonSize.height});
    container->addSubview(button.get());
    container->addSubview(lineContainer.get());
    putLabelWithText(m_sheet->translationForItem(item).get(), container.get());
}

// Builds the groups field. The first time, the text comes from the stored uids, turned into names
// and joined with the token separator; after that it comes from the previous field.
void HVServerSettingsSheetControls::addCategoriesControl(YMutableDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<YString> text;
    if (m_tokenField) {
        // What was typed but not yet saved wins over the stored value, so changing sections does
        // not lose it. This has to be read before m_tokenField is replaced below.
        text = m_tokenField->stringValue();
    } else {
        YSmartPtr<YObject> value = HVControlValue(item, submodel);
        const YArray* uids = YCastPtr<YArray>(value.get());
        YSmartPtr<YArray> names = uids && m_serverList ? YSmartPtr<YArray>(m_serverList->categoryNames(uids)) : nullptr;
        text = names ? YSmartPtr<YString>(names->componentsJoinedByString(HVGroupTokenSeparator().get()))
                     : YString::string();
    }
    m_tokenField = YMake<HVTokenField>(YRect{0, 0, kHVTextFieldWidth, 25});
    m_tokenField->setTag(HVControlTag(item));
    m_tokenField->setDelegate(m_sheet);
    m_tokenField->setTokenDelegate(m_sheet);
    // The same separator joins the names above and splits the typed text, so the stored names come
    // back as separate tokens.
    m_tokenField->setTokenizingCharacterSet(HVGroupTokenSeparator().get());
    m_tokenField->setTextStyle(HVControlStyle(13));
    m_tokenField->setStringValue(text.get());
    putLabelWithText(m_sheet->translationForItem(item).get(), m_tokenField.get());
}

// Turns the chosen row of a host pop-up into a uid, by the layout that HVPopulateHosts builds. For
// None, value is left as the caller passed it, so the caller should pass it in as null. For the
// edit row, stop is set and value is left alone.
void HVServerSettingsSheetControls::chooseHostRow(HVPopUpButton* sender, bool ssh, YSmartPtr<YObject>* value,
                                                  bool* stop)
{
    const int64_t row = sender->indexOfSelectedItem();
    YMutableArray* hosts = !m_serverList ? nullptr
                           : ssh         ? m_serverList->sshServers()
                                         : m_serverList->rdGateways();
    if (row == 0) {
        YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelDebug, "selection: None.");
        return;
    }
    // Tested before the host rows because the edit row's number depends on the count of hosts: it
    // is 2 with none, the very row that the first host would have.
    if (row == sender->numberOfItems() - 1) {
        YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelDebug, "selection: Edit.");
        if (YSmartPtr<HVAppSettingsController> settings = HVAppSettingsController::sharedController())
            ssh ? settings->showSSHTunnels() : settings->showRDGateways();
        // The edit row is a command, not a choice, so it must not stay selected.
        sender->selectItemAtIndex(0);
        *stop = true;
        return;
    }
    YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelDebug, "selection: server #%d.", int(row - 2));
    // The list is read anew and may be shorter than when the pop-up was filled, hence the check of
    // the upper bound. It also rules out the second separator: with two hosts that is row 4, and 4
    // - 2 is not below 2.
    if (hosts && row >= 2 && uint64_t(row - 2) < hosts->count())
        if (const HVGatewaySettings* host =
                YCastPtr<HVGatewaySettings>(hosts->objectAtIndex(uint64_t(row - 2))))
            *value = host->uid();
}

// Fills a host pop-up again from the current list and selects the stored host. A pop-up not yet
// built, or missing settings, means nothing to do.
void HVServerSettingsSheetControls::refreshSelector(HVPopUpButton* selector, HVCommonSettings* settings,
                                                    const char* key, bool ssh)
{
    if (!selector || !settings) return;
    // The populate methods append, so the old rows have to go first.
    selector->removeAllItems();
    YSmartPtr<YString> uid = settings->stringForKey(YStr(key).get());
    const int32_t row = ssh ? populateSSHTunnelsSelector(selector, uid.get())
                            : populateRDGatewaysSelector(selector, uid.get());
    selector->selectItemAtIndex(row);
    // Row 0 together with a stored uid means that no host in the list has it. The setting is then
    // cleared, so that it agrees with the None now shown. With no uid stored, None is simply the
    // right row and nothing is written.
    if (row == 0 && uid) {
        YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelDebug,
             ssh ? "selected SSH tunnel was removed, alter settings."
                 : "selected RD gateway was removed, alter settings.");
        settings->setValueForKey(nullptr, YStr(key).get());
    }
}

void HVServerSettingsSheetControls::refreshHostSelectors(HVCommonSettings* settings)
{
    refreshSelector(m_sshTunnelsSelector.get(), settings, "ssh.tunnelUID", true);
    refreshSelector(m_rdGatewaysSelector.get(), settings, "rdpTsg.UID", false);
}

// The reverse of the group rows made in addPopUpControl, where row and list index are the same. A
// negative row, such as one for no selection, or a row past the end gives null.
YSmartPtr<YObject> HVServerSettingsSheetControls::groupUIDAtRow(int64_t row) const
{
    YMutableArray* scanners = m_serverList ? m_serverList->scanners() : nullptr;
    if (!scanners || row < 0 || uint64_t(row) >= scanners->count()) return nullptr;
    const HVNetScanner* group = YCastPtr<HVNetScanner>(scanners->objectAtIndex(uint64_t(row)));
    return group ? group->uid() : nullptr;
}

// Offers the names of groups that begin with the typed part and are not yet in the field. With
// groups Home, Work and Workshop and Work already a token, typing "Wo" offers only Workshop. The
// result is an empty list, not null, when there is nothing to look through.
YSmartPtr<YArray> HVServerSettingsSheetControls::groupCompletions(HVTokenField* field,
                                                                  const YString* substring) const
{
    YSmartPtr<YMutableArray> offered = YMutableArray::array();
    YMutableArray* scanners = m_serverList ? m_serverList->scanners() : nullptr;
    if (!scanners || !substring) return offered;
    YSmartPtr<YArray> existing = m_serverList->categoryNames(m_serverList->categoryUIDs().get());
    YSmartPtr<YArray> tokens = HVGroupTokens(field ? field->stringValue() : nullptr, existing.get());
    for (uint64_t i = 0; i < scanners->count(); ++i) {
        const HVNetScannerStored* group = YCastPtr<HVNetScannerStored>(scanners->objectAtIndex(i));
        // The group of all servers is not one that a server can be put into by name, so it is not
        // offered.
        if (!group ||
            (group->uid() && group->uid()->isEqualToString(YStr(HVNetScannerStored::kAllServersUID).get())))
            continue;
        YSmartPtr<YString> name = group->categoryName();
        if (name && name->hasPrefix(substring) && !tokens->containsObject(name.get()))
            offered->addObject(name.get());
    }
    return offered;
}

// Stores the groups named in the field and first creates those that do not exist yet. If the
// groups field was never built, it returns at once and the stored groups stay as they are; a field
// that was emptied stores an empty list. The settings must not be null.
void HVServerSettingsSheetControls::storeGroups(HVCommonSettings* settings)
{
    if (!m_tokenField || !m_serverList) return;
    YSmartPtr<YArray> existing = m_serverList->categoryNames(m_serverList->categoryUIDs().get());
    YSmartPtr<YArray> typed = HVGroupTokens(m_tokenField->stringValue(), existing.get());
    YSmartPtr<YMutableArray> created = YMutableArray::array();
    for (uint64_t i = 0; i < typed->count(); ++i) {
        YString* name = YCastPtr<YString>(typed->objectAtIndex(i));
        // Known names are only matched to their uids further down; creating them here would double
        // the group.
        if (existing && existing->containsObject(name)) continue;
        YLog(HVServerSettingsSheet::kLogTag, m_sheet, kYLogLevelDebug, "creating new category: [%s].",
             name->UTF8String());
        created->addObject(HVNetScanner::createStored(m_serverList.get(), nullptr, name).get());
    }
    // New groups are added in one call, and before the uids are read, or they could not be found
    // by name below.
    if (created->count() > 0) m_serverList->addScanners(created.get());
    // Read again, because the uids used for the names above were taken before the new groups
    // existed.
    YSmartPtr<YMutableArray> uids = m_serverList->categoryUIDs();
    YSmartPtr<YMutableArray> chosen = YMutableArray::array();
    for (uint64_t i = 0; uids && i < uids->count(); ++i) {
        YSmartPtr<YString> name = m_serverList->categoryName(YCastPtr<YString>(uids->objectAtIndex(i)));
        // Goes through the groups rather than the typed names, so the uids are stored in the
        // list's order. With Home and Work present and "Lab" and "Work" typed, Lab is created and
        // the uids of Work and Lab are stored in whatever order the list has them. Groups that
        // share a typed name are all chosen.
        if (name && typed->containsObject(name.get())) chosen->addObject(uids->objectAtIndex(i));
    }
    settings->setValueForKey(chosen.get(), YStr("categories").get());
}
