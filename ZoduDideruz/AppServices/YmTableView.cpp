#include "ZoduDideruz/AppServices/YmTableView.h"

#include "ZoduDideruz/AppServices/MYmTableViewRemoveAction.h"


const YClassName YmTableView::kClassName = "YmTableView";

void* YmTableView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YmTableView::isDeleteKey(uint16_t keyCode)
{
    return keyCode == kDeleteKeyCode || keyCode == kForwardDeleteKeyCode;
}

bool YmTableView::keyDown(const YmKeyEvent& event)
{
    if (!isDeleteKey(event.keyCode)) {
        m_isDeleteKeyPressed = false;
        return true;
    }
    if (!event.isRepeat) m_isDeleteKeyPressed = true;
    return false;
}

bool YmTableView::keyUp(const YmKeyEvent& event)
{
    if (!isDeleteKey(event.keyCode) || event.isRepeat || !m_isDeleteKeyPressed) return true;
    MYmTableViewRemoveAction* action = YCastPtr<MYmTableViewRemoveAction>(delegate_);
    if (!action) return true;
    m_isDeleteKeyPressed = false;
    YSmartPtr<YmTableView> keep(this);
    action->tableViewRemoveAction(this);
    return false;
}
