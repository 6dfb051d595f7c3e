#pragma once
// The native window an OpenGL view draws in: a child window of the view's widget (through a
// window container), with a context of its own that draws straight into the window. Qt's
// OpenGL widget draws into a frame buffer of its own that Qt then composes with the rest of the
// window at every frame, which on a software renderer costs several times the frame itself;
// here a frame is drawn once and shown as it is. The window's surface has no depth or stencil
// buffer (the scenes draw in painter's order), which also lets a software renderer copy
// texture rectangles row by row.
//
// The window takes no input and no focus: the pointer, the keys, the wheel and drops reach the
// view's widget under it, as with any view.
//
// Showing a frame: where GLX can copy part of the back buffer to the window, the back buffer is
// never swapped, so it keeps its pixels from one frame to the next (keepsBackBuffer), a frame
// shows only the area it drew, and an expose is answered from the back buffer without drawing.
// Elsewhere a frame swaps and the next one draws everything.
//
// What it reports to the view: the context made (with the window's surface, before it shows),
// the target invalidated (the first expose, a new size, an expose the back buffer cannot
// answer), a draw wanted (those and setNeedsDisplay), each frame shown, a move to another
// screen. Main thread only.

#include "RizuDuvadudova/YIntRect.h"

#include <QWindow>

#include <memory>

class HVOpenGLView;
class QOpenGLContext;
struct YGLHostPixelFormat;

class HVQtOpenGLWindow : public QWindow {
public:
    HVQtOpenGLWindow(HVOpenGLView* view, const YGLHostPixelFormat& pixelFormat);
    ~HVQtOpenGLWindow() override;
    // The view is going: nothing more is reported to it. Its host is closed by then.
    void detachView() { view_ = nullptr; }

    // Null until the window's surface is made.
    QOpenGLContext* context() const { return context_.get(); }
    bool makeCurrent();
    // Shows what was drawn since the last frame: the area in pixels from the bottom-left corner,
    // or the whole window. With a swap, only the whole window can be shown.
    void present(const YIntRect* area);
    bool keepsBackBuffer() const { return copiesSubBuffer_; }
    // Asks for a draw of the view on the loop's next turn.
    void requestDraw() { requestUpdate(); }
    // The window's size in pixels.
    YIntSize pixelSize() const;

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool makeContext();
    void invalidateAndDraw();

    HVOpenGLView* view_;
    std::unique_ptr<QOpenGLContext> context_;
    bool copiesSubBuffer_ = false;
    // The back buffer holds a whole frame of the window's present size.
    bool backBufferWhole_ = false;
    // The window changed size since the back buffer was last swapped.
    bool sizeChanged_ = false;
    YIntSize shownSize_{0, 0};
};
