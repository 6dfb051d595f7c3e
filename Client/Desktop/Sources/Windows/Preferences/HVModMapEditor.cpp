/*
 * Edits a modifier mapping through eight pop-up buttons, one for each local key. The constructor
 * reads the properties, builds the controls, fills them and selects the items that match a copy of
 * the given dictionary. From then on the pop-ups hold the state: mapping() computes its result
 * from their selected indexes, not from the copy. OK and Cancel differ only in the code they end
 * the sheet with, so the caller decides by that code whether to use mapping().
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVModMapEditor.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVModMapEditor::kClassName = "HVModMapEditor";

namespace {

constexpr const char* kHVModMapEditorTag = "ModMapEditor";
constexpr double kHVModMapEditorWidth = 480;
constexpr double kHVModMapEditorHeight = 330;

// `local` is the key in the dictionary and `identity` the modifier that key stands for when the
// dictionary has no entry. Right Alt, for instance, is stored under "modifier_alt_right" but by
// default means "modifier_alt".
struct HVModMapRow {
    const char* local;
    const char* identity;
    bool right;
};
// The order is that of selector() and label(). Left and right keys must alternate, because
// buildWindow puts rows 2n and 2n + 1 on one line.
const HVModMapRow kHVModMapRows[8] = {
    {"modifier_cmd", "modifier_cmd", false},     {"modifier_cmd_right", "modifier_cmd", true},
    {"modifier_alt", "modifier_alt", false},     {"modifier_alt_right", "modifier_alt", true},
    {"modifier_ctrl", "modifier_ctrl", false},   {"modifier_ctrl_right", "modifier_ctrl", true},
    {"modifier_shift", "modifier_shift", false}, {"modifier_shift_right", "modifier_shift", true},
};

YSmartPtr<YString> HVModMapTitle(const char* modifier)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    return helper ? helper->modifierSymbolName(YStr(modifier).get()) : YStr(modifier);
}

// The local key a row maps, by the name of this keyboard's key.
YSmartPtr<YString> HVModMapLocalTitle(const char* modifier)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    return helper ? helper->localModifierName(YStr(modifier).get()) : YStr(modifier);
}

YSmartPtr<YString> HVModMapWinTitle()
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    return helper ? helper->modifierDisplayName(YStr("modifier_win").get()) : YLocalizedString("Win", "[Mac] KeyMap modifier");
}

} // namespace

HVModMapEditor::HVModMapEditor(const YDictionary* properties)
{
    if (properties) {
        m_originalMapping = properties->dictionaryForKey(YStr("mapping").get());
        m_isMacServer = properties->boolForKey(YStr("isMacServer").get());
        m_isWinServer = properties->boolForKey(YStr("isWinServer").get());
    }
    // The flags must be read before this point, since the first item of each pop-up depends on
    // m_isMacServer, and the controls must exist before awakeFromNib fills them.
    buildWindow();
    awakeFromNib();
}

HVModMapEditor::~HVModMapEditor()
{
    // The actions capture a plain `this`, and a button may be held by others for longer than the
    // editor lives.
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVModMapEditor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVModMapEditor::buildWindow()
{
    // The hint on top, the left keys in one column and the right keys in the other, the buttons
    // at the bottom right.
    m_window = YMake<HVUIWindow>(YRect{0, 0, kHVModMapEditorWidth, kHVModMapEditorHeight});
    m_window->setTitle(YLocalizedString("Modifier Keys", "[Mac] ModMap editor - window title").get());
    m_window->setContentView(YMake<HVView>(YRect{0, 0, kHVModMapEditorWidth, kHVModMapEditorHeight}).get());
    HVView* content = m_window->contentView();
    m_hint = YMake<HVTextField>(YRect{20, 214, 440, 96});
    m_hint->setEditable(false);
    m_hint->setBezeled(false);
    m_hint->setDrawsBackground(false);
    HVTextStyle wrapping;
    wrapping.wraps = true;
    wrapping.fontSize = 10;
    m_hint->setTextStyle(wrapping);
    content->addSubview(m_hint.get());
    for (size_t row = 0; row < 8; ++row) {
        double x = kHVModMapRows[row].right ? 250 : 20;
        // Integer division gives both keys of a pair the same height: rows 0 and 1 are at 172,
        // rows 6 and 7 at 172 - 3 * 34 = 70.
        double y = 172 - double(row / 2) * 34;
        m_labels[row] = YMake<HVTextField>(YRect{x, y + 4, 96, 18});
        m_labels[row]->setEditable(false);
        m_labels[row]->setBezeled(false);
        m_labels[row]->setDrawsBackground(false);
        HVTextStyle right;
        right.alignment = HVTextAlignment::right;
        right.fontSize = 10;
        m_labels[row]->setTextStyle(right);
        m_selectors[row] = YMake<HVPopUpButton>(YRect{x + 100, y, 110, 26});
        content->addSubview(m_labels[row].get());
        content->addSubview(m_selectors[row].get());
    }
    m_cancelButton = YMake<HVButton>(YRect{264, 18, 96, 28});
    m_okButton = YMake<HVButton>(YRect{364, 18, 96, 28});
    m_okButton->setKeyEquivalent(YStr("\r").get());
    m_cancelButton->setKeyEquivalent(YStr("\x1b").get());
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
    content->addSubview(m_cancelButton.get());
    content->addSubview(m_okButton.get());
}

void HVModMapEditor::awakeFromNib()
{
    localizeThis();
    // The order of the items is a contract with indexForMapping and mappingForIndex: 0 is Cmd or
    // Win, 1 Alt, 2 Ctrl, 3 Shift, 4 None. A change here must be made in both.
    for (const YSmartPtr<HVPopUpButton>& selector : m_selectors) {
        selector->addItemWithTitle(m_isMacServer ? HVModMapTitle("modifier_cmd").get() : HVModMapWinTitle().get());
        selector->addItemWithTitle(HVModMapTitle("modifier_alt").get());
        selector->addItemWithTitle(HVModMapTitle("modifier_ctrl").get());
        selector->addItemWithTitle(HVModMapTitle("modifier_shift").get());
        selector->addItemWithTitle(YLocalizedString("None", "[Mac] ModMap editor - selector").get());
    }
    // The items have to be in place and the copy made before updateControls can select by index.
    resetMapping();
    updateControls();
}

void HVModMapEditor::localizeThis()
{
    m_hint->setStringValue(
        YLocalizedString("Map the modifiers of this computer to the remote machine. If you want to keep a modifier (and "
                         "all shortcuts that use it) here, set its mapping to \u201CNone\u201D. For example, you may "
                         "want to map left Super to remote \u2318 or Win key, but keep right Super here for the "
                         "desktop's own shortcuts, like Super+Tab.",
                         "ModMap editor - hint")
            .get());
    YSmartPtr<YString> left = YLocalizedString("Left %@:", "[Mac] ModMap editor - label; modifier");
    YSmartPtr<YString> right = YLocalizedString("Right %@:", "[Mac] ModMap editor - label; modifier");
    for (size_t row = 0; row < 8; ++row) {
        // The identity is looked up, not the local name, because the side comes from the format:
        // row 1 takes the title of "modifier_cmd" and becomes "Right Super:" where that key is
        // called Super.
        YSmartPtr<YString> title = HVModMapLocalTitle(kHVModMapRows[row].identity);
        YString* format = kHVModMapRows[row].right ? right.get() : left.get();
        m_labels[row]->setStringValue(YString::stringWithFormat(format->UTF8String(), title.get()).get());
    }
    m_okButton->setTitle(YLocalizedString("OK", "").get());
    m_cancelButton->setTitle(YLocalizedString("Cancel", "").get());
}

void HVModMapEditor::resetMapping()
{
    // A copy, so the caller's dictionary stays as it was; without one the editor starts from an
    // empty mapping.
    m_mapping = m_originalMapping ? YMutableDictionary::dictionaryWithDictionary(m_originalMapping.get())
                                  : YMutableDictionary::dictionary();
}

int64_t HVModMapEditor::indexForMapping(const YString* name) const
{
    std::string text = name ? name->UTF8String() : "";
    if (text == (m_isMacServer ? "modifier_cmd" : "modifier_win")) return 0;
    if (text == "modifier_alt") return 1;
    if (text == "modifier_ctrl") return 2;
    if (text == "modifier_shift") return 3;
    if (text == "modifier_null") return 4;
    // Null and names that the list lacks land on the first item. A Windows profile relies on this:
    // a Command row without an entry has the value "modifier_cmd", matches nothing above and so
    // shows Win.
    return 0;
}

YSmartPtr<YString> HVModMapEditor::mappingForIndex(int64_t index) const
{
    switch (index) {
    case 0: return YStr(m_isMacServer ? "modifier_cmd" : "modifier_win");
    case 1: return YStr("modifier_alt");
    case 2: return YStr("modifier_ctrl");
    case 3: return YStr("modifier_shift");
    // Covers None at index 4 and any index outside the list.
    default: return YStr("modifier_null");
    }
}

void HVModMapEditor::updateControls()
{
    for (size_t row = 0; row < 8; ++row) {
        YSmartPtr<YString> value = m_mapping->stringForKey(YStr(kHVModMapRows[row].local).get());
        // A missing entry means that the key keeps its identity, the counterpart of the rows
        // mapping() leaves out.
        if (!value) value = YStr(kHVModMapRows[row].identity);
        m_selectors[row]->selectItemAtIndex(indexForMapping(value.get()));
    }
}

YSmartPtr<YMutableDictionary> HVModMapEditor::mapping() const
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    for (size_t row = 0; row < 8; ++row) {
        YSmartPtr<YString> value = mappingForIndex(m_selectors[row]->indexOfSelectedItem());
        // Rows at their identity are left out. With the first item selected, left Cmd gives
        // "modifier_cmd" on a Mac profile and is skipped, but "modifier_win" on a Windows profile
        // and is stored. An empty Windows dictionary therefore comes back with two entries, one
        // for each Command key.
        if (value->isEqualToString(YStr(kHVModMapRows[row].identity).get())) continue;
        result->setObjectForKey(value.get(), YStr(kHVModMapRows[row].local).get());
    }
    return result;
}

void HVModMapEditor::endSheet(int64_t code)
{
    // Ending the sheet may run the caller's completion, which may drop the last reference to this
    // editor; this one holds it until the method returns.
    YSmartPtr<HVModMapEditor> keep(this);
    // Without a parent there is no one to receive the code, so the window just closes.
    if (HVUIWindow* parent = m_window->sheetParent())
        parent->endSheet(m_window.get(), code);
    else
        m_window->close();
}

void HVModMapEditor::okAction()
{
    YLogAction(kHVModMapEditorTag, this, "ok.");
    endSheet(0);
}

void HVModMapEditor::cancelAction()
{
    YLogAction(kHVModMapEditorTag, this, "cancel.");
    endSheet(1);
}
