#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowFieldEditor.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemViewTitleTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewNameTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"

const YClassName HVMainWindowFieldEditor::kClassName = "HVMainWindowFieldEditor";

void* HVMainWindowFieldEditor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMainWindowFieldEditor::fieldDidBeginEditing(HVTextField* field)
{
    if (!field) return;
    m_field = field;
    m_initialString = HVCopyString(field->stringValue());
    m_fieldDrewBackground = field->drawsBackground();
    m_fieldWasBezeled = field->isBezeled();
    const bool tableName = YCastPtr<HVServerTableViewNameTextField>(field) != nullptr;
    // A group's title is edited on its selected row, in that row's colours.
    if (!tableName && !YCastPtr<HVSBTreeItemViewTitleTextField>(field)) return;
    // Over the selected row the edited name shows in a framed field of its own.
    if (tableName) {
        field->setDrawsBackground(true);
        field->setBezeled(true);
    }
    // Once the toolkit has placed the editor, the whole name is selected: typing replaces it,
    // as a rename does on Linux desktops.
    YPerformOnMainThreadAfterDelay(YMakeSelector(this, &HVMainWindowFieldEditor::selectWholeText).get(), 0);
}

void HVMainWindowFieldEditor::fieldDidEndEditing(HVTextField* field)
{
    if (!field || field != m_field) return;
    if (YCastPtr<HVServerTableViewNameTextField>(field)) {
        field->setDrawsBackground(m_fieldDrewBackground);
        field->setBezeled(m_fieldWasBezeled);
    }
    m_field = nullptr;
}

void HVMainWindowFieldEditor::selectWholeText()
{
    if (m_field && m_field->isBeingEdited()) m_field->selectText();
}

bool HVMainWindowFieldEditor::doCommandBySelector(HVTextField* field, std::string_view selector)
{
    if (!field || field != m_field || !field->isBeingEdited()) return false;
    HVUIWindow* window = field->window();
    if (!window) return false;
    YSmartPtr<HVMainWindowFieldEditor> keep(this);
    if (selector == "insertNewline:") {
        window->endEditingFor(nullptr);
        return true;
    }
    if (selector == "cancelOperation:") {
        field->setStringValue(m_initialString);
        window->endEditingFor(nullptr);
        return true;
    }
    return false;
}
