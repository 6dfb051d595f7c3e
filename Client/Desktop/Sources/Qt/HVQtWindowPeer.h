#pragma once
// The peer of a window: a top-level QWidget whose close box, resizes and activation reach the
// role, with its tab bar, menu bar and toolbar above the content.

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

class HVUIWindow;

class HVQtWindowWidget;

class HVQtWindowPeer : public HVWindowPeer {
public:
    explicit HVQtWindowPeer(HVUIWindow* window);
    ~HVQtWindowPeer() override;
    QWidget* widget() const;

    void setGeometry(YRect rect) override;
    void setTitle(const YString* title) override;
    void setContent(HVViewPeer* content) override;
    void show() override;
    void hide() override;
    void showAsSheetOf(HVWindowPeer* parent) override;
    void setFullScreen(bool fullScreen) override;
    void setKeyboardGrabbed(bool grabbed) override;
    void setMainMenu(HVMenu* menu) override;
    void menuBarSubmenusChanged() override;
    void setToolbar(HVToolbar* toolbar) override;
    void setBorderless(bool borderless) override;
    void setOpaque(bool opaque) override;
    void orderFront() override;
    void prepareOffscreen() override;
    void miniaturize() override;
    void setToolbarHiddenInFullScreen(bool hidden) override;
    void setToolbarRevealedInFullScreen(bool revealed) override;
    void setKeyViewLoop(const std::vector<HVViewPeer*>& loop) override;
    double heightAboveContent() const override;
    HVEdgeInsets frameInsets() const override;
    void setTabs(const std::vector<std::string>& titles, size_t selected) override;
    bool placedGeometry(YRect* topLeftRect) const override;

private:
    static constexpr QPoint kOffscreenOrigin{-30000, -30000};
    QPoint sheetOrigin(QSize size) const;
    QPointer<HVQtWindowWidget> widget_;
    QPointer<QWidget> content_;
    QRect geometry_;
    bool offscreen_ = false;
    // The window a sheet hangs from while it is shown as one.
    QPointer<QWidget> sheetParent_;
};
