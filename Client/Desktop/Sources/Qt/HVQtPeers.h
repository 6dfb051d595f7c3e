#pragma once
// The Qt peers of the roles: a plain view is a QWidget that paints through the view's drawRect and
// hands its input to the view in AppKit's terms; a text field is a QLineEdit whose edits pass the
// field's formatter and whose command keys reach the field first; a button is a QPushButton; a
// window is a top-level QWidget whose close box, resizes and activation reach the role.

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"
#include "Client/Desktop/Sources/Qt/HVQtDropTarget.h"
#include "Client/Desktop/Sources/Qt/HVQtEventTranslator.h"
#include "Client/Desktop/Sources/Qt/HVQtInputWidget.h"

#include <QLineEdit>
#include <QPointer>
#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include <string_view>

class HVButton;
class HVTextField;
class HVView;
class HVUIWindow;

// The widget shared by every view peer: paints the view's content over what the widget drew.
class HVQtViewWidget : public HVQtInputWidget<QWidget> {
public:
    explicit HVQtViewWidget(HVView* view);
    HVView* view() const { return view_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override { dropTarget_.enter(this, event); }
    void dragMoveEvent(QDragMoveEvent* event) override { dropTarget_.move(this, event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { dropTarget_.leave(); }
    void dropEvent(QDropEvent* event) override { dropTarget_.drop(this, event); }

private:
    HVView* view_;
    HVQtDropTarget dropTarget_;
};

class HVQtLineEdit : public QLineEdit {
public:
    explicit HVQtLineEdit(HVTextField* field);
    HVTextField* field() const { return field_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A field that takes no clicks now passes them on to the widget under it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Only a field being edited, or one that takes clicks, has the editor's own menu: the name of
    // a row leaves a right click to its row's menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

public:
    // A click gives the keyboard only to a field that takes clicks now.
    void refreshFocusPolicy();

private:
    // The AppKit command done the AppKit way; false for those Qt's own keys already do alike.
    bool performStandardCommand(std::string_view selector);
    HVTextField* field_;
    HVQtEventTranslator translator_;
};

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

class HVQtTextFieldPeer : public HVQtWidgetPeer, public HVTextFieldPeer {
public:
    explicit HVQtTextFieldPeer(HVTextField* field);
    HVQtLineEdit* lineEdit() const { return static_cast<HVQtLineEdit*>(widget()); }

    void setText(const YString* text) override;
    void setPlaceholder(const YString* text) override;
    void setEditable(bool editable) override;
    void setSecure(bool secure) override;
    void setBezeled(bool bezeled) override;
    void setDrawsBackground(bool draws) override;
    void setTextStyle(const HVTextStyle& style) override;
    void resignKeyboard() override;
    void moveInsertionPointToEnd() override;

private:
    void restyle();
    bool bezeled_ = true;
    bool drawsBackground_ = true;
    bool editable_ = true;
    HVTextStyle style_;
};

class HVQtButtonPeer : public HVQtWidgetPeer, public HVButtonPeer {
public:
    explicit HVQtButtonPeer(HVButton* button);
    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }

    void setTitle(const YString* title) override;
    void setKeyEquivalent(const YString* key) override;
    void setBordered(bool bordered) override;
    void setState(bool) override {}
};

// A switch or radio button: a QCheckBox or a QRadioButton whose state the role keeps (radio
// buttons are not made exclusive by Qt: their owner turns the others off).
class HVQtToggleButtonPeer : public HVQtWidgetPeer, public HVButtonPeer {
public:
    explicit HVQtToggleButtonPeer(HVButton* button);
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    void setTitle(const YString* title) override;
    void setKeyEquivalent(const YString*) override {}
    void setBordered(bool) override {}
    void setState(bool on) override;
};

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
