#pragma once
// One grid tile's controller: fills the tile from a cell record (name, address with the cloud
// mark, thumbnail or the system's picture, online dot, star, protocol labels, spinner and
// overlay) and turns a double click, the star and the end of a rename into calls on its
// delegate. The gear is never shown in the grid.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewDelegates.h"
#include "Client/Desktop/Sources/Models/UI/HVCollectionViewItem.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YDictionary.h"

class HVServerCollectionItemContentView;
class HVServerCollectionItemView;

class HVServerCollectionItem : public HVCollectionViewItem, public HVTextFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerCollectionItem();
    void* cast(YClassName name) const override;

    HVServerCollectionItemDelegate* delegate() const { return m_delegate; }
    void setDelegate(HVServerCollectionItemDelegate* delegate) { m_delegate = delegate; }
    YDictionary* representedObject() const { return m_representedObject.get(); }
    void setRepresentedObject(const YDictionary* record) { m_representedObject = const_cast<YDictionary*>(record); }
    HVServerCollectionItemView* itemView() const { return m_view; }
    HVServerCollectionItemContentView* contentView() const;

    void setupControls(const YDictionary* record);
    void setSelected(bool selected) override;
    void mouseUp(const HVEvent& event);
    void matchedAction();
    void settingsAction();
    void controlTextDidEndEditing(HVTextField* field) override;

private:
    YSmartPtr<HVServerCollectionItemView> m_view;
    HVServerCollectionItemDelegate* m_delegate = nullptr;
    YSmartPtr<YDictionary> m_representedObject;
};
