#pragma once
// The view of a scanner row in the sidebar's tree: the tinted icon, the title (cut at its end
// with an ellipsis) and the server-count badge. Without a badge the badge takes no width, so the
// title ends 17 points before the right edge; an editable title ends 8 points before the badge.
// The row's background style colours title, badge and icon (emphasised: the selected colours).

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemIconView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemViewTitleTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVSBTreeItemView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVSBTreeItemView(YRect frame = {});
    void* cast(YClassName name) const override;

    HVSBTreeItemViewTitleTextField* titleField() const { return m_titleField; }
    HVTextField* serverCountBadge() const { return m_serverCountBadge; }
    HVSBTreeItemIconView* scannerIcon() const { return m_scannerIcon; }
    void setNameEditable(bool editable);
    bool serverCountBadgeVisible() const { return m_serverCountBadgeVisible; }
    void setServerCountBadgeVisible(bool visible);
    void setupConstraints();
    void setBackgroundStyle(int64_t style) override;
    void layout() override { setupConstraints(); }

private:
    bool m_serverCountBadgeVisible = false;
    YSmartPtr<HVSBTreeItemViewTitleTextField> m_titleField;
    YSmartPtr<HVTextField> m_serverCountBadge;
    YSmartPtr<HVSBTreeItemIconView> m_scannerIcon;
};
