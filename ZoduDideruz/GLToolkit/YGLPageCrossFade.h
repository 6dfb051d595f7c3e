#pragma once
// The full-view fade with which a page tree jumps between pages that are not neighbours: it
// fades in over the duration, tells its observers to switch to the target page while the view is
// covered, and fades out again. Starts while a fade runs only change the target page.
//
// Keys: 21 fade duration (a float, -1 while idle), 22 target page (signed 64-bit, -1), 23 colour
// (a YColor; none draws white faded with the alpha).

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YCallback.h"

class YColor;

class YGLPageCrossFade : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kDurationKey = 21;
    static constexpr int32_t kTargetPageKey = 22;
    static constexpr int32_t kColorKey = 23;
    static constexpr int32_t kFlatEffect = 4;

    static YSmartPtr<YGLPageCrossFade> create(YGLRenderManager* manager);
    ~YGLPageCrossFade() override;
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;

    void start(int64_t page, float duration, float delay);
    YSmartPtr<YColor> color() const;
    void setColor(YColor* color);
    // The fade's duration while one runs, else -1.
    float duration() const { return duration_; }
    int64_t targetPage() const;
    // Told the target page when the view is covered.
    YCallback<int64_t> pageObservers;

private:
    void animationEnded(YGLObject* object, int32_t key);

    float duration_ = -1.0f;
    int64_t targetPage_ = -1;
    YSmartPtr<YColor> color_;
};
