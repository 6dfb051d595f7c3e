#pragma once
// One row of the server list in list mode, 100 points high: the thumbnail (1.33 times as wide as
// high), the name (editable only in a stored group), the address with the cloud mark of a cloud
// entry, the badge bar with the online dot and the protocol labels, and the star of a found
// computer with a stored twin. While a session of the entry is under way the thumbnail is dimmed
// and its spinner turns. Every refill rebuilds the badges and the star from the record alone.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YDictionary.h"

class HVImage;
class HVServerImageView;
class HVServerListAddressView;
class HVServerListStarButton;
class HVServerListStatusAndProtocolsView;
class HVServerTableItemViewNameTextField;
class HVStackView;

class HVServerTableItemView : public HVView, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerTableItemView();
    void* cast(YClassName name) const override;

    YDictionary* serverItem() const { return m_serverItem.get(); }
    void setServerItem(const YDictionary* record);
    HVServerTableItemViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(HVServerTableItemViewDelegate* delegate) { m_delegate = delegate; }
    // Fills every part from the record; nothing without one.
    void setupForServerItem();
    bool isContextMenuShown() const;

    HVServerImageView* imageView() const { return m_imageView; }
    HVServerTableItemViewNameTextField* nameTextField() const { return m_nameTextField; }
    HVServerListAddressView* addressTextField() const { return m_addressTextField; }
    HVServerListStarButton* matchedButton() const { return m_matchedButton; }
    HVView* contentView() const { return m_contentView; }
    HVServerListStatusAndProtocolsView* statusAndProtocolsInfoView() const { return m_statusAndProtocolsInfoView; }
    HVStackView* buttonsView() const { return m_buttonsView; }

    void setBackgroundStyle(int64_t style) override;
    void controlTextDidEndEditing(HVTextField* field) override;
    void matchedAction();
    void layout() override;

private:
    void setupLayout();
    void clearStatusAndProtocolsInfoView();
    void clearButtonsView();
    void setupMatchStatus();
    void setupStatusButton();
    void setupProtocols();
    void setupProgressIndicator();
    bool flag(const char* key) const;

    YSmartPtr<HVServerImageView> m_imageView;
    YSmartPtr<HVServerTableItemViewNameTextField> m_nameTextField;
    YSmartPtr<HVServerListAddressView> m_addressTextField;
    YSmartPtr<HVServerListStarButton> m_matchedButton;
    YSmartPtr<HVView> m_contentView;
    YSmartPtr<HVServerListStatusAndProtocolsView> m_statusAndProtocolsInfoView;
    YSmartPtr<HVStackView> m_buttonsView;
    YSmartPtr<YDictionary> m_serverItem;
    HVServerTableItemViewDelegate* m_delegate = nullptr;
};
