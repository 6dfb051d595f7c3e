#pragma once
// What the grid and its tiles ask of and tell their controller.

#include "RizuDuvadudova/YObject.h"

class HVMenu;
class HVSLCollectionView;
class HVServerCollectionItem;
class YString;

class HVServerCollectionViewDelegate {
public:
    virtual ~HVServerCollectionViewDelegate() = default;
    // Return or keypad Enter.
    virtual void collectionViewDefaultAction(HVSLCollectionView* view) = 0;
    virtual void collectionViewDeleteAction(HVSLCollectionView* view) = 0;
    virtual bool collectionViewCanDelete(HVSLCollectionView* view) = 0;
    virtual bool collectionViewCanDrag(HVSLCollectionView* view) = 0;
    virtual YSmartPtr<HVMenu> collectionViewContextMenu(HVSLCollectionView* view) = 0;
};

class HVServerCollectionItemDelegate {
public:
    virtual ~HVServerCollectionItemDelegate() = default;
    virtual void itemViewDoubleClickAction(HVServerCollectionItem* item) = 0;
    virtual void itemViewMatchedAction(HVServerCollectionItem* item) = 0;
    virtual void itemViewSettingsAction(HVServerCollectionItem* item) = 0;
    virtual void itemViewNameEdited(HVServerCollectionItem* item, const YString* name) = 0;
};
