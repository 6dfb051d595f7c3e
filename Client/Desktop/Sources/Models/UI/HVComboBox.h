#pragma once
// The combo-box role: an editable text field with a list of texts beside it. Choosing a text of
// the list makes it the field's text and sends the action; typing edits the text as in any
// field. The toolkit half shows the field with a drop-down list.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

#include <vector>

// A combo box's peer is a text field's peer as well.
class HVComboBoxPeer : public virtual HVViewPeer {
public:
    // Every text of the list, shown again whole.
    virtual void setItems(const std::vector<YSmartPtr<YString>>& items) = 0;
};

class HVComboBox : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;

    void addItemWithObjectValue(const YString* text);
    void removeAllItems();
    int64_t numberOfItems() const { return int64_t(items_.size()); }
    // Null past the list.
    YString* itemObjectValueAtIndex(int64_t index) const;

    // As the user choosing the text of the list: it becomes the field's text, then the action;
    // false when the control is disabled or the index is no item's.
    bool performSelectItem(int64_t index);
    // From the toolkit: the user chose the item.
    void userSelectedItem(int64_t index) { performSelectItem(index); }
    YSize intrinsicContentSize() const override;

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;

private:
    HVComboBoxPeer* comboPeer();

    std::vector<YSmartPtr<YString>> items_;
};
