/*
 * Each user edit asks the role for completions and refills the completer's list, which is shown or
 * hidden to match. A chosen name is joined to the text before the last token, filtered by the
 * role, then written to both the line edit and the role.
 */
#include "Client/Desktop/Sources/Qt/HVQtTokenFieldPeer.h"

#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "RizuDuvadudova/YArray.h"

#include <QAbstractItemView>

HVQtTokenFieldPeer::HVQtTokenFieldPeer(HVTokenField* field) : HVQtTextFieldPeer(field), field_(field)
{
    names_ = new QStringListModel(lineEdit());
    completer_ = new QCompleter(names_, lineEdit());
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    // The offered names are shown as they are; the completer must not filter them again by the
    // line's whole text.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setWidget(lineEdit());
    // After the line edit's own handler, so the field holds the new text when it is asked.
    QObject::connect(lineEdit(), &QLineEdit::textEdited, [this](const QString&) { offerCompletions(); });
    QObject::connect(completer_, qOverload<const QString&>(&QCompleter::activated),
                     [this](const QString& chosen) { complete(chosen); });
}

QString HVQtTokenFieldPeer::textBeforeLastToken() const
{
    const QString text = lineEdit()->text();
    const QString separators = qString(field_->tokenizingCharacterSet());
    // With a comma as separator, "Home,Of" gives "Home,"; with no separator the result is empty
    // and the choice replaces the whole text.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (separators.contains(text.at(i))) return text.left(i + 1);
    return QString();
}

void HVQtTokenFieldPeer::offerCompletions()
{
    YSmartPtr<HVTokenField> keep(field_);
    int64_t selected = -1;
    YSmartPtr<YArray> offered = field_->completionsForLastToken(&selected);
    QStringList names;
    for (uint64_t i = 0; offered && i < offered->count(); ++i)
        if (const YString* name = YCastPtr<YString>(offered->objectAtIndex(i))) names.append(qString(name));
    names_->setStringList(names);
    if (names.isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    completer_->complete();
}

void HVQtTokenFieldPeer::complete(const QString& chosen)
{
    YSmartPtr<HVTokenField> keep(field_);
    const QString text = textBeforeLastToken() + chosen;
    YSmartPtr<YString> filtered = field_->filterProposedText(yString(text).get());
    // A null result refuses the choice and leaves line and role unchanged.
    if (!filtered) return;
    // setText does not emit textEdited, so no new completions are offered here and the role has to
    // be told separately.
    lineEdit()->setText(qString(filtered.get()));
    field_->userDidEdit(filtered.get());
}
