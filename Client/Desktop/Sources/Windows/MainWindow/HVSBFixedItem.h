#pragma once
// The base of the sidebar's three fixed items (cloud account, quick connect, Nearby): it paints
// the selection in the sidebar's colours, turns a press and release into its action (leaving the
// item in between cancels the click) and asks its delegate for the context menu. A change of the
// appearance sets the selected state again, so each item recolours its texts at once.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"
#include "Client/Desktop/Sources/Models/UI/HVControl.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVSBFixedItem;

class HVSBFixedItemDelegate {
public:
    virtual ~HVSBFixedItemDelegate() = default;
    // The item's context menu; null for none.
    virtual YSmartPtr<HVMenu> contextMenuForItem(HVSBFixedItem* item) = 0;
};

class HVSBFixedItem : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    HVSBFixedItem();
    ~HVSBFixedItem() override;
    void* cast(YClassName name) const override;

    // Not retained: the sidebar controller owns its items.
    void setDelegate(HVSBFixedItemDelegate* delegate) { m_delegate = delegate; }
    HVSBFixedItemDelegate* delegate() const { return m_delegate; }
    bool isSelected() const { return m_isSelected; }
    virtual void setSelected(bool selected);
    bool isClicked() const { return m_isClicked; }
    void setClicked(bool clicked);
    // The fixed height the sidebar gives the item.
    virtual double itemHeight() const = 0;
    // The delegate's menu for the item, or null.
    YSmartPtr<HVMenu> contextMenu();

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    void mouseDown(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;
    void rightMouseDown(const HVEvent& event) override;

protected:
    // A label of the items: not editable, no background, no border, the system font at the size.
    static YSmartPtr<HVTextField> makeLabel(double fontSize,
                                            HVTextAlignment alignment = HVTextAlignment::left);
    static void setLabelColor(HVTextField* label, HVColorValue color);
    // The label's height at its font (its text's, or one line's when empty).
    static double labelHeight(const HVTextField* label);

private:
    bool isInside(const HVEvent& event) const;

    HVSBFixedItemDelegate* m_delegate = nullptr;
    bool m_isClicked = false;
    bool m_isSelected = false;
    int64_t m_appearanceObserver = 0;
};
