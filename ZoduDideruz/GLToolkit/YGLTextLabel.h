#pragma once
// A layer that shows one text drawn with a font and a colour over a background: a bitmap (drawn
// unscaled at the origin, the rest left transparent), else a colour, else transparent. The
// text is drawn with the font at device pixels (the scaled font: size times contents scale
// times font scale, the font itself when that product is exactly 1) into the text rectangle
// times the contents scale, or the whole bitmap when that rectangle is all zero. Measurements
// go through the render manager and are answered in points, rounded up.
//
// Keys: 22 text, 23 font, 24 scaled font (read only), 25 text colour, 26 alignment (0 left,
// 1 right, 2 centre, 3 justified, others left), 27 line-break mode (0 clip, 1 characters,
// 2 words, 3 head, 4 tail, 5 middle, 6 and 7 tail, above 7 words), 28 background bitmap,
// 29 background colour, 30 text rectangle, 31 text option. A change marks the label dirty;
// an equal text, the same font or colour object or an equal rectangle does not.

#include "ZoduDideruz/GLToolkit/YGLLayer.h"

#include "RizuDuvadudova/YRect.h"

class YColor;
class YFont;
class YString;

class YGLTextLabel : public YGLLayer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTextKey = 22;
    static constexpr int32_t kFontKey = 23;
    static constexpr int32_t kScaledFontKey = 24;
    static constexpr int32_t kTextColorKey = 25;
    static constexpr int32_t kAlignmentKey = 26;
    static constexpr int32_t kLineBreakModeKey = 27;
    static constexpr int32_t kBackgroundBitmapKey = 28;
    static constexpr int32_t kBackgroundColorKey = 29;
    static constexpr int32_t kTextRectKey = 30;
    static constexpr int32_t kTextOptionKey = 31;

    static YSmartPtr<YGLTextLabel> create(YGLRenderManager* manager);
    YGLTextLabel();
    ~YGLTextLabel() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setRenderManager(YGLRenderManager* manager) override;
    void applyContentsScale(float scale) override;
    void applyFontScale(float scale) override;
    void drawContent(YRect rect, YBitmapCanvas* canvas) override;

    // --- Public setters (transactions) and getters (newest pending, else applied).
    void setText(YString* text);
    YSmartPtr<YString> text() const;
    void setFont(YFont* font);
    YSmartPtr<YFont> font() const;
    void setTextColor(YColor* color);
    YSmartPtr<YColor> textColor() const;
    void setTextAlignment(int32_t alignment);
    int32_t textAlignment() const;
    void setLineBreakMode(int32_t mode);
    int32_t lineBreakMode() const;
    void setBackgroundBitmap(YBitmap* bitmap);
    YSmartPtr<YBitmap> backgroundBitmap() const;
    void setBackgroundColor(YColor* color);
    YSmartPtr<YColor> backgroundColor() const;
    void setTextRect(YRect rect);
    YRect textRect() const;
    void setTextOption(bool option);
    bool textOption() const;

    // --- Direct operations.
    void applyText(YString* text);
    void applyFont(YFont* font);
    void applyTextColor(YColor* color);
    void applyBackgroundBitmap(YBitmap* bitmap);
    void applyBackgroundColor(YColor* color);
    void applyTextAlignment(int32_t alignment);
    void applyLineBreakMode(int32_t mode);
    void applyTextOption(bool option);
    void applyTextRect(YRect rect);

    // --- Measuring, in points rounded up; (0, 0) without text or font.
    YSize textSize();
    YSize currentTextSize();
    YSize textSizeInSize(YSize size);
    YSize currentTextSizeInSize(YSize size);
    // The frame keeps its origin and takes currentTextSize.
    void sizeToFit();
    // The pending font at the pending scales: the cached scaled font while it still fits.
    YSmartPtr<YFont> currentScaledFont() const;

    YString* appliedText() const { return text_.get(); }
    YFont* appliedFont() const { return font_.get(); }
    YFont* scaledFont() const { return scaledFont_.get(); }

private:
    void updateScaledFont();
    YSize measure(const YString* text, const YFont* font, float contentsScale, int32_t mode, YSize bound);
    int32_t pendingInt(int32_t key, int32_t applied) const;

    YSmartPtr<YString> text_;
    YSmartPtr<YFont> font_;
    YSmartPtr<YFont> scaledFont_;
    YSmartPtr<YColor> textColor_;
    int32_t alignment_ = 2;
    int32_t lineBreakMode_ = 0;
    YSmartPtr<YBitmap> backgroundBitmap_;
    YSmartPtr<YColor> backgroundColor_;
    YRect textRect_;
    bool textOption_ = false;
};
