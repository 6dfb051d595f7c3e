#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogListSearchView.h"

#include "RizuDuvadudova/YLocalizedString.h"

const YClassName HVChatDialogListSearchView::kClassName = "HVChatDialogListSearchView";

HVChatDialogListSearchView::HVChatDialogListSearchView() : m_searchField(YMake<HVTextField>(YRect{14, 10, 222, 22}))
{
    m_searchField->setPlaceholderString(YLocalizedString("Search", "[Mac] Chat Window - search field placeholder"));
    addSubview(m_searchField.get());
}

void* HVChatDialogListSearchView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVChatDialogListSearchView::layout()
{
    m_searchField->setFrame(YRect{14, 10, std::max(0.0, bounds().width - 28), std::max(0.0, bounds().height - 20)});
}
