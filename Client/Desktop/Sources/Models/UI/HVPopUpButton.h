#pragma once
// The pop-up button role: a button that shows one item of a list of titles and offers the others
// in its menu. Choosing an item selects it and sends the action; a list without a selection shows
// nothing. The toolkit half shows the titles as a drop-down list.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"

#include <vector>

class HVPopUpButtonPeer : public virtual HVViewPeer {
public:
    // Every title, shown again whole.
    virtual void setItems(const std::vector<YSmartPtr<YString>>& titles) = 0;
    // -1 shows none.
    virtual void selectItem(int64_t index) = 0;
    // The rows that are separator lines (sent after setItems); the default shows them as empty
    // titles.
    virtual void setSeparators(const std::vector<int64_t>& rows) { (void)rows; }
};

class HVPopUpButton : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    using HVControl::HVControl;
    void* cast(YClassName name) const override;

    void addItemWithTitle(const YString* title);
    // A separator line: a row with an empty title that cannot be chosen.
    void addSeparatorItem();
    bool isSeparatorItemAtIndex(int64_t index) const;
    void removeAllItems();
    int64_t numberOfItems() const { return int64_t(titles_.size()); }
    // Null past the list.
    YString* itemTitleAtIndex(int64_t index) const;
    const std::vector<YSmartPtr<YString>>& itemTitles() const { return titles_; }

    // -1 when none is selected.
    int64_t indexOfSelectedItem() const { return selected_; }
    YString* titleOfSelectedItem() const { return itemTitleAtIndex(selected_); }
    // An index outside the list selects none.
    void selectItemAtIndex(int64_t index);

    // As the user choosing the item: selects it and sends the action; false when the control is
    // disabled or the index is no item's or a separator's.
    bool performSelectItem(int64_t index);
    // From the toolkit: the user chose the item.
    void userSelectedItem(int64_t index);
    // The widest title with room for the arrow.
    YSize intrinsicContentSize() const override;
    bool canBecomeKeyView() const override { return true; }

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;

private:
    HVPopUpButtonPeer* popUpPeer();
    void showItems();

    std::vector<YSmartPtr<YString>> titles_;
    std::vector<int64_t> separators_;
    int64_t selected_ = -1;
};
