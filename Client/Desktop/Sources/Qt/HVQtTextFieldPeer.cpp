/*
 * Passes the text field's settings on to one line edit. Bezel and background are also kept as
 * flags, since restyle() works out the look from both together; a setter therefore stores its flag
 * before calling it.
 */
#include "Client/Desktop/Sources/Qt/HVQtTextFieldPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Qt/HVQtFontSize.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QApplication>

HVQtTextFieldPeer::HVQtTextFieldPeer(HVTextField* field) : HVQtWidgetPeer(new HVQtLineEdit(field)) {}

void HVQtTextFieldPeer::setText(const YString* text)
{
    QString value = qString(text);
    // Setting the same text again would move the cursor to the end.
    if (lineEdit()->text() != value) lineEdit()->setText(value);
}

void HVQtTextFieldPeer::setPlaceholder(const YString* text) { lineEdit()->setPlaceholderText(qString(text)); }

void HVQtTextFieldPeer::setEditable(bool editable)
{
    editable_ = editable;
    lineEdit()->setReadOnly(!editable);
    // Comes after the read-only state is set, so that the refresh sees the new state.
    lineEdit()->refreshFocusPolicy();
}

void HVQtTextFieldPeer::resignKeyboard()
{
    // Focus is given up only if this field holds it.
    if (lineEdit()->hasFocus()) lineEdit()->clearFocus();
}

// The false argument moves the cursor without extending a selection.
void HVQtTextFieldPeer::moveInsertionPointToEnd() { lineEdit()->end(false); }

void HVQtTextFieldPeer::selectAllText() { lineEdit()->selectAll(); }

void HVQtTextFieldPeer::setSecure(bool secure) { lineEdit()->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal); }

void HVQtTextFieldPeer::setBezeled(bool bezeled)
{
    bezeled_ = bezeled;
    lineEdit()->setFrame(bezeled);
    restyle();
}

void HVQtTextFieldPeer::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    restyle();
}

void HVQtTextFieldPeer::setTextStyle(const HVTextStyle& style)
{
    style_ = style;
    QFont font = lineEdit()->font();
    HVQtSetFontSize(font, style.fontSize);
    lineEdit()->setFont(font);
    // Any alignment other than center or right falls to the left.
    lineEdit()->setAlignment(style.alignment == HVTextAlignment::center ? Qt::AlignHCenter
                             : style.alignment == HVTextAlignment::right ? Qt::AlignRight : Qt::AlignLeft);
    restyle();
}

void HVQtTextFieldPeer::restyle()
{
    // Starting from the field's current palette keeps its other colours. The base colour comes
    // from the application's palette instead, because the field's own may already be transparent
    // from an earlier call, and drawing the background again has to bring the real colour back.
    QPalette palette = lineEdit()->palette();
    if (!drawsBackground_) palette.setColor(QPalette::Base, Qt::transparent);
    else palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    lineEdit()->setPalette(palette);
    lineEdit()->setAutoFillBackground(false);
    // Without a bezel or background, the field is a label and paints no frame of its own.
    lineEdit()->setFrame(bezeled_);
}
