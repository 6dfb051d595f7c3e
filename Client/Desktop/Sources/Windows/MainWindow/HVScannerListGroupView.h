#pragma once
// The view of a section row of the sidebar's tree: the group's name (shown in capitals by the
// sidebar). Its hide-and-show button stays hidden: entering and leaving the view do nothing, and
// the sidebar expands and collapses its sections itself.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YDictionary.h"

class HVScannerListGroupView;

class HVScannerListGroupViewDelegate {
public:
    virtual ~HVScannerListGroupViewDelegate() = default;
    virtual bool groupViewIsExpanded(HVScannerListGroupView* view) = 0;
    virtual void groupViewCollapseAction(HVScannerListGroupView* view) = 0;
    virtual void groupViewExpandAction(HVScannerListGroupView* view) = 0;
};

class HVScannerListGroupView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVScannerListGroupView(YRect frame = {});
    void* cast(YClassName name) const override;

    // Not retained.
    void setDelegate(HVScannerListGroupViewDelegate* delegate) { m_delegate = delegate; }
    HVScannerListGroupViewDelegate* delegate() const { return m_delegate; }
    // The section row's dictionary, not retained (the tree holds it).
    void setItem(YDictionary* item) { m_item = item; }
    YDictionary* item() const { return m_item; }
    HVTextField* groupTextField() const { return m_groupTextField; }
    HVButton* hideAndShowButton() const { return m_hideAndShowButton; }
    void hideAndShowAction();
    void doMouseExited();
    void layout() override;

private:
    YSmartPtr<HVButton> m_hideAndShowButton;
    HVScannerListGroupViewDelegate* m_delegate = nullptr;
    YSmartPtr<HVTextField> m_groupTextField;
    YDictionary* m_item = nullptr;
};
