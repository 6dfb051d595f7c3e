#pragma once
// The column beside the server list: for the selection a header (name, labels, online dot) and
// one row per action that is not menu-only, the actions after the "_flex" marker grouped at the
// bottom; without actions a centred "No Selection". A row runs its action through the list.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"

class HVAPItem;
class HVScrollableView;
class HVServerAction;
class HVServerListViewController;
class HVStackView;
class HVView;

class HVActionsPaneController : public YObject, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVActionsPaneController(HVServerListViewController* listController);
    ~HVActionsPaneController() override;
    void* cast(YClassName name) const override;

    void cleanup();
    HVView* view();
    HVView* existingView() const;
    HVStackView* stackView() const { return m_stackView; }
    // The actions shown, in list order.
    YArray* actions() const { return m_actions; }

    void setActionsModel(const YArray* actions, const YDictionary* selectionDescription);
    YSmartPtr<HVAPItem> actionItem(HVServerAction* action);
    void itemAction(HVAPItem* item);
    void removeFocus();
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;

private:
    YSmartPtr<HVServerListViewController> m_listController;
    YSmartPtr<HVView> m_scrollView;
    YSmartPtr<HVStackView> m_stackView;
    YSmartPtr<YArray> m_actions;
};
