#pragma once
// A drop-down list on a button: the face shows the selected item's text (a bold 12-point label,
// left-aligned, truncated at the tail) over the face image stretched in three parts around its
// cap fraction; a click opens the list of item buttons in the scene's root, above everything,
// growing downwards from the face and shifted left so as not to pass the root's area. Item images
// are drawn from the item texts by the combobox itself. Keys: 35 items (YArray of YString),
// 36 selected index, 37 expanded.
//
// While open the combobox holds the pointer capture: moves hover the items, an item takes a press
// like a button and selects itself on its release inside (closing the list and telling the
// selection-changed list once), a release outside the face and the list closes it unchanged, and
// so does a new size or scale. A selected index outside the items is ignored.

#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YArray.h"

class YGLCombobox : public YGLButton {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kItemsKey = 35;
    static constexpr int32_t kSelectedIndexKey = 36;
    static constexpr int32_t kExpandedKey = 37;

    static YSmartPtr<YGLCombobox> create(YGLRenderManager* manager);
    YGLCombobox();
    ~YGLCombobox() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    void applyContentsScale(float scale) override;
    void applyFontScale(float scale) override;
    void applyFrame(YRect frame) override;
    bool hitTestMouse(YGLMouseEvent* event) override;
    void handleMouseEvent(YGLMouseEvent* event) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    void click() override;
    // The face images: the button's, then the text is laid out again.
    virtual void applyFaceImage(YBitmap* bitmap);
    virtual void applyFacePressedImage(YBitmap* bitmap);
    virtual void applyFaceDisabledImage(YBitmap* bitmap);
    virtual void applyFaceHoverImage(YBitmap* bitmap);

    YSmartPtr<YArray> items() const;
    void setItems(YArray* items);
    int32_t selectedIndex() const;
    void setSelectedIndex(int32_t index);
    bool isExpanded() const;
    // Opening also puts the list into the root; closing takes it out.
    void setExpanded(bool expanded);
    void applySelectedIndex(int32_t index);
    void applyExpanded(bool expanded);

    YGLTextLabel* label() const { return label_.get(); }
    YGLSceneObject* listHolder() const { return listHolder_.get(); }
    // The item button of that index, or null.
    YSmartPtr<YGLButton> itemButton(int64_t index) const;
    int32_t appliedSelectedIndex() const { return selectedIndex_; }
    bool isExpandedApplied() const { return expanded_; }
    // The 40 floats of the face for its frame and image.
    void faceVertices(float out[40]) const;

    YCallback<YGLCombobox*> selectionChangedCallbacks;

private:
    void rebuildItemButtons();
    void layoutText();
    void drawItemImages();
    void placeList();
    void rebuildFaceModel();
    void drawItemImage(YBitmap* bitmap, YBitmapCanvas* canvas, const YString* text, YFont* font, YColor* textColor,
                       YColor* fill, bool first, bool last, double textX);
    void collapse();
    void dropLayout();
    void itemReleasedInside(YGLControl* item);
    void itemReleasedOutside(YGLControl* item);
    YIntSize faceImageSize() const;

    YSmartPtr<YGLTextLabel> label_;
    YSmartPtr<YArray> items_;
    YSmartPtr<YColor> itemBackground_;
    YSmartPtr<YColor> itemHighlight_;
    int32_t selectedIndex_ = 0;
    bool textNeedsLayout_ = false;
    bool itemsNeedRedraw_ = false;
    bool expanded_ = false;
    YSmartPtr<YGLButton> hoveredItem_;
    YSmartPtr<YGLSceneObject> listHolder_;
    int64_t faceSize_[4] = {-1, -1, -1, -1};
    float capFraction_ = 0.5f;
};
