// The settings sheet's frame and form: the panel with its sections column, controls view and
// buttons; the expanded model and the section lists built from the form items; the controls of
// one section; focusing an item's control; validation; labels and icons; the keyboard.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsImages.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsMultiselectController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSeparatorView.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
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
    HVServerSettingsContentView(HVServerSettingsSheet* sheet) : HVView(YRect{}), sheet_(sheet) {}
    void keyDown(const HVEvent& event) override
    {
        if (!sheet_->keyDown(event)) HVView::keyDown(event);
    }

private:
    HVServerSettingsSheet* sheet_;
};

const char* HVSheetText(const YString* text) { return text ? text->UTF8String() : "NULL"; }

YSmartPtr<YString> HVItemString(const YDictionary* item, const char* key)
{
    return item ? item->objectForKeyAs<YString>(YStr(key).get()) : nullptr;
}

YSmartPtr<HVButton> HVSheetPushButton(const YString* title)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{});
    button->setButtonType(HVButtonType::momentaryPushIn);
    button->setTitle(title);
    return button;
}

} // namespace

HVServerSettingsSheet::HVServerSettingsSheet(HVCommonSettings* settings, bool isNew, bool,
                                             HVConnection* activeConnection, HVServerList* serverList)
    : HVUIWindow(YRect{0, 0, 600, 404}), m_settings(settings), m_activeConnection(activeConnection),
      m_serverList(serverList)
{
    if (!m_serverList)
        if (YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance())
            m_serverList = dispatcher->serverList();
    YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &HVServerSettingsSheet::tunnelListChanged),
                                                      HVTunnelListChangedName().get(), nullptr);
    buildWindow();
    // The title bar (the window manager shows a sheet as a dialog) names what the sheet edits.
    YSmartPtr<YString> name = settings ? settings->name() : nullptr;
    if (isNew || !name || name->length() == 0)
        setTitle(YLocalizedString(isNew ? "New Computer" : "Computer Settings", "[Mac] Server Settings - title").get());
    else
        setTitle(YLocalizedString("Settings of %@", "[Mac] Server Settings - title")->stringByReplacingOccurrencesOfString(
                     YStr("%@").get(), name.get()).get());
    reloadModel();
    m_leftView->selectRowIndexes({0}, false);
    if (isNew) focusControlWithItemID(YStr("name").get());
    setAutorecalculatesKeyViewLoop(true);
    m_appearanceObserver = HVAppearance::addObserver([this](bool dark) { appearanceChanged(dark); });
}

HVServerSettingsSheet::~HVServerSettingsSheet()
{
    YLog(kLogTag, this, kYLogLevelDebug, "destructor {%p}.", static_cast<void*>(this));
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    if (m_appearanceObserver) HVAppearance::removeObserver(m_appearanceObserver);
    m_retainedTableViewControllers.clear();
    if (m_leftView) {
        m_leftView->setOutlineDataSource(nullptr);
        m_leftView->setOutlineDelegate(nullptr);
    }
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
    m_leftView = YMake<HVServerSettingsSectionsView>(YRect{0, 0, 171, 360});
    m_leftView->setOutlineDataSource(this);
    m_leftView->setOutlineDelegate(this);
    m_leftView->setAllowsMultipleSelection(false);
    m_leftView->setAllowsEmptySelection(true);
    m_leftView->setIndentationPerLevel(0);
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YString::string().get());
    column->setWidth(169);
    m_leftView->addTableColumn(column.get());
    m_vertSeparator = YMake<HVServerSettingsSeparatorView>(YRect{});
    m_controlsView = YMake<HVView>(YRect{});
    m_horizSeparator = YMake<HVServerSettingsSeparatorView>(YRect{});
    m_saveButton = HVSheetPushButton(YLocalizedString("Save", "[Mac] Server Settings - button").get());
    m_saveButton->setAction([this](HVControl*) { saveAction(); });
    m_cancelButton = HVSheetPushButton(YLocalizedString("Cancel", "").get());
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    for (HVView* view : std::initializer_list<HVView*>{m_leftView.get(), m_vertSeparator.get(), m_controlsView.get(),
                                                        m_horizSeparator.get(), m_saveButton.get(), m_cancelButton.get()})
        content->addSubview(view);
}

YMutableDictionary* HVServerSettingsSheet::itemAtTag(int64_t tag) const
{
    if (tag < 0 || uint64_t(tag) >= m_expandedModel->count()) return nullptr;
    return YCastPtr<YMutableDictionary>(m_expandedModel->objectAtIndex(uint64_t(tag)));
}

YSmartPtr<YMutableDictionary> HVServerSettingsSheet::expandedItem(YObject* element, int64_t index,
                                                                 HVSettingsModel* submodel) const
{
    YSmartPtr<YMutableDictionary> item;
    if (const YDictionary* dictionary = YCastPtr<YDictionary>(element)) {
        item = YMutableDictionary::dictionaryWithDictionary(dictionary);
    } else if (const YString* key = YCastPtr<YString>(element)) {
        item = YMutableDictionary::dictionaryWithObjectForKey(const_cast<YString*>(key), YStr("id").get());
        if (YSmartPtr<YDictionary> described = submodel ? submodel->formItemForKey(key) : nullptr)
            item->addEntriesFromDictionary(described.get());
    } else {
        // Neither an item nor a key: an empty item, logged when its controls are built.
        item = YMutableDictionary::dictionary();
    }
    item->setObjectForKey(YNumber::numberWithLongLong(index).get(), YStr("__itemIndex__").get());
    return item;
}

void HVServerSettingsSheet::addSectionHeader(YMutableDictionary* item, HVSettingsModel** submodel,
                                             YMutableArray** section, int32_t* headerCounter)
{
    YSmartPtr<YObject> levelValue = item->objectForKey(YStr("sectionLevel").get());
    const YNumber* levelNumber = YCastPtr<YNumber>(levelValue.get());
    // A missing level is a top section; a level that is no number names no level that is shown.
    int64_t level = levelNumber ? levelNumber->longValue() : levelValue ? -1 : 0;
    if (levelValue && !levelNumber)
        YLog(kLogTag, this, kYLogLevelDebug, "section level of %s is no number.",
             HVSheetText(HVItemString(item, "id").get()));
    YSmartPtr<YObject> named = item->objectForKey(YStr("sectionSubmodel").get());
    if (HVSettingsModel* sectionModel = YCastPtr<HVSettingsModel>(named.get())) *submodel = sectionModel;
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    *section = items.get();
    item->setObjectForKey(items.get(), YStr("__items__").get());
    item->setObjectForKey(*submodel, YStr("__submodel__").get());
    if (level == 0) {
        m_level0Sections->addObject(item);
        m_level1Sections->addObject(YMutableArray::array().get());
    } else if (level == 1 && m_level1Sections->count() > 0) {
        YCastPtr<YMutableArray>(m_level1Sections->lastObject().get())->addObject(item);
    } else {
        // Deeper levels (and a nested section before any top one) are not shown.
        return;
    }
    ++*headerCounter;
}

void HVServerSettingsSheet::reloadModel()
{
    YLog(kLogTag, this, kYLogLevelDebug, "reloading model.");
    m_viewsWithWarningIndicator.clear();
    m_retainedTableViewControllers.clear();
    YSmartPtr<YMutableArray> formItems =
        m_settings ? m_settings->formItems(YStr("settingsModelKind.Desktop").get(), nullptr) : nullptr;
    m_expandedModel = YMutableArray::array();
    m_level0Sections = YMutableArray::array();
    m_level1Sections = YMutableArray::array();
    HVSettingsModel* submodel = m_settings.get();
    int32_t headerCounter = -1;
    YMutableArray* section = nullptr;
    for (uint64_t i = 0; formItems && i < formItems->count(); ++i) {
        YSmartPtr<YMutableDictionary> item = expandedItem(formItems->objectAtIndex(i), int64_t(i), submodel);
        YSmartPtr<YString> type = HVItemString(item.get(), "type");
        if (type && type->isEqualToString(YStr("sectionHeader").get())) {
            addSectionHeader(item.get(), &submodel, &section, &headerCounter);
        } else {
            item->setObjectForKey(submodel, YStr("__submodel__").get());
            item->setObjectForKey(YNumber::numberWithInt(headerCounter).get(), YStr("__sectionRow__").get());
            // Items before the first header belong to no section and show nowhere.
            if (section) section->addObject(item.get());
        }
        m_expandedModel->addObject(item.get());
    }
    buildRetainedItems();
    m_leftView->reloadData();
    for (uint64_t i = 0; i < m_retainedItems->count(); ++i) m_leftView->expandItem(m_retainedItems->objectAtIndex(i), true);
    contentView()->setNeedsLayout();
}

void HVServerSettingsSheet::buildRetainedItems()
{
    m_retainedItems = YMutableArray::array();
    for (uint64_t i = 0; i < m_level0Sections->count(); ++i) {
        YSmartPtr<YMutableArray> children = YMutableArray::array();
        YMutableArray* nested = YCastPtr<YMutableArray>(m_level1Sections->objectAtIndex(i));
        for (uint64_t j = 0; nested && j < nested->count(); ++j) {
            YSmartPtr<YMutableDictionary> child = YMutableDictionary::dictionary();
            child->setObjectForKey(YNumber::numberWithLongLong(int64_t(i)).get(), YStr("level0").get());
            child->setObjectForKey(YNumber::numberWithLongLong(int64_t(j)).get(), YStr("level1").get());
            child->setObjectForKey(YString::string().get(), YStr("children").get());
            children->addObject(child.get());
        }
        YSmartPtr<YMutableDictionary> node = YMutableDictionary::dictionary();
        node->setObjectForKey(YNumber::numberWithLongLong(int64_t(i)).get(), YStr("level0").get());
        node->setObjectForKey(YNumber::numberWithLongLong(-1).get(), YStr("level1").get());
        node->setObjectForKey(children.get(), YStr("children").get());
        m_retainedItems->addObject(node.get());
    }
}

void HVServerSettingsSheet::addControlForItem(YMutableDictionary* item, HVSettingsModel* submodel)
{
    YSmartPtr<YString> type = HVItemString(item, "type");
    const std::string kind = type ? type->UTF8String() : "";
    if (kind == "sectionHint") addSectionHintBlock(item);
    else if (kind == "hint") addHintControl(item);
    else if (kind == "bool") addBoolControl(item, submodel);
    else if (kind == "string" || kind == "password" || kind == "int") addTextFieldControl(item, submodel);
    else if (kind == "select" || kind == "serverListCategory" || kind == "sshServer" || kind == "rdGatewayUID")
        addPopUpControl(item, submodel);
    else if (kind == "multiselect") addMultiselectControl(item, submodel);
    else if (kind == "privatekey" || kind == "folderpath" || kind == "sandboxFolderBookmark") addPathControl(item, submodel);
    else if (kind == "serverListCategories") addCategoriesControl(item, submodel);
    else
        YLog(kLogTag, this, kYLogLevelInfo, "unknown model key: %s, type %s.", HVSheetText(HVItemString(item, "id").get()),
             HVSheetText(type.get()));
}

void HVServerSettingsSheet::updateControlsWithModel(YArray* items, HVSettingsModel* submodel)
{
    std::vector<YSmartPtr<HVView>> shown = m_controlsView->subviews();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->removeFromSuperview();
    m_lastControlView = nullptr;
    m_hintBlockView = nullptr;
    m_placements.clear();
    // The signs and check lists of the controls just removed go with them.
    m_viewsWithWarningIndicator.clear();
    m_retainedTableViewControllers.clear();
    for (uint64_t i = 0; items && i < items->count(); ++i)
        if (YMutableDictionary* item = YCastPtr<YMutableDictionary>(items->objectAtIndex(i))) addControlForItem(item, submodel);
    layoutControls();
    validateSettings();
    // Tab walks the fields of this section as they stand now, in reading order.
    recalculateKeyViewLoop();
}

void HVServerSettingsSheet::putLabelWithText(const YString* text, HVView* control)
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
        placement.label->setStringValue(YString::stringWithFormat("%s:", text->UTF8String()).get());
        m_controlsView->addSubview(placement.label.get());
    }
    if (m_lastControlView) {
        const bool boxes = control->className() == HVButton::kClassName &&
                           m_lastControlView->className() == HVButton::kClassName;
        placement.gap = boxes ? 8 : 12;
    }
    m_placements.push_back(placement);
    m_lastControlView = control;
}

void HVServerSettingsSheet::focusControlWithItemID(const YString* itemID)
{
    YLog(kLogTag, this, kYLogLevelDebug, "focusing control: [%s].", HVSheetText(itemID));
    YMutableDictionary* found = nullptr;
    for (uint64_t i = 0; itemID && i < m_expandedModel->count(); ++i) {
        YMutableDictionary* item = YCastPtr<YMutableDictionary>(m_expandedModel->objectAtIndex(i));
        YSmartPtr<YString> identifier = HVItemString(item, "id");
        if (identifier && identifier->isEqualToString(itemID)) found = item;
    }
    if (!found) {
        YLog(kLogTag, this, kYLogLevelDebug, "no matched item!");
        return;
    }
    YSmartPtr<YNumber> rowNumber = found->numberForKey(YStr("__sectionRow__").get());
    const int64_t row = rowNumber ? rowNumber->longValue() : -1;
    YLog(kLogTag, this, kYLogLevelDebug, "row to select: %d.", int(row));
    // The section is shown anew even when its row is selected already: the form was rebuilt.
    if (m_leftView->selectedRow() == row) outlineViewSelectionDidChange(m_leftView.get());
    else m_leftView->selectRowIndexes({row}, false);
    for (const YSmartPtr<HVView>& view : m_controlsView->subviews()) {
        if (view->tag() <= 0) continue;
        YSmartPtr<YString> identifier = HVItemString(itemAtTag(view->tag()), "id");
        if (!identifier || !identifier->isEqualToString(itemID)) continue;
        if (HVTextFieldWithErrorSign* container = YCastPtr<HVTextFieldWithErrorSign>(view.get()))
            makeFirstResponder(container->textField());
        else
            makeFirstResponder(view.get());
        return;
    }
}

void HVServerSettingsSheet::validateSettings()
{
    for (const YSmartPtr<HVView>& view : m_viewsWithWarningIndicator)
        if (HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(view.get())) sign->setIsErrorSignShown(false);
    YSmartPtr<YMutableArray> errors = m_settings ? m_settings->validate() : YMutableArray::array();
    for (uint64_t i = 0; errors && i < errors->count(); ++i) {
        const HVSettingsModelValidateError* error = YCastPtr<HVSettingsModelValidateError>(errors->objectAtIndex(i));
        if (!error) continue;
        YLog(kLogTag, this, kYLogLevelDebug, "validation error: %s (%s).", HVSheetText(error->key.get()),
             error->errorKey ? error->errorKey->UTF8String() : "(null)");
        for (const YSmartPtr<HVView>& view : m_viewsWithWarningIndicator) {
            YSmartPtr<YString> identifier = HVItemString(itemAtTag(view->tag()), "id");
            if (identifier && error->key && identifier->isEqualToString(error->key.get()))
                if (HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(view.get()))
                    sign->setIsErrorSignShown(true);
        }
    }
    m_isValid = !errors || errors->count() == 0;
    m_saveButton->setEnabled(m_isValid);
}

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
    for (const auto& icon : kIcons)
        if (iconID && std::string(iconID->UTF8String()) == icon.iconID) return HVServerSettingsImages::imageNamed(icon.image);
    return HVServerSettingsImages::imageNamed(HVServerSettingsImages::kApplicationIconName);
}

bool HVServerSettingsSheet::keyDown(const HVEvent& event)
{
    if ((event.modifierFlags & 0xFFFF0000u) != 0) return false;
    if (event.keyCode == 53) {
        cancel();
        return true;
    }
    if (event.keyCode == 36 || event.keyCode == 76) {
        if (m_isValid) save();
        return true;
    }
    return false;
}

bool HVServerSettingsSheet::controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector)
{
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
