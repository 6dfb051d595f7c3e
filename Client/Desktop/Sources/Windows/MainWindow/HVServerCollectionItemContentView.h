#pragma once
// The content of a grid tile: the thumbnail on top (its picture on the bottom edge), a row with
// the name and the star and gear buttons, and a row with the address, the online dot and the
// protocol labels. A selected tile is filled with the grid's selection colour; its name can be
// edited only while the tile is selected and belongs to a stored group.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVPictureView;
class HVServerCollectionViewNameTextField;
class HVServerImageView;
class HVServerListAddressView;
class HVServerListStarButton;
class HVStackView;
class HVTextField;

class HVServerCollectionItemContentView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerCollectionItemContentView();
    void* cast(YClassName name) const override;

    void setSelected(bool selected);
    bool isSelected() const { return m_isSelected; }
    void setIsStored(bool stored);
    bool isStored() const { return m_isStored; }
    void setIsOnline(bool online);
    void setHasMatched(bool matched);
    void setHasSettings(bool settings);

    HVServerCollectionViewNameTextField* nameTextField() const { return m_nameTextField; }
    HVServerImageView* imageView() const { return m_imageView; }
    HVServerListAddressView* addressTextField() const { return m_addressTextField; }
    HVTextField* protocolsTextField() const { return m_protocolsTextField; }
    HVPictureView* onlineStatusImageView() const { return m_onlineStatusImageView; }
    HVServerListStarButton* matchedButton() const { return m_matchedButton; }
    HVServerListStarButton* settingsButton() const { return m_settingsButton; }
    HVStackView* topStackView() const { return m_topStackView; }
    HVStackView* bottomStackView() const { return m_bottomStackView; }

    void layout() override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    void updateNameEditing();
    void layoutBottomRow();

    YSmartPtr<HVServerImageView> m_imageView;
    YSmartPtr<HVStackView> m_topStackView;
    YSmartPtr<HVStackView> m_bottomStackView;
    YSmartPtr<HVServerCollectionViewNameTextField> m_nameTextField;
    YSmartPtr<HVServerListAddressView> m_addressTextField;
    YSmartPtr<HVTextField> m_protocolsTextField;
    YSmartPtr<HVPictureView> m_onlineStatusImageView;
    YSmartPtr<HVServerListStarButton> m_matchedButton;
    YSmartPtr<HVServerListStarButton> m_settingsButton;
    bool m_isSelected = false;
    bool m_isStored = false;
};
