#pragma once
// The peer operations every role shown by a widget shares: geometry, visibility, children,
// focus, tool tip and drags.

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// Peer operations on any widget.
class HVQtWidgetPeer : public virtual HVViewPeer {
public:
    explicit HVQtWidgetPeer(QWidget* widget) : widget_(widget) {}
    ~HVQtWidgetPeer() override;
    QWidget* widget() const { return widget_; }

    void setGeometry(YRect rect) override;
    void setHidden(bool hidden) override;
    void setNeedsDisplay() override;
    void setNeedsLayout() override;
    void addChild(HVViewPeer* child) override;
    void removeFromParent() override;
    void setToolTip(const YString* text) override;
    void setEnabled(bool enabled) override;
    void focus() override;
    void setAcceptsDrops(bool accepts) override;
    // Runs Qt's drag (its own nested event loop) and reports the end when the drop is done.
    void beginDrag(HVDragPasteboard* pasteboard, const HVImage* image, uint64_t operationMask, std::function<void(uint64_t)> ended) override;
    void beginPromisedFilesDrag(HVPromisedFiles* promise, const HVImage* image, uint64_t operationMask,
                                std::function<void(uint64_t)> ended) override;

private:
    QPointer<QWidget> widget_;
    bool hidden_ = false;
};
