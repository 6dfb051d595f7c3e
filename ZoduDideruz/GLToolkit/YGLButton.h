#pragma once
// The toolkit's push button: a control that shows one of eight images (normal, pressed, disabled
// and hover, for the unselected and the selected state; keys 23 to 30, each uploaded once into
// its own texture), chosen every prepare pass from the enabled, selected, highlighted and hovered
// flags, falling back along the table in chooseTexture. Touches and the left mouse button press
// it (the mouse with the pointer capture held until the release); a release inside clicks it
// (flipping the selected flag first when it toggles), a release outside, or the pointer leaving
// the view while pressed, fires the released-outside list instead. Hover events set the hovered
// flag. A disabled button ignores every event but still shows its disabled image.
//
// Keys: 31 highlighted (drawn pressed), 32 selected, 33 toggles, 34 hovered (set by the button).
// The sprite's bitmap (13) follows the unselected normal image for its size and layout only.

#include "ZoduDideruz/GLToolkit/YGLControl.h"

class YGLButton : public YGLControl {
    Y_DECLARE_CLASS_NAME()
public:
    // Texture and image order: the selected set (normal, pressed, disabled, hover), then the
    // unselected one; image i has key 23 + i.
    enum Image { kSelectedNormal, kSelectedPressed, kSelectedDisabled, kSelectedHover, kNormal, kPressed, kDisabled,
                 kHover, kImageCount };
    static constexpr int32_t kFirstImageKey = 23;
    static constexpr int32_t kHighlightedKey = 31;
    static constexpr int32_t kSelectedKey = 32;
    static constexpr int32_t kTogglesKey = 33;
    static constexpr int32_t kHoveredKey = 34;

    static YSmartPtr<YGLButton> create(YGLRenderManager* manager);
    YGLButton() = default;
    ~YGLButton() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void handleTouchEvent(YGLMultiTouchEvent* event) override;
    void handleMouseEvent(YGLMouseEvent* event) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    void applyFilteringMode(YGLTextureFilteringMode mode) override;
    // Only kept for the size: the images have their own textures.
    void applyBitmap(YBitmap* bitmap) override;
    // Disabling also clears the hovered flag at once.
    void setEnabledDirect(bool enabled) override;
    // The button's action: the control's clicked list, then the button's own.
    virtual void click();

    // The image setters take the set: true the selected one. The unselected normal image also
    // becomes the sprite's bitmap.
    void setImageBitmap(YBitmap* bitmap, bool selected);
    void setSecondLayerBitmap(YBitmap* bitmap, bool selected);
    void setThirdLayerBitmap(YBitmap* bitmap, bool selected);
    void setFourthLayerBitmap(YBitmap* bitmap, bool selected);
    YSmartPtr<YBitmap> imageBitmap(bool selected) const;
    YSmartPtr<YBitmap> secondLayerBitmap(bool selected) const;
    YSmartPtr<YBitmap> thirdLayerBitmap(bool selected) const;
    YSmartPtr<YBitmap> fourthLayerBitmap(bool selected) const;
    // Direct forms: store, make the image's texture when there is none, upload.
    void applyImageBitmap(YBitmap* bitmap, bool selected);
    void applySecondLayerBitmap(YBitmap* bitmap, bool selected);
    void applyThirdLayerBitmap(YBitmap* bitmap, bool selected);
    void applyFourthLayerBitmap(YBitmap* bitmap, bool selected);

    bool isHighlighted() const;
    void setHighlighted(bool highlighted);
    bool isSelected() const;
    void setSelected(bool selected);
    bool togglesSelection() const;
    void setTogglesSelection(bool toggles);
    bool isHovered() const;
    // The toggles flag at once, without a transaction (owners building their buttons).
    void applyTogglesSelection(bool toggles) { toggles_ = toggles; }
    bool isSelectedApplied() const { return selected_; }
    bool isHighlightedApplied() const { return highlighted_; }
    bool isHoveredApplied() const { return hovered_; }

    // What the flags show now: an image index, or kImageCount for none.
    int chooseTexture() const;
    YGLTexture* imageTexture(int image) const { return textures_[image].get(); }

    YCallback<YGLButton*> buttonClickedCallbacks;
    YCallback<YGLButton*> tappedCallbacks;

protected:
    void applyImage(int image, YBitmap* bitmap);
    void fireButton(YCallback<YGLButton*>& callbacks);

private:
    static int imageIndex(int layer, bool selected) { return (selected ? 0 : 4) + layer; }
    bool flag(int32_t key, bool applied) const;
    void setFlag(int32_t key, bool value);
    YSmartPtr<YBitmap> image(int layer, bool selected) const;
    void setImage(int layer, YBitmap* bitmap, bool selected);
    // The first of the images whose texture exists, kImageCount for none.
    int firstExisting(std::initializer_list<int> images) const;
    void releaseInside();

    YSmartPtr<YGLTexture> textures_[kImageCount];
    YSmartPtr<YBitmap> bitmaps_[kImageCount];
    bool highlighted_ = false;
    bool selected_ = false;
    bool toggles_ = false;
    bool hovered_ = false;
};
