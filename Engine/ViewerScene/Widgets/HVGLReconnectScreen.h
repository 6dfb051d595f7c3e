#pragma once
// The screen shown over the whole scene while a session reconnects or the remote display
// sleeps: a dimmed dark grey with one icon (the spinner or the still icon, whichever the owner
// shows) centred above a white text. It blocks gestures until the owner says otherwise.

#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

class HVGLReconnectScreen : public HVGLDimmer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr float kFontSize = 13;

    // Made hidden, with both icons hidden.
    static YSmartPtr<HVGLReconnectScreen> create(YGLRenderManager* manager);
    HVGLReconnectScreen() = default;
    void* cast(YClassName name) const override;

    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;

    // From the drawing pass; nothing unless the screen is shown. The screen takes the root's
    // frame.
    void layout(YRect view);
    using YGLSceneObject::layout;

    HVGLSpinner* spinner() const { return spinner_.get(); }
    YGLSprite* icon() const { return icon_.get(); }
    YGLTextLabel* label() const { return label_.get(); }

private:
    YSmartPtr<HVGLSpinner> spinner_;
    YSmartPtr<YGLSprite> icon_;
    YSmartPtr<YGLTextLabel> label_;
};
