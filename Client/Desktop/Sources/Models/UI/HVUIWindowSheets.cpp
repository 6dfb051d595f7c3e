#include "Client/Desktop/Sources/Models/UI/HVUIWindowSheets.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

HVUIWindowSheets::HVUIWindowSheets() = default;

HVUIWindowSheets::~HVUIWindowSheets() = default;

bool HVUIWindowSheets::attach(HVUIWindow* sheet, std::function<void(int64_t)> completion)
{
    if (!sheet || sheet_) return false;
    sheet_ = sheet;
    completion_ = std::move(completion);
    return true;
}

bool HVUIWindowSheets::detach(HVUIWindow* sheet, std::function<void(int64_t)>* completion)
{
    if (!sheet || sheet != sheet_.get()) return false;
    *completion = std::move(completion_);
    // Moved-from functions are left valid but unspecified: no completion stays behind.
    completion_ = nullptr;
    sheet_ = nullptr;
    return true;
}
