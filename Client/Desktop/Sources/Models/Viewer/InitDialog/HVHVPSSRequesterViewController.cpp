/*
 * Sorts the offered sessions into new, console and others, and shows a button for each to choose
 * from. The constructor does the sorting, loadView builds the buttons, and each button carries a
 * tag that says which description it stands for. A click stores that tag in m_selectedIndex, and
 * selectedSessionID later turns it back into a description and its id. The tags given in loadView
 * and the tests in selectedSessionID therefore have to change together.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPSSRequesterViewController.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"

const YClassName HVHVPSSRequesterViewController::kClassName = "HVHVPSSRequesterViewController";

namespace {

constexpr const char* kHVHVPSSRequesterComment = "[Mac] Session Select - label";

YSmartPtr<YString> HVHVPSSRequesterKey(const char* key) { return YString::stringWithUTF8String(key); }

// The description's text for the key; null when it is missing or not a text.
YSmartPtr<YString> HVHVPSSRequesterText(const YDictionary* session, const char* key)
{
    // A null session gives null as well, so callers need not check first.
    return session ? YCast<YString>(session->objectForKey(HVHVPSSRequesterKey(key).get()).get()) : nullptr;
}

} // namespace

HVHVPSSRequesterViewController::HVHVPSSRequesterViewController(const YDictionary* properties)
{
    YSmartPtr<YArray> sessions = properties ? properties->arrayForKey(HVHVPSSRequesterKey("sessions").get()) : nullptr;
    for (uint64_t i = 0; sessions && i < sessions->count(); ++i) {
        // Entries that are not dictionaries are skipped, so m_otherSessDescs holds nothing but
        // dictionaries and loadView can cast its elements back.
        YSmartPtr<YDictionary> session = YCast<YDictionary>(sessions->objectAtIndex(i));
        if (!session) continue;
        // isNew is tested before isConsole, and a later entry of either kind replaces an earlier
        // one. For new, A, console, B the others are A and B at indexes 0 and 1, whatever their
        // places in the property.
        if (boolProperty(session.get(), "isNew"))
            m_newSessDesc = session;
        else if (boolProperty(session.get(), "isConsole"))
            m_consoleSessDesc = session;
        else
            m_otherSessDescs->addObject(session.get());
    }
}

void* HVHVPSSRequesterViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVButton> HVHVPSSRequesterViewController::addSessionButton(const YDictionary* session, YRect frame, int64_t tag)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(frame);
    YSmartPtr<YString> name = HVHVPSSRequesterText(session, "name");
    // Three cases are kept apart: no session at all, a session without a name (blank title, still
    // enabled) and the name of a single backslash, which is shown as the logon screen.
    if (!session) name = YLocalizedString("Not available", kHVHVPSSRequesterComment);
    else if (!name) name = YString::string();
    else if (name->compareCString("\\", kYStringEncodingUTF8) == 0) name = YLocalizedString("Logon Screen", kHVHVPSSRequesterComment);
    button->setTitle(name.get());
    button->setTag(tag);
    button->setEnabled(session != nullptr);
    // The action holds a raw pointer, since a retaining one inside the button's own action would
    // keep the button alive for good. It also holds this, so the controller must be there as long
    // as the button can be clicked.
    HVButton* raw = button.get();
    button->setAction([this, raw](HVControl*) { sessionSelectAction(raw); });
    m_view->addSubview(raw);
    m_buttons.push_back(button);
    return button;
}

void HVHVPSSRequesterViewController::addLabel(const char* text, YRect frame)
{
    m_view->addSubview(makeLabel(text, kHVHVPSSRequesterComment, frame, false).get());
}

void HVHVPSSRequesterViewController::loadView()
{
    auto others = static_cast<double>(m_otherSessDescs->count());
    // With a new session and no others the height is 106 - 8 = 98: the new button sits at 76, the
    // console's label at 38 and its button at 6. Without a new session the height is 60, and label
    // and button keep 38 and 6.
    double height = m_newSessDesc ? 106 : 68;
    if (others > 0) height += 30 + 30 * others;
    height -= 8;
    m_view = YMake<HVView>(YRect{0, 0, 440, height});
    double y = height - 22;
    if (m_newSessDesc) {
        addSessionButton(m_newSessDesc.get(), YRect{-4, height - 22, 448, 22}, -2);
        y = height - 22 - 38;
    }
    addLabel("Session on display:", YRect{0, y, 440, 22});
    addSessionButton(m_consoleSessDesc.get(), YRect{-4, y - 32, 448, 22}, -1);
    y -= 32;
    if (others > 0) {
        addLabel("Other available sessions:", YRect{0, y - 38, 440, 22});
        y -= 38;
        for (uint64_t i = 0; i < m_otherSessDescs->count(); ++i) {
            // The tag is the index in m_otherSessDescs, which is how selectedSessionID finds the
            // session again.
            addSessionButton(YCastPtr<YDictionary>(m_otherSessDescs->objectAtIndex(i)), YRect{-4, y - 30, 448, 22},
                             static_cast<int64_t>(i));
            y -= 30;
        }
    }
}

void HVHVPSSRequesterViewController::sessionSelectAction(HVButton* sender)
{
    // The index is stored before the delegate is told, so a delegate that asks for
    // selectedSessionID at once gets the clicked session. The buttons are disabled first too, so a
    // second click cannot change the choice meanwhile.
    m_selectedIndex = sender->tag();
    disableControls();
    if (m_delegate) m_delegate->requesterEnterPressed();
}

void HVHVPSSRequesterViewController::disableControls()
{
    for (auto& button : m_buttons) button->setEnabled(false);
}

YSmartPtr<YString> HVHVPSSRequesterViewController::selectedSessionID() const
{
    const YDictionary* session = nullptr;
    if (m_selectedIndex == -1) session = m_consoleSessDesc.get();
    else if (m_selectedIndex == -2) session = m_newSessDesc.get();
    else if (m_selectedIndex >= 0 && static_cast<uint64_t>(m_selectedIndex) < m_otherSessDescs->count())
        session = YCastPtr<YDictionary>(m_otherSessDescs->objectAtIndex(static_cast<uint64_t>(m_selectedIndex)));
    return HVHVPSSRequesterText(session, "sessionID");
}
