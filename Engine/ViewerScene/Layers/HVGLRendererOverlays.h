#pragma once
// The overlays a viewer renderer shows over the remote desktop: the local cursor sprite (in the
// desktop's scroll tree), three notifiers on the scene's root (icon, text, combining string), and
// in an overlay tree drawn after the desktop the blinking recording indicator, the reconnect and
// display-sleep dimmer, the connection-info panel, two animated sprites and, on request, a
// panel, a toolbar and a corner button. Made when the renderer is attached, let go when it is
// cleaned up; before and after, every operation does nothing.
//
// The overlays are laid out in the scroll renderer's prepare pass: an operation that changes
// what an overlay shows answers the scroll renderer's flags it needs laid out again (0 for none),
// and the renderer marks them.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVGLBlinkNotifier;
class HVGLConnectionInfoPanel;
class HVGLCursor;
class HVGLNotifier;
class HVGLPanel;
class HVGLReconnectScreen;
class HVGLScrollRenderer;
class HVGLToolbar;
class YBitmap;
class YDictionary;
class YGLAnimatedSprite;
class YGLButton;
class YGLRenderManager;
class YGLRenderTree;
class YString;

class HVGLRendererOverlays {
public:
    HVGLRendererOverlays();
    ~HVGLRendererOverlays();

    // The overlay tree, added to the manager's renderers after the desktop's trees.
    void makeTree(YGLRenderManager* manager);
    void makeOverlays(YGLRenderManager* manager, HVGLScrollRenderer* scroll);
    void drop();

    YGLRenderTree* tree() const;
    HVGLCursor* cursor() const;
    HVGLNotifier* iconNotifier() const;
    HVGLNotifier* textNotifier() const;
    HVGLReconnectScreen* reconnectScreen() const;
    HVGLConnectionInfoPanel* connectionInfoPanel() const;
    YGLButton* connectionInfoCopyButton() const;
    HVGLPanel* panel() const;
    HVGLToolbar* toolbar() const;

    // The toolbar and the panel placed in the view's rectangle; a pinned toolbar takes its
    // height off the rectangle, which is what the desktop has left.
    void layoutBars(YRect& rect);
    // The overlays the flags name laid out in the rectangle (drawing thread).
    void layout(YRect rect, uint32_t flags, HVGLScrollRenderer* scroll);

    void setCursorBitmap(YBitmap* bitmap, YIntPoint hotSpot);
    uint32_t showCursor(float scale);
    // The cursor shown at a point of the desktop's content (pixels from its top-left corner).
    uint32_t placeCursor(YPoint position);
    void hideCursor();
    uint32_t revealCursor();

    uint32_t showIconNotifier(YBitmap* icon, YString* text, YDictionary* style, double fadeIn, double hold,
                              double fadeOut);
    uint32_t showNotifier(YString* text, YDictionary* style, double fadeIn, double hold, double fadeOut);
    uint32_t showPersistentNotifier(YString* text, YDictionary* style, double fadeIn);
    void hideNotifier(double fadeOut);
    uint32_t showCombiningString(YString* text, YDictionary* style);
    void hideCombiningString();
    void setRecordingBitmap(YBitmap* bitmap);
    void setRecordingActive(bool active);
    void setConnectionInfoBitmaps(YBitmap* background, YBitmap* normal, YBitmap* fourth, YBitmap* second);
    void setConnectionInfoCopyTitle(YString* title);
    uint32_t showConnectionInfoPanel(YBitmap* icon, YString* title, YString* subtitle, YString* details);
    void hideConnectionInfoPanel();
    uint32_t setDimmerText(YString* text, bool reconnecting);
    void setReconnectBitmap(YBitmap* bitmap);
    void setDisplaySleepBitmap(YBitmap* bitmap);

    // True when the scene must be laid out again for the new panel.
    bool setPanel(HVGLPanel* panel);
    // The old toolbar leaves the overlay tree and the new one joins it; false before attach.
    bool setToolbar(HVGLToolbar* toolbar);
    YGLButton* cornerButton(YGLRenderManager* manager);

private:
    void placeCursorSprite(HVGLScrollRenderer* scroll);
    void placeCornerButton(YRect rect, HVGLScrollRenderer* scroll);

    YSmartPtr<YGLRenderTree> overlayTree_;
    YSmartPtr<HVGLCursor> cursor_;
    YSmartPtr<YGLAnimatedSprite> largeAnimation_;
    YSmartPtr<YGLAnimatedSprite> smallAnimation_;
    YSmartPtr<HVGLPanel> panel_;
    YSmartPtr<HVGLToolbar> toolbar_;
    YSmartPtr<HVGLNotifier> iconNotifier_;
    YSmartPtr<HVGLNotifier> textNotifier_;
    YSmartPtr<HVGLNotifier> combiningNotifier_;
    YSmartPtr<HVGLReconnectScreen> reconnectScreen_;
    YSmartPtr<HVGLConnectionInfoPanel> connectionInfoPanel_;
    YSmartPtr<HVGLBlinkNotifier> recordingNotifier_;
    YSmartPtr<YGLButton> cornerButton_;
};
