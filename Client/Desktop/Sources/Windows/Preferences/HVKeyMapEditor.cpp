#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditor.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/Keymaps/RFBKeymapStrings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVKeyMapEditor::kClassName = "HVKeyMapEditor";

namespace {

constexpr const char* kHVKeyMapEditorTag = "KeyMapEditor";
constexpr double kHVKeyMapEditorWidth = 440;
constexpr double kHVKeyMapEditorHeight = 214;

const uint16_t kHVKeyMapMacKeys[] = {0xFF6A, 0xFF0B};
const uint16_t kHVKeyMapWindowsKeys[] = {0xFF63, 0xFF67, 0xFF7F, 0xFF14, 0xFF61, 0xFF6B};
// The modifier bit of each segment, left to right: Shift, Ctrl, Alt, Cmd.
const uint16_t kHVKeyMapSegmentBits[] = {0x01, 0x04, 0x02, 0x08};
const char16_t kHVKeyMapSegmentSymbols[] = {0x21E7, 0x2303, 0x2325, 0x2318};
// A PC remote's names for them, the last its Windows key.
const char* const kHVKeyMapSegmentPCNames[] = {"Shift", "Ctrl", "Alt", "Win"};
// The modifier of each segment, for the name of the key that gives it here.
const char* const kHVKeyMapSegmentModifiers[] = {"modifier_shift", "modifier_ctrl", "modifier_alt", "modifier_cmd"};

template <size_t N> void HVKeyMapAddKeys(YMutableArray* list, const uint16_t (&keys)[N])
{
    for (uint16_t key : keys) list->addObject(YNumber::numberWithInt(key).get());
}

void HVKeyMapAddFunctionKeys(YMutableArray* list, uint16_t first, uint16_t last)
{
    for (uint16_t key = first; key <= last; ++key) list->addObject(YNumber::numberWithInt(key).get());
}

YSmartPtr<YString> HVKeyMapKeyName(uint16_t keysym)
{
    YSmartPtr<RFBKeymapStrings> names = RFBKeymapStrings::shared();
    return names ? names->nameForKeyCode(keysym) : YString::stringWithFormat("Unknown (%d)", int(keysym));
}

YSmartPtr<HVTextField> HVKeyMapLabel(YRect frame)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(frame);
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = 10;
    label->setTextStyle(style);
    return label;
}

} // namespace

HVKeyMapEditor::HVKeyMapEditor(const YDictionary* properties)
{
    if (properties) {
        m_originalMapping = properties->objectForKeyAs<HVShortcutMapping>(YStr("mapping").get());
        m_isMacServer = properties->boolForKey(YStr("isMacServer").get());
        m_isWinServer = properties->boolForKey(YStr("isWinServer").get());
    }
    buildKeyLists();
    YSmartPtr<YString> described = m_originalMapping ? m_originalMapping->description() : YStr("(null)");
    YLog(kHVKeyMapEditorTag, this, kYLogLevelDebug, "original mapping: %s", described->UTF8String());
    buildWindow();
    awakeFromNib();
}

HVKeyMapEditor::~HVKeyMapEditor()
{
    m_window->setEditor(nullptr);
    for (HVControl* control : std::initializer_list<HVControl*>{
             m_fromModifiersSelector.get(), m_toModifiersSelector.get(), m_fromKeySelector.get(), m_toKeySelector.get(),
             m_okButton.get(), m_cancelButton.get(), m_resetButton.get()})
        control->setAction(nullptr);
}

void* HVKeyMapEditor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVKeyMapEditor::buildKeyLists()
{
    m_fromPredefinedKeys = YMutableArray::array();
    HVKeyMapAddKeys(m_fromPredefinedKeys.get(), kHVKeyMapMacKeys);
    HVKeyMapAddFunctionKeys(m_fromPredefinedKeys.get(), 0xFFBE, 0xFFD0);
    m_toPredefinedKeys = YMutableArray::array();
    if (m_isMacServer) HVKeyMapAddKeys(m_toPredefinedKeys.get(), kHVKeyMapMacKeys);
    if (m_isWinServer) HVKeyMapAddKeys(m_toPredefinedKeys.get(), kHVKeyMapWindowsKeys);
    HVKeyMapAddFunctionKeys(m_toPredefinedKeys.get(), 0xFFBE, 0xFFC9);
    if (m_isMacServer) HVKeyMapAddFunctionKeys(m_toPredefinedKeys.get(), 0xFFCA, 0xFFD0);
}

void HVKeyMapEditor::buildWindow()
{
    // From line, its modifiers and key; the to line below; the buttons along the bottom.
    m_window = YMake<HVKeyMapEditorWindow>(YRect{0, 0, kHVKeyMapEditorWidth, kHVKeyMapEditorHeight});
    m_window->setTitle(YLocalizedString("Keyboard Shortcut", "[Mac] KeyMap editor - window title").get());
    m_window->setContentView(YMake<HVView>(YRect{0, 0, kHVKeyMapEditorWidth, kHVKeyMapEditorHeight}).get());
    m_window->setEditor(this);
    m_fromLabel = HVKeyMapLabel(YRect{20, 174, 400, 18});
    m_fromModifiersSelector = YMake<HVSegmentedControl>(YRect{20, 140, 160, 26});
    m_fromKeySelector = YMake<HVKeyMapEditorKeyBox>(YRect{196, 140, 224, 26});
    m_toLabel = HVKeyMapLabel(YRect{20, 106, 400, 18});
    m_toModifiersSelector = YMake<HVSegmentedControl>(YRect{20, 72, 160, 26});
    m_toKeySelector = YMake<HVKeyMapEditorKeyBox>(YRect{196, 72, 224, 26});
    m_resetButton = YMake<HVButton>(YRect{20, 18, 96, 28});
    m_cancelButton = YMake<HVButton>(YRect{224, 18, 96, 28});
    m_okButton = YMake<HVButton>(YRect{324, 18, 96, 28});
    m_okButton->setKeyEquivalent(YStr("\r").get());
    m_cancelButton->setKeyEquivalent(YStr("\x1b").get());
    HVTextStyle keyStyle;
    keyStyle.fontSize = 10;
    m_fromKeySelector->setTextStyle(keyStyle);
    m_toKeySelector->setTextStyle(keyStyle);
    for (HVSegmentedControl* selector : {m_fromModifiersSelector.get(), m_toModifiersSelector.get()}) {
        selector->setTrackingMode(HVSegmentSwitchTracking::selectAny);
        selector->setSegmentCount(4);
    }
    m_fromModifiersSelector->setAction([this](HVControl*) { fromModifierSelectorAction(); });
    m_toModifiersSelector->setAction([this](HVControl*) { toModifierSelectorAction(); });
    m_fromKeySelector->setAction([this](HVControl*) { fromKeySelectorAction(); });
    m_toKeySelector->setAction([this](HVControl*) { toKeySelectorAction(); });
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    m_resetButton->setAction([this](HVControl*) { resetAction(); });
    HVView* content = m_window->contentView();
    for (HVView* view : std::initializer_list<HVView*>{
             m_fromLabel.get(), m_fromModifiersSelector.get(), m_fromKeySelector.get(), m_toLabel.get(),
             m_toModifiersSelector.get(), m_toKeySelector.get(), m_resetButton.get(), m_cancelButton.get(), m_okButton.get()})
        content->addSubview(view);
}

void HVKeyMapEditor::awakeFromNib()
{
    localizeThis();
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    for (int64_t segment = 0; segment < 4; ++segment) {
        YSmartPtr<YString> symbol = YString::stringWithCharacters(&kHVKeyMapSegmentSymbols[segment], 1);
        // The keys pressed here by their names on this keyboard; the remote's as that computer names
        // them: a Mac in its signs, a PC in its key names.
        YSmartPtr<YString> local = helper ? helper->localModifierName(YStr(kHVKeyMapSegmentModifiers[segment]).get()) : symbol;
        m_fromModifiersSelector->setLabel(local.get(), segment);
        YSmartPtr<YString> remote = symbol;
        if (m_isWinServer && !m_isMacServer) remote = YStr(kHVKeyMapSegmentPCNames[segment]);
        else if (segment == 3 && m_isWinServer) remote = YStr("W");
        m_toModifiersSelector->setLabel(remote.get(), segment);
    }
    for (uint64_t i = 0; i < m_fromPredefinedKeys->count(); ++i)
        m_fromKeySelector->addItemWithObjectValue(
            HVKeyMapKeyName(uint16_t(YCast<YNumber>(m_fromPredefinedKeys->objectAtIndex(i))->intValue())).get());
    for (uint64_t i = 0; i < m_toPredefinedKeys->count(); ++i)
        m_toKeySelector->addItemWithObjectValue(
            HVKeyMapKeyName(uint16_t(YCast<YNumber>(m_toPredefinedKeys->objectAtIndex(i))->intValue())).get());
    if (m_originalMapping)
        resetMapping();
    else
        m_mapping = YMake<HVShortcutMapping>(0, 0, 0, 0, true);
    updateControls();
}

void HVKeyMapEditor::localizeThis()
{
    m_okButton->setTitle(YLocalizedString("OK", "").get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "").get());
    m_resetButton->setTitle(YLocalizedString("Reset", "[Mac] KeyMap editor - button").get());
}

void HVKeyMapEditor::resetMapping()
{
    m_mapping = YCast<HVShortcutMapping>(m_originalMapping->copy().get());
    for (int64_t segment = 0; segment < 4; ++segment) {
        m_fromModifiersSelector->setSelected((m_mapping->fromModifiers & kHVKeyMapSegmentBits[segment]) != 0, segment);
        uint16_t toBit = segment == 3 && m_isWinServer ? 0x10 : kHVKeyMapSegmentBits[segment];
        m_toModifiersSelector->setSelected((m_mapping->toModifiers & toBit) != 0, segment);
    }
    m_fromKeySelector->setStringValue(HVKeyMapKeyName(m_mapping->fromXKeysym).get());
    m_toKeySelector->setStringValue(HVKeyMapKeyName(m_mapping->toXKeysym).get());
}

YSmartPtr<YString> HVKeyMapEditor::sideText(bool from) const
{
    HVKeyMapEditorKeyBox* box = from ? m_fromKeySelector.get() : m_toKeySelector.get();
    if (!box->stringValue() || box->stringValue()->length() == 0)
        return YLocalizedString("Not set", "KeyMap editor - shortcut string");
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    YSmartPtr<YString> text = !helper ? nullptr
                              : from  ? helper->shortcutSourceText(m_mapping.get(), true)
                                      : helper->shortcutTargetText(m_mapping.get(), true);
    return text && text->length() ? text : YStr("???");
}

void HVKeyMapEditor::updateControls()
{
    YSmartPtr<YString> fromFormat = YLocalizedString("From: %@", "KeyMap editor - label; shortcut string");
    YSmartPtr<YString> toFormat = YLocalizedString("To: %@", "KeyMap editor - label; shortcut string");
    m_fromLabel->setStringValue(YString::stringWithFormat(fromFormat->UTF8String(), sideText(true).get()).get());
    m_toLabel->setStringValue(YString::stringWithFormat(toFormat->UTF8String(), sideText(false).get()).get());
    bool keys = m_fromKeySelector->stringValue()->length() && m_toKeySelector->stringValue()->length();
    m_okButton->setEnabled(keys && m_mapping->fromModifiers != 0);
}

uint16_t HVKeyMapEditor::modifiersFromSegments(HVSegmentedControl* selector, bool to) const
{
    uint16_t modifiers = 0;
    for (int64_t segment = 0; segment < 4; ++segment) {
        if (!selector->isSelectedForSegment(segment)) continue;
        modifiers |= segment == 3 && to && m_isWinServer ? 0x10 : kHVKeyMapSegmentBits[segment];
    }
    return modifiers;
}

void HVKeyMapEditor::fromModifierSelectorAction()
{
    m_mapping->fromModifiers = modifiersFromSegments(m_fromModifiersSelector.get(), false);
    updateControls();
}

void HVKeyMapEditor::toModifierSelectorAction()
{
    m_mapping->toModifiers = modifiersFromSegments(m_toModifiersSelector.get(), true);
    updateControls();
}

void HVKeyMapEditor::takeKeyFromList(HVKeyMapEditorKeyBox* box, const YMutableArray* keys, uint16_t* keysym)
{
    for (uint64_t i = 0; i < keys->count(); ++i) {
        uint16_t key = uint16_t(YCast<YNumber>(keys->objectAtIndex(i))->intValue());
        if (!HVKeyMapKeyName(key)->isEqualToString(box->stringValue())) continue;
        *keysym = key;
        updateControls();
        return;
    }
}

void HVKeyMapEditor::fromKeySelectorAction()
{
    takeKeyFromList(m_fromKeySelector.get(), m_fromPredefinedKeys.get(), &m_mapping->fromXKeysym);
}

void HVKeyMapEditor::toKeySelectorAction()
{
    takeKeyFromList(m_toKeySelector.get(), m_toPredefinedKeys.get(), &m_mapping->toXKeysym);
}

void HVKeyMapEditor::keyBoxKeyDownEvent(HVKeyMapEditorKeyBox* box, const HVEvent& event)
{
    uint16_t keysym = 0;
    if (event.keyCode < 0 || event.keyCode > 127 || HVKeymap::keysymForMacKeyCode(uint16_t(event.keyCode), &keysym) != 0) {
        YLog(kHVKeyMapEditorTag, this, kYLogLevelWarn, "bad keyCode: %d.", int(event.keyCode));
        return;
    }
    if (box == m_fromKeySelector.get())
        m_mapping->fromXKeysym = keysym;
    else if (box == m_toKeySelector.get())
        m_mapping->toXKeysym = keysym;
    else
        return;
    box->setStringValue(HVKeyMapKeyName(keysym).get());
    updateControls();
}

void HVKeyMapEditor::endSheet(int64_t code)
{
    YSmartPtr<HVKeyMapEditor> keep(this);
    if (HVUIWindow* parent = m_window->sheetParent())
        parent->endSheet(m_window.get(), code);
    else
        m_window->close();
}

void HVKeyMapEditor::okAction()
{
    YLogAction(kHVKeyMapEditorTag, this, "ok.");
    endSheet(0);
}

void HVKeyMapEditor::cancelAction()
{
    YLogAction(kHVKeyMapEditorTag, this, "cancel.");
    endSheet(1);
}

void HVKeyMapEditor::resetAction()
{
    YLogAction(kHVKeyMapEditorTag, this, "reset.");
    if (m_originalMapping) {
        resetMapping();
    } else {
        m_mapping = YMake<HVShortcutMapping>(0, 0, 0, 0, true);
        for (int64_t segment = 0; segment < 4; ++segment) {
            m_fromModifiersSelector->setSelected(false, segment);
            m_toModifiersSelector->setSelected(false, segment);
        }
        m_fromKeySelector->setStringValue(YString::string().get());
        m_toKeySelector->setStringValue(YString::string().get());
    }
    updateControls();
}
