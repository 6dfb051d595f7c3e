/*
 * Gives up the stored handler before running it, so a repeated answer finds none.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowPanelCompletion.h"

const YClassName HVMainWindowPanelCompletion::kClassName = "HVMainWindowPanelCompletion";

void* HVMainWindowPanelCompletion::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMainWindowPanelCompletion::completed(YObject* result)
{
    // Keeps this object alive should the handler release the last other reference.
    YSmartPtr<HVMainWindowPanelCompletion> keep(this);
    Handler handler = std::move(m_handler);
    // A moved-from std::function is left unspecified, so it is emptied explicitly.
    m_handler = nullptr;
    if (handler) handler(YCastPtr<YArray>(result));
}
