/*
 * Bridges a Qt plain text editor and its text view role in both directions. Keys become command
 * selectors the role may consume before the editor acts on them. Edits in the editor go to the
 * role as its whole text, while text set through the peer is kept from coming back as an edit.
 */
#include "Client/Desktop/Sources/Qt/HVQtTextViewPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVTextCommands.h"
#include "Client/Desktop/Sources/Qt/HVQtFontSize.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QFontDatabase>
#include <QKeyEvent>

HVQtPlainTextEdit::HVQtPlainTextEdit(HVTextView* view) : view_(view), dropTarget_(view)
{
    setTabChangesFocus(false);
}

void HVQtPlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    HVEvent translated = translator_.keyEvent(*event);
    std::string_view selector = HVTextCommands::selectorForKey(translated.keyCode, translated.modifierFlags);
    // A plain Tab is sent as insertTab: whatever the key table returned; if the role declines it,
    // the editor inserts a tab character.
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) selector = "insertTab:";
    YSmartPtr<HVTextView> keep(view_);
    if (!selector.empty() && view_->doCommandBySelector(selector)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

HVQtTextViewPeer::HVQtTextViewPeer(HVTextView* view) : HVQtWidgetPeer(new HVQtPlainTextEdit(view)), role_(view)
{
    editor()->setAcceptDrops(false);
    QObject::connect(editor(), &QPlainTextEdit::textChanged, [this] {
        // setPlainText emits textChanged too, so without this flag setText would report the
        // program's own text as a user edit.
        if (settingText_) return;
        YSmartPtr<HVTextView> keep(role_);
        role_->userDidEdit(yString(editor()->toPlainText()).get());
    });
}

void HVQtTextViewPeer::setText(const YString* text)
{
    QString value = qString(text);
    // Setting equal text again would reset the cursor and the undo history.
    if (editor()->toPlainText() == value) return;
    settingText_ = true;
    editor()->setPlainText(value);
    settingText_ = false;
}

void HVQtTextViewPeer::setFont(const std::string& family, double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!family.empty()) {
        QFont named(QString::fromStdString(family));
        // Without an exact match Qt would substitute some other family; the system's fixed font
        // stays instead.
        if (named.exactMatch()) font = named;
    }
    if (size > 0) HVQtSetFontSize(font, size);
    editor()->setFont(font);
}

void HVQtTextViewPeer::setAcceptsDrops(bool accepts)
{
    // The drops go to the role: neither the editor nor its viewport inserts them itself.
    editor()->setAcceptDrops(accepts);
    editor()->viewport()->setAcceptDrops(accepts);
}
