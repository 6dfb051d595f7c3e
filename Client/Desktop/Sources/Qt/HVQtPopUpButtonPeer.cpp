/*
 * Puts a QComboBox behind two roles, one with a plain list and one with an editable line. Calls
 * from the role change the box, and a user's choice travels back through the activated signal to
 * userSelectedItem. HVQtPopUpFill replaces the list for both. Separators are marks on the list's
 * items, so they have to be set again after new titles.
 */
#include "Client/Desktop/Sources/Qt/HVQtPopUpButtonPeer.h"

#include "Client/Desktop/Sources/Qt/HVQtFontSize.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

namespace {

void HVQtPopUpFill(QComboBox* box, const std::vector<YSmartPtr<YString>>& titles)
{
    QSignalBlocker quiet(box);
    // The line edit of an editable box keeps its text while the list changes.
    QString text = box->isEditable() ? box->currentText() : QString();
    box->clear();
    for (const YSmartPtr<YString>& title : titles) box->addItem(qString(title.get()));
    if (box->isEditable()) {
        // The first item added to an empty box becomes current and its title enters the line edit.
        // Index -1 empties the line again, so the saved text goes back last: with "ab" typed and a
        // new list of "x" and "y", the line holds "x", then nothing, then "ab".
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

} // namespace

HVQtPopUpButtonPeer::HVQtPopUpButtonPeer(HVPopUpButton* button) : HVQtWidgetPeer(new QComboBox), button_(button)
{
    QObject::connect(comboBox(), qOverload<int>(&QComboBox::activated), [this](int index) {
        // This reference keeps the role alive until its handler returns, even if the handler lets
        // go of the last other one.
        YSmartPtr<HVPopUpButton> keep(button_);
        button_->userSelectedItem(index);
    });
}

void HVQtPopUpButtonPeer::setItems(const std::vector<YSmartPtr<YString>>& titles) { HVQtPopUpFill(comboBox(), titles); }

void HVQtPopUpButtonPeer::selectItem(int64_t index)
{
    QSignalBlocker quiet(comboBox());
    // Index -1 shows no choice: with three items, 2 picks the last and 3 clears the selection.
    comboBox()->setCurrentIndex(index >= 0 && index < comboBox()->count() ? int(index) : -1);
}

void HVQtPopUpButtonPeer::setSeparators(const std::vector<int64_t>& rows)
{
    // The marking QComboBox::insertSeparator gives its own separators: drawn as a line, and
    // neither selectable nor enabled in the list.
    QSignalBlocker quiet(comboBox());
    auto* model = qobject_cast<QStandardItemModel*>(comboBox()->model());
    for (int64_t row : rows) {
        if (row < 0 || row >= comboBox()->count()) continue;
        comboBox()->setItemData(int(row), QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
        if (QStandardItem* item = model ? model->item(int(row)) : nullptr)
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
}

HVQtComboBoxPeer::HVQtComboBoxPeer(HVComboBox* box) : HVQtWidgetPeer(new QComboBox), box_(box)
{
    comboBox()->setEditable(true);
    comboBox()->setInsertPolicy(QComboBox::NoInsert);
    lineEdit_ = new HVQtLineEdit(box);
    // The box owns the line edit from here.
    comboBox()->setLineEdit(lineEdit_);
    // setLineEdit gives the line a default completer, so its removal has to come afterwards.
    comboBox()->setCompleter(nullptr);
    QObject::connect(comboBox(), qOverload<int>(&QComboBox::activated), [this](int index) {
        YSmartPtr<HVComboBox> keep(box_);
        box_->userSelectedItem(index);
    });
}

void HVQtComboBoxPeer::setItems(const std::vector<YSmartPtr<YString>>& items) { HVQtPopUpFill(comboBox(), items); }

void HVQtComboBoxPeer::setText(const YString* text)
{
    QString value = qString(text);
    // Setting even the same text would move the cursor to the end and drop the selection and undo
    // history.
    if (lineEdit_->text() != value) lineEdit_->setText(value);
}

void HVQtComboBoxPeer::setPlaceholder(const YString* text) { lineEdit_->setPlaceholderText(qString(text)); }

void HVQtComboBoxPeer::setEditable(bool editable)
{
    lineEdit_->setReadOnly(!editable);
    lineEdit_->refreshFocusPolicy();
}

void HVQtComboBoxPeer::setTextStyle(const HVTextStyle& style)
{
    QFont font = comboBox()->font();
    HVQtSetFontSize(font, style.fontSize);
    comboBox()->setFont(font);
}

void HVQtComboBoxPeer::resignKeyboard()
{
    if (lineEdit_->hasFocus()) lineEdit_->clearFocus();
}

void HVQtComboBoxPeer::moveInsertionPointToEnd() { lineEdit_->end(false); }
