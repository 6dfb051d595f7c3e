#include "Client/Desktop/Sources/Qt/HVQtLineEdit.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVTextCommands.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtPeersDrawing.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>

#include <algorithm>

namespace {

// Every edit of the line edit passes the field's formatter: refused, taken, or replaced by the
// formatter's text (a long paste is cut).
class FormatterValidator : public QValidator {
public:
    FormatterValidator(HVTextField* field, QObject* parent) : QValidator(parent), field_(field) {}
    State validate(QString& input, int& position) const override
    {
        if (!field_->formatter()) return Acceptable;
        YSmartPtr<YString> taken = field_->filterProposedText(yString(input).get());
        if (!taken) return Invalid;
        QString text = qString(taken.get());
        if (text != input) {
            input = text;
            position = std::min<int>(position, static_cast<int>(text.size()));
        }
        return Acceptable;
    }

private:
    HVTextField* field_;
};

} // namespace

HVQtLineEdit::HVQtLineEdit(HVTextField* field) : field_(field)
{
    setValidator(new FormatterValidator(field, this));
    QObject::connect(this, &QLineEdit::textEdited, [this](const QString& text) { field_->userDidEdit(yString(text).get()); });
    QObject::connect(this, &QLineEdit::editingFinished, [this] { field_->userDidEndEditing(); });
}

bool HVQtLineEdit::event(QEvent* event)
{
    // Qt gives the keyboard on a press before the field sees it: the policy is brought up to
    // date while the pointer comes in.
    if (event->type() == QEvent::Enter) refreshFocusPolicy();
    // Tab and Backtab are commands too, before Qt moves the focus with them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            if (key->isAccepted()) return true;
            // Nobody took it: Qt moves the focus on, once. Left unaccepted, the key would go on
            // to the views around the field, and each would move it one widget further.
            key->accept();
        }
    }
    return QLineEdit::event(event);
}

void HVQtLineEdit::keyPressEvent(QKeyEvent* event)
{
    HVEvent translated = translator_.keyEvent(*event);
    if (HVApplication::shared()->hookEvent(translated, field_->window())) return;
    if (HVUIWindow* owner = field_->window(); owner && owner->takeFieldKeyDown(field_, translated)) {
        event->accept();
        return;
    }
    std::string_view selector = HVTextCommands::selectorForKey(translated.keyCode, translated.modifierFlags);
    YSmartPtr<HVTextField> keep(field_);
    event->accept();
    if (!selector.empty() && field_->doCommandBySelector(selector)) return;
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    // Return and Escape that nobody took have been offered to the window's buttons already.
    if (selector == "insertNewline:" || selector == "cancelOperation:") return;
    if (!selector.empty() && performStandardCommand(selector)) return;
    QLineEdit::keyPressEvent(event);
}

bool HVQtLineEdit::performStandardCommand(std::string_view selector)
{
    // AppKit's meaning of the commands where Qt's keys differ (Option moves by word, Command to
    // the ends of the line).
    constexpr std::string_view kModify = "AndModifySelection:";
    bool select = selector.size() > kModify.size() && selector.substr(selector.size() - kModify.size()) == kModify;
    std::string_view base = select ? selector.substr(0, selector.size() - kModify.size()) : selector;
    if (base == "moveWordLeft") cursorWordBackward(select);
    else if (base == "moveWordRight") cursorWordForward(select);
    else if (base == "moveToBeginningOfLine" || base == "moveToBeginningOfDocument" || base == "moveUp") home(select);
    else if (base == "moveToEndOfLine" || base == "moveToEndOfDocument" || base == "moveDown") end(select);
    else if (selector == "deleteWordBackward:" && !isReadOnly()) {
        cursorWordBackward(true);
        del();
    } else if (selector == "deleteWordForward:" && !isReadOnly()) {
        cursorWordForward(true);
        del();
    } else if (selector == "deleteToBeginningOfLine:" && !isReadOnly()) {
        home(true);
        del();
    } else
        return false;
    return true;
}

void HVQtLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    // The translator follows the modifier keys through their releases.
    HVEvent translated = translator_.keyEvent(*event);
    if (HVApplication::shared()->hookEvent(translated, field_->window())) return;
    YSmartPtr<HVTextField> keep(field_);
    field_->keyUp(translated);
    QLineEdit::keyReleaseEvent(event);
}

void HVQtLineEdit::refreshFocusPolicy()
{
    setFocusPolicy(field_->isEditable() && field_->acceptsClick() ? Qt::StrongFocus : Qt::NoFocus);
}

void HVQtLineEdit::focusInEvent(QFocusEvent* event)
{
    // Qt gave the keyboard to a field of a table row that the table did not hand it to (a press,
    // or the focus chain while rows are remade), or to one that waits for reuse outside any
    // window: it stays with the window's first responder.
    if (!field_->window() || !field_->acceptsClick()) {
        refreshFocusPolicy();
        clearFocus();
        HVUIWindow* owner = field_->window();
        if (auto* view = owner ? YCastPtr<HVView>(owner->firstResponder()) : nullptr)
            if (view != field_ && view->hasPeer()) view->peer()->focus();
        return;
    }
    QLineEdit::focusInEvent(event);
    YSmartPtr<HVTextField> keep(field_);
    if (!isReadOnly()) field_->userDidBeginEditing();
    refreshFocusPolicy();
}

void HVQtLineEdit::focusOutEvent(QFocusEvent* event)
{
    translator_.reset();
    QLineEdit::focusOutEvent(event);
    refreshFocusPolicy();
}

void HVQtLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (!field_->acceptsClick()) return event->ignore();
    QLineEdit::mousePressEvent(event);
}

void HVQtLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!field_->acceptsClick()) return event->ignore();
    QLineEdit::mouseDoubleClickEvent(event);
}

void HVQtLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!field_->acceptsClick()) return event->ignore();
    QLineEdit::mouseMoveEvent(event);
}

void HVQtLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (!field_->acceptsClick()) return event->ignore();
    QLineEdit::mouseReleaseEvent(event);
}

void HVQtLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!field_->acceptsClick()) return event->ignore();
    QLineEdit::contextMenuEvent(event);
}

void HVQtLineEdit::paintEvent(QPaintEvent* event)
{
    const HVTextStyle& style = field_->textStyle();
    const bool elides = style.truncatesTail && !style.wraps && !hasFocus() &&
                        fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 4;
    if (elides) {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        const QRect inner = contentsRect().adjusted(2, 0, -2, 0);
        int alignment = style.alignment == HVTextAlignment::center ? Qt::AlignHCenter
                        : style.alignment == HVTextAlignment::right ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(inner, alignment | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, inner.width()));
    } else if (field_->isEditable() || !style.wraps) {
        QLineEdit::paintEvent(event);
    } else {
        // A line edit shows one line: a wrapping label paints its lines itself.
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        int alignment = style.alignment == HVTextAlignment::center ? Qt::AlignHCenter
                        : style.alignment == HVTextAlignment::right ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(rect(), alignment | Qt::AlignTop | Qt::TextWordWrap, text());
    }
    HVQtPeersDrawView(this, field_, event->rect());
}
