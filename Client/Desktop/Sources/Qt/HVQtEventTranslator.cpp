/*
 * Builds an HVEvent from a Qt key or mouse event. Keys go through the member keys_, which takes
 * press or release, a scan code and a keysym, and gives back the type, key code and modifier
 * flags; the local table merely supplies a keysym when an event brings no native codes. Mouse
 * events are worked out from the event type and buttons, and read keys_ for Caps Lock alone. Key
 * and mouse events of one keyboard therefore have to pass through the same object, or that flag is
 * missing from the mouse events.
 */
#include "Client/Desktop/Sources/Qt/HVQtEventTranslator.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <iterator>

namespace {

struct QtKeysym {
    int key;
    uint32_t keysym;
};

// The Qt keys of the table's named rows (letters, digits and punctuation are their Latin-1 code).
constexpr QtKeysym kQtKeysyms[] = {
    {Qt::Key_Escape, 0xff1b},   {Qt::Key_Backspace, 0xff08}, {Qt::Key_Tab, 0xff09},     {Qt::Key_Backtab, 0xff09},
    {Qt::Key_Return, 0xff0d},   {Qt::Key_Enter, 0xff8d},     {Qt::Key_Delete, 0xffff},  {Qt::Key_Insert, 0xff63},
    {Qt::Key_Home, 0xff50},     {Qt::Key_End, 0xff57},       {Qt::Key_PageUp, 0xff55},  {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Left, 0xff51},     {Qt::Key_Up, 0xff52},        {Qt::Key_Right, 0xff53},   {Qt::Key_Down, 0xff54},
    {Qt::Key_Shift, 0xffe1},    {Qt::Key_Control, 0xffe3},   {Qt::Key_Alt, 0xffe9},     {Qt::Key_Meta, 0xffeb},
    {Qt::Key_CapsLock, 0xffe5}, {Qt::Key_NumLock, 0xff7f},   {Qt::Key_Menu, 0xff67},    {Qt::Key_Space, ' '},
};

} // namespace

// The table goes first because it holds keys the ranges below leave out, such as Space, which is
// 0x20 and so just under the printable range.
uint32_t HVQtEventTranslator::keysymForQtKey(int key)
{
    for (const QtKeysym& entry : kQtKeysyms)
        if (entry.key == key) return entry.keysym;
    // Qt numbers F1 to F12 in a row, as the keysyms are: F5 is 4 past F1 and gives 0xffbe + 4 =
    // 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 0xffbe + static_cast<uint32_t>(key - Qt::Key_F1);
    // Qt names a letter key by its capital, while the keysym wanted is the small letter: 'A'
    // (0x41) becomes 0x61, and '5' stays 0x35.
    if (key > 0x20 && key < 0x7f) return static_cast<uint32_t>(key >= 'A' && key <= 'Z' ? key + 32 : key);
    return 0;
}

HVEvent HVQtEventTranslator::keyEvent(const QKeyEvent& event)
{
    quint32 xKeyCode = event.nativeScanCode();
    // The lower bound keeps the unsigned subtraction from wrapping and the upper one keeps the
    // result in 16 bits: 38 gives 30, 0x10007 gives 0xffff, and anything outside counts as no scan
    // code (0).
    uint16_t scanCode = xKeyCode > 8 && xKeyCode < 0x10000 + 8 ? static_cast<uint16_t>(xKeyCode - 8) : 0;
    uint32_t keysym = event.nativeVirtualKey();
    // A native keysym wins even without a scan code; the Qt key is asked when both are missing.
    if (scanCode == 0 && keysym == 0) keysym = keysymForQtKey(event.key());
    // A keypad key made up without native codes still names the keypad.
    if (scanCode == 0 && event.key() == Qt::Key_Enter) keysym = 0xff8d;
    bool pressed = event.type() == QEvent::KeyPress;
    HVKeyEventTranslator::Result result = keys_.translate(pressed, scanCode, keysym);
    HVEvent out;
    out.type = result.type;
    out.keyCode = result.keyCode;
    out.modifierFlags = result.modifierFlags;
    out.isARepeat = event.isAutoRepeat();
    // The text stays in a local because utf16() points into its buffer; size() counts the same
    // UTF-16 units.
    QString text = event.text();
    out.characters = YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(text.utf16()),
                                                   static_cast<uint64_t>(text.size()));
    return out;
}

HVEvent HVQtEventTranslator::mouseEvent(const QMouseEvent& event, double contentHeight) const
{
    HVEvent out;
    Qt::MouseButton button = event.button();
    Qt::MouseButtons held = event.buttons();
    out.buttonNumber = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 3;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        out.type = button == Qt::LeftButton ? kHVEventLeftMouseDown
                 : button == Qt::RightButton ? kHVEventRightMouseDown : kHVEventOtherMouseDown;
        // Qt sends a double click in place of the second press, so that press is the one that
        // counts 2.
        out.clickCount = event.type() == QEvent::MouseButtonDblClick ? 2 : 1;
        break;
    case QEvent::MouseButtonRelease:
        out.type = button == Qt::LeftButton ? kHVEventLeftMouseUp
                 : button == Qt::RightButton ? kHVEventRightMouseUp : kHVEventOtherMouseUp;
        out.clickCount = 1;
        break;
    default:
        // Qt reports no single button for a move, so the held buttons decide, left before right
        // before the others: with left and right both down it is a left drag.
        if (held & Qt::LeftButton) {
            out.type = kHVEventLeftMouseDragged;
            out.buttonNumber = 0;
        } else if (held & Qt::RightButton) {
            out.type = kHVEventRightMouseDragged;
            out.buttonNumber = 1;
        } else if (held != Qt::NoButton) {
            out.type = kHVEventOtherMouseDragged;
            out.buttonNumber = held & Qt::MiddleButton ? 2 : 3;
        } else {
            out.type = kHVEventMouseMoved;
        }
        break;
    }
    // The modifiers the server reports with the pointer event: a key pressed while another widget
    // had the keyboard is held here too. Caps Lock as this keyboard follows it.
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Qt's keyboard modifiers have no Caps Lock flag, so it is taken from the key state, masked so
    // that the other modifiers come from the event alone.
    out.modifierFlags = keys_.modifierFlags() & kHVEventModifierCapsLock;
    if (modifiers & Qt::ShiftModifier) out.modifierFlags |= kHVEventModifierShift;
    if (modifiers & Qt::ControlModifier) out.modifierFlags |= kHVEventModifierControl;
    if (modifiers & Qt::AltModifier) out.modifierFlags |= kHVEventModifierOption;
    if (modifiers & Qt::MetaModifier) out.modifierFlags |= kHVEventModifierCommand;
    QPointF position = event.position();
    // With a height of 100, a point 30 below the top ends up 70 above the bottom; x is unchanged.
    out.locationInWindow = YPoint{position.x(), contentHeight - position.y()};
    return out;
}
