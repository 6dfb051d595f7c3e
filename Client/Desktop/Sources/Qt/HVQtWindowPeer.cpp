#include "Client/Desktop/Sources/Qt/HVQtWindowPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuBarStyle.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"
#include "Client/Desktop/Sources/Qt/HVQtPeersDrawing.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "RizuDuvadudova/YLocalizedString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The top-level widget of a window: the tab bar of its tab group and the application's menu bar
// above a body that holds the content view, so the window's frame is the body's.
class HVQtWindowWidget : public QWidget {
public:
    explicit HVQtWindowWidget(HVUIWindow* window)
        : window_(window), tabs_(new QTabBar(this)), bar_(new QMenuBar(this)), tools_(new QToolBar(this)),
          body_(new QWidget(this))
    {
        makeTabBar();
        bar_->setStyle(HVQtMenuBarStyle::forBar(bar_));
        bar_->hide();
        tools_->hide();
        tools_->setMovable(false);
        tools_->setFloatable(false);
        // A toolbar the user may customise offers its palette where the user right-clicks it.
        tools_->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(tools_, &QWidget::customContextMenuRequested, tools_, [this](const QPoint& at) {
            if (!toolbar_ || !toolbar_->allowsUserCustomization()) return;
            QMenu menu(tools_);
            QAction* customise = menu.addAction(QString::fromUtf8(
                YLocalizedString("Customize Toolbar...", "Toolbar - context menu item")->UTF8String()));
            if (menu.exec(tools_->mapToGlobal(at)) == customise && toolbar_) toolbar_->runCustomizationPalette();
        });
    }
    QMenuBar* menuBar() const { return bar_; }
    QTabBar* tabBar() const { return tabs_; }
    // The group's tabs, rebuilt only when their titles changed (a tab the user is dragging along
    // the bar keeps its place).
    void setTabs(const std::vector<std::string>& titles, size_t selected)
    {
        QStringList wanted, shown;
        for (const std::string& title : titles) wanted << QString::fromStdString(title);
        for (int i = 0; i < tabs_->count(); ++i) shown << tabs_->tabText(i);
        const QSignalBlocker quiet(tabs_);
        if (wanted != shown) {
            while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
            for (const QString& title : wanted) tabs_->addTab(title);
            pressedTab_ = -1;
            detaching_ = false;
        }
        if (!titles.empty()) tabs_->setCurrentIndex(int(selected));
        tabsWanted_ = !titles.empty();
        showTools();
    }
    QToolBar* toolBar() const { return tools_; }
    // Shows the toolbar's items in the tool bar: each item's control, a flexible space as an
    // expanding gap.
    void setToolbar(HVToolbar* toolbar)
    {
        // The items' widgets belong to their views' peers: out of their holders before those go.
        for (const QPointer<QWidget>& placed : placed_)
            if (placed) placed->setParent(nullptr);
        placed_.clear();
        tools_->clear();
        toolbar_ = toolbar;
        bool shown = toolbar && toolbar->isVisible();
        if (shown) {
            for (const YSmartPtr<HVToolbarItem>& item : toolbar->items()) {
                if (item->isFlexibleSpace()) {
                    auto* space = new QWidget;
                    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
                    tools_->addWidget(space);
                    continue;
                }
                if (item->isSpace()) {
                    auto* gap = new QWidget;
                    gap->setFixedWidth(16);
                    tools_->addWidget(gap);
                    continue;
                }
                HVView* view = item->view();
                auto* peer = view ? dynamic_cast<HVQtWidgetPeer*>(view->peer()) : nullptr;
                if (!peer || !peer->widget()) continue;
                QWidget* control = peer->widget();
                control->setFixedSize(static_cast<int>(view->frame().width), static_cast<int>(view->frame().height));
                auto* holder = new QWidget;
                // The item keeps its control's size and only the flexible spaces take what the
                // row leaves: a holder that may grow takes a share as soon as its control's own
                // layout reports room to expand, as it does when the row is built again.
                holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                auto* layout = new QHBoxLayout(holder);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(control);
                control->setVisible(!view->isHidden());
                holder->setEnabled(item->isEnabled());
                placed_.push_back(control);
                tools_->addWidget(holder);
            }
        }
        toolsWanted_ = shown;
        showTools();
    }
    // In full screen the window is the screen's: the bar hidden there leaves the frame alone, and
    // the window has its own size again when it comes back.
    void setToolbarHiddenInFullScreen(bool hidden)
    {
        toolsHiddenInFullScreen_ = hidden;
        toolsRevealed_ = false;
        showTools();
    }
    // Revealed in full screen, the bar lies over the body's top: the body keeps its size (a
    // session's screen is not resized by it).
    void setToolbarRevealedInFullScreen(bool revealed)
    {
        toolsRevealed_ = revealed && toolsHiddenInFullScreen_;
        // The menu bar comes down with the toolbar, above it.
        for (QWidget* over : {static_cast<QWidget*>(tools_), static_cast<QWidget*>(bar_)}) {
            // Over the content a bar paints its own background, as it stands on the window's otherwise.
            over->setAutoFillBackground(toolsRevealed_);
            // A view of the body with a native window of its own (an OpenGL view) would lie over a
            // bar drawn in the window's picture: over the content the bar has a window too, raised.
            if (toolsRevealed_ && !over->testAttribute(Qt::WA_NativeWindow)) {
                over->setAttribute(Qt::WA_DontCreateNativeAncestors);
                over->setAttribute(Qt::WA_NativeWindow);
            }
        }
        showTools();
    }
    QWidget* body() const { return body_; }
    // The height of the bars above the body as they are laid out.
    int barHeight() const { return laidBar_; }
    // The frame is the body's: the bar goes above it.
    void setBodyGeometry(const QRect& body)
    {
        const QRect frame = body.adjusted(0, -placedBar_, 0, 0);
        if (isVisible() && frame.size() != size()) {
            asked_ = frame;
            askedFrom_ = size();
            askedAt_.start();
        }
        setGeometry(frame);
    }
    void setMenu(HVMenu* menu)
    {
        delete renderer_.data();
        bar_->clear();
        if (menu)
            renderer_ = new HVQtMenuRenderer(
                menu, bar_, [this]() -> HVResponder* { return window_->firstResponder(); },
                [this](int64_t index) { return window_ ? window_->menuBarSubmenu(index) : nullptr; });
        showTools();
    }
    void menuBarSubmenusChanged()
    {
        if (renderer_) renderer_->substitutesChanged();
        showTools();
    }

protected:
    // A tab dragged well above or below the bar leaves it for a window of its own where it is
    // dropped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != tabs_) return QWidget::eventFilter(watched, event);
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            pressedTab_ = tabs_->tabAt(at);
            pressedAt_ = at - tabs_->tabRect(std::max(0, pressedTab_)).topLeft();
            detaching_ = false;
        } else if (event->type() == QEvent::MouseMove && pressedTab_ >= 0 && (mouse->buttons() & Qt::LeftButton)) {
            const int distance = std::max(tabs_->height(), 24);
            detaching_ = at.y() < -distance || at.y() > tabs_->height() + distance;
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            const int tab = std::exchange(pressedTab_, -1);
            const bool selects = std::exchange(selectOnRelease_, false);
            if (std::exchange(detaching_, false) && tab >= 0) {
                // The content's corner goes where the tab's corner was held, once the bar has
                // finished with the release.
                const QPoint corner = mouse->globalPosition().toPoint() - pressedAt_;
                QTimer::singleShot(0, this, [this, tab, corner] {
                    if (window_) window_->userDraggedTabOut(size_t(tab), YPoint{double(corner.x()), double(corner.y())});
                });
            } else if (selects) {
                QTimer::singleShot(0, this, [this] {
                    if (window_ && tabs_->currentIndex() >= 0) window_->userSelectedTab(size_t(tabs_->currentIndex()));
                });
            }
        }
        return false;
    }
    bool event(QEvent* event) override
    {
        // The bar's height settles once it is polished and shown: the body keeps its place.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) place();
        noticeFraming(event->type());
        // Qt matches a key against the bar's shortcuts after this: their items are validated
        // first, as a menu's are when it opens (Ctrl+A, Ctrl+E, ...). Keys without Ctrl, Alt or a
        // function key are typing.
        if (event->type() == QEvent::ShortcutOverride && renderer_) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
            if (function || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                renderer_->validate();
        }
        return QWidget::event(event);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The role decides (windowShouldClose:) and hides the window itself when it closes.
        event->ignore();
        if (window_) window_->userRequestedClose();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A new bar height moves the window itself; that resize comes next.
        if (place()) return;
        if (askedAgainAfterStaleReport(event->size())) return;
        YSize size{double(event->size().width()), double(event->size().height() - barHeight())};
        YRect frame = window_->frame();
        if (size.width == frame.width && size.height == frame.height) return;
        // A resize the role did not ask for: the user's. The delegate may answer another size.
        YSize answer = window_->userWillResize(size);
        if (answer != size) {
            resize(static_cast<int>(answer.width), static_cast<int>(answer.height) + barHeight());
            return;
        }
        window_->userDidResize(size);
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange) window_->userKeyChanged(isActiveWindow());
        if (event->type() == QEvent::WindowStateChange) window_->userMiniaturizeChanged(isMinimized());
    }
    bool focusNextPrevChild(bool next) override
    {
        // Tab walks Qt's focus chain, which the window's key view loop ordered: a window that
        // keeps its loop up to date by itself brings the chain up to date first.
        if (window_) window_->userWillWalkKeyViewLoop();
        return QWidget::focusNextPrevChild(next);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and Escape that no field took go to the default and cancel buttons.
        const char* key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? "\r"
                        : event->key() == Qt::Key_Escape ? "\x1b" : nullptr;
        if (key && window_->performKeyEquivalent(key)) return;
        QWidget::keyPressEvent(event);
    }

private:
    // The window manager frames a shown window a moment after the program placed it (on a busy
    // machine well after), whose title bar and borders the program then learns: the role hears of
    // them once a showing, and again should they change, after the event that brought them, on
    // the main loop.
    void noticeFraming(QEvent::Type type)
    {
        if (type == QEvent::Hide) framedMargins_ = QMargins();
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint && type != QEvent::UpdateRequest &&
            type != QEvent::WindowActivate)
            return;
        reportFraming();
    }
    void reportFraming()
    {
        if (!isVisible() || isFullScreen() || geometry().y() - frameGeometry().y() <= 0) return;
        const QRect inner = geometry(), outer = frameGeometry();
        const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
        if (margins == framedMargins_) return;
        framedMargins_ = margins;
        QTimer::singleShot(0, this, [this] {
            if (window_ && isVisible()) window_->windowManagerFramed();
        });
    }
    // The window manager's word of the borders it drew (_NET_FRAME_EXTENTS) may come with no
    // event of the widget after it: the borders are read once Qt has taken the word in.
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType == "xcb_generic_event_t") {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == frameExtentsAtom())
                QTimer::singleShot(0, this, [this] { reportFraming(); });
        }
        return QWidget::nativeEvent(eventType, message, result);
    }
    static xcb_atom_t frameExtentsAtom()
    {
        static const xcb_atom_t atom = [] {
            auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (!x11) return xcb_atom_t(XCB_ATOM_NONE);
            xcb_connection_t* connection = x11->connection();
            const char name[] = "_NET_FRAME_EXTENTS";
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
            const xcb_atom_t interned = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return interned;
        }();
        return atom;
    }
    // Whether the window system reported the size the window had before the program's last
    // resize, after that resize was asked for: a window manager's late answer to an earlier map or
    // configure (seen on a busy machine), not the user's resize; the program's size is then asked
    // for again. Once only: a second such report is the window manager's refusal, and stands.
    bool askedAgainAfterStaleReport(QSize reported)
    {
        if (asked_.isNull() || reported == asked_.size()) return false;
        const QRect asked = std::exchange(asked_, QRect());
        if (reported != askedFrom_ || askedAt_.elapsed() >= kStaleReportMilliseconds) return false;
        setGeometry(asked);
        return true;
    }
    void makeTabBar()
    {
        tabs_->hide();
        tabs_->setTabsClosable(true);
        tabs_->setMovable(true);
        tabs_->setExpanding(true);
        tabs_->setDocumentMode(true);
        tabs_->setElideMode(Qt::ElideMiddle);
        tabs_->installEventFilter(this);
        // A tab the button holds is selected when it is let go: another tab's window takes this
        // one's place on the screen then, not under a drag of the bar.
        QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
            if (pressedTab_ >= 0) selectOnRelease_ = true;
            else if (index >= 0 && window_) window_->userSelectedTab(size_t(index));
        });
        QObject::connect(tabs_, &QTabBar::tabMoved, this, [this](int from, int to) {
            if (pressedTab_ == from) pressedTab_ = to;
            if (window_) window_->userMovedTab(size_t(from), size_t(to));
        });
        // Closing may end the window whose bar sent the signal: after the signal.
        QObject::connect(tabs_, &QTabBar::tabCloseRequested, this, [this](int index) {
            QTimer::singleShot(0, this, [this, index] {
                if (window_) window_->userClosedTab(size_t(index));
            });
        });
        tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(tabs_, &QWidget::customContextMenuRequested, tabs_, [this](const QPoint& at) {
            const int index = tabs_->tabAt(at);
            if (index < 0) return;
            QMenu menu(tabs_);
            auto text = [](const char* key) {
                return QString::fromUtf8(YLocalizedString(key, "Window tab - context menu item")->UTF8String());
            };
            QAction* out = menu.addAction(text("Move Tab to New Window"));
            QAction* close = menu.addAction(text("Close Tab"));
            QAction* chosen = menu.exec(tabs_->mapToGlobal(at));
            if (!chosen || !window_) return;
            QTimer::singleShot(0, this, [this, index, moveOut = chosen == out, closes = chosen == close] {
                const std::vector<HVUIWindow*> tabs = window_ ? window_->tabbedWindows() : std::vector<HVUIWindow*>();
                if (size_t(index) >= tabs.size()) return;
                if (moveOut) tabs[size_t(index)]->moveTabToNewWindow();
                else if (closes) window_->userClosedTab(size_t(index));
            });
        });
    }
    void showTools()
    {
        const bool barsShown = !toolsHiddenInFullScreen_ || toolsRevealed_;
        // The tab bar stays out of a full screen.
        tabs_->setVisible(tabsWanted_ && !toolsHiddenInFullScreen_ && !isFullScreen());
        tools_->setVisible(toolsWanted_ && barsShown);
        // In full screen the menu bar hides with the toolbar and comes back with it. Qt takes no
        // shortcut of a hidden bar's menus: meanwhile the window holds them (F11 leaves full screen).
        bar_->setVisible(renderer_ && barsShown);
        for (QAction* held : actions()) removeAction(held);
        if (renderer_ && !barsShown) addActions(bar_->actions());
        place();
    }
    // The bar across the top, the body below it.
    // True when the bar's height changed and the window was moved for it.
    bool place()
    {
        const int tabsHeight = tabs_->isVisibleTo(this) ? tabs_->sizeHint().height() : 0;
        int menuHeight = renderer_ && bar_->isVisibleTo(this) ? bar_->sizeHint().height() : 0;
        int toolsHeight = tools_->isVisibleTo(this) ? tools_->sizeHint().height() : 0;
        // Revealed in full screen, both bars lie over the body.
        int bar = toolsRevealed_ ? 0 : tabsHeight + menuHeight + toolsHeight;
        laidBar_ = bar;
        bool moved = bar != placedBar_ && !toolsHiddenInFullScreen_;
        if (moved) {
            QRect body = geometry().adjusted(0, placedBar_, 0, 0);
            placedBar_ = bar;
            setBodyGeometry(body);
        }
        if (tabsHeight) tabs_->setGeometry(0, 0, width(), tabsHeight);
        const int menuTop = toolsRevealed_ ? 0 : tabsHeight;
        if (menuHeight) {
            bar_->setGeometry(0, menuTop, width(), menuHeight);
            bar_->raise();
        }
        body_->setGeometry(0, bar, width(), height() - bar);
        if (toolsHeight) {
            tools_->setGeometry(0, menuTop + menuHeight, width(), toolsHeight);
            tools_->raise();
        }
        return moved;
    }

    HVUIWindow* window_;
    // The window manager's borders the role last heard of while the window is shown.
    QMargins framedMargins_;
    QTabBar* tabs_;
    bool tabsWanted_ = false;
    // The tab the left button holds (its index follows the tab along the bar), where it was held
    // within the tab, and whether it is dragged far enough off the bar to leave it.
    int pressedTab_ = -1;
    QPoint pressedAt_;
    bool detaching_ = false;
    bool selectOnRelease_ = false;
    QMenuBar* bar_;
    QToolBar* tools_;
    // The toolbar shown (the window holds it).
    YSmartPtr<HVToolbar> toolbar_;
    std::vector<QPointer<QWidget>> placed_;
    QWidget* body_;
    // The bars' height that the window's frame leaves above the body, and the height laid out
    // now (less while full screen hides the toolbar).
    int placedBar_ = 0;
    int laidBar_ = 0;
    // The program's last resize of the shown window, the size before it and when it was asked
    // for, until the window system reports another size.
    static constexpr qint64 kStaleReportMilliseconds = 10000;
    QRect asked_;
    QSize askedFrom_;
    QElapsedTimer askedAt_;
    bool toolsWanted_ = false;
    bool toolsHiddenInFullScreen_ = false;
    bool toolsRevealed_ = false;
    QPointer<HVQtMenuRenderer> renderer_;
};

HVQtWindowPeer::HVQtWindowPeer(HVUIWindow* window) : widget_(new HVQtWindowWidget(window)) {}

HVQtWindowPeer::~HVQtWindowPeer()
{
    // The content view's peer deletes its own widget: take it out first.
    if (content_) content_->setParent(nullptr);
    if (widget_) delete widget_.data();
}

void HVQtWindowPeer::setGeometry(YRect rect)
{
    geometry_ = HVQtPeersRoundedRect(rect);
    QRect placed = geometry_;
    if (offscreen_) placed.moveTo(kOffscreenOrigin);
    // A sheet that changes its size stays centred at the top of its window, where that window is
    // now (the user may have moved it): only the size is the role's.
    else if (sheetParent_ && widget_->parentWidget() == sheetParent_) placed.moveTo(sheetOrigin(placed.size()));
    widget_->setBodyGeometry(placed);
}

void HVQtWindowPeer::setMainMenu(HVMenu* menu) { widget_->setMenu(menu); }

void HVQtWindowPeer::menuBarSubmenusChanged() { widget_->menuBarSubmenusChanged(); }

void HVQtWindowPeer::setToolbar(HVToolbar* toolbar)
{
    QPointer<HVQtWindowWidget> widget = widget_;
    if (toolbar) toolbar->setWindowObserver([widget, toolbar] {
        if (widget) widget->setToolbar(toolbar);
    });
    widget_->setToolbar(toolbar);
}

// The window manager's title bar over a top-level widget, 0 until it framed the widget.
static int titleBarHeight(const QWidget* widget)
{
    return widget->isVisible() ? std::max(0, widget->geometry().y() - widget->frameGeometry().y()) : 0;
}

void HVQtWindowPeer::setTabs(const std::vector<std::string>& titles, size_t selected)
{
    if (widget_) widget_->setTabs(titles, selected);
}

bool HVQtWindowPeer::placedGeometry(YRect* rect) const
{
    if (!widget_ || !widget_->isVisible() || offscreen_ || sheetParent_) return false;
    const QPoint at = widget_->body()->mapToGlobal(QPoint(0, 0));
    *rect = YRect{double(at.x()), double(at.y()), double(widget_->body()->width()), double(widget_->body()->height())};
    return true;
}

// The window manager's borders around a top-level widget; while it is not framed yet (a window
// just shown is framed a moment later), those of another framed window of the program, or the
// last ones seen (the other windows may be hidden tabs meanwhile).
static QMargins windowManagerMargins(const QWidget* widget)
{
    static QMargins lastSeen;
    auto margins = [](const QWidget* framed) {
        const QRect inner = framed->geometry(), outer = framed->frameGeometry();
        lastSeen = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                            outer.bottom() - inner.bottom());
        return lastSeen;
    };
    if (titleBarHeight(widget)) return margins(widget);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != widget && other->windowType() == Qt::Window && titleBarHeight(other)) return margins(other);
    return lastSeen;
}

double HVQtWindowPeer::heightAboveContent() const
{
    if (!widget_) return 0;
    return double(windowManagerMargins(widget_).top() + widget_->barHeight());
}

HVEdgeInsets HVQtWindowPeer::frameInsets() const
{
    HVEdgeInsets insets;
    if (!widget_) return insets;
    const QMargins margins = windowManagerMargins(widget_);
    insets.top = double(margins.top() + widget_->barHeight());
    insets.left = double(std::max(0, margins.left()));
    insets.right = double(std::max(0, margins.right()));
    insets.bottom = double(std::max(0, margins.bottom()));
    return insets;
}

void HVQtWindowPeer::setToolbarHiddenInFullScreen(bool hidden) { widget_->setToolbarHiddenInFullScreen(hidden); }

void HVQtWindowPeer::setToolbarRevealedInFullScreen(bool revealed)
{
    widget_->setToolbarRevealedInFullScreen(revealed);
}

void HVQtWindowPeer::setKeyViewLoop(const std::vector<HVViewPeer*>& loop)
{
    // The widgets one after another in the focus chain. A view whose widget takes no Tab itself
    // (the frame of a segmented control) stands there with the widgets inside it that do.
    if (!widget_) return;
    std::vector<QWidget*> chain;
    for (HVViewPeer* peer : loop) {
        auto* qtPeer = dynamic_cast<HVQtWidgetPeer*>(peer);
        QWidget* widget = qtPeer ? qtPeer->widget() : nullptr;
        if (!widget || widget->window() != widget_.data()) continue;
        if (widget->focusPolicy() & Qt::TabFocus) {
            chain.push_back(widget);
            continue;
        }
        for (QWidget* inner : widget->findChildren<QWidget*>())
            if (inner->focusPolicy() & Qt::TabFocus) chain.push_back(inner);
    }
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void HVQtWindowPeer::setTitle(const YString* title) { widget_->setWindowTitle(qString(title)); }

void HVQtWindowPeer::setContent(HVViewPeer* content)
{
    if (content_) content_->setParent(nullptr);
    auto* peer = dynamic_cast<HVQtWidgetPeer*>(content);
    content_ = peer ? peer->widget() : nullptr;
    if (content_) {
        content_->setParent(widget_->body());
        // The content view fills the body from its corner; a widget made as a top-level first
        // may have been placed by the platform meanwhile.
        content_->move(0, 0);
        content_->show();
    }
}

void HVQtWindowPeer::show()
{
    if (offscreen_) {
        offscreen_ = false;
        widget_->setBodyGeometry(geometry_);
    }
    // A window shown again comes back as it was when it was hidden (the window system keeps that
    // frame): one moved or resized meanwhile (a tab taken out of its group, its tab bar gone)
    // takes its frame again.
    const QRect placed = widget_->geometry();
    widget_->show();
    if (widget_->geometry() != placed) widget_->setGeometry(placed);
    widget_->raise();
    widget_->activateWindow();
}

void HVQtWindowPeer::hide() { widget_->hide(); }

void HVQtWindowPeer::setBorderless(bool borderless) { widget_->setWindowFlag(Qt::FramelessWindowHint, borderless); }

void HVQtWindowPeer::setOpaque(bool opaque)
{
    widget_->setAttribute(Qt::WA_TranslucentBackground, !opaque);
    if (content_) content_->setAttribute(Qt::WA_TranslucentBackground, !opaque);
}

void HVQtWindowPeer::orderFront() { widget_->raise(); }

void HVQtWindowPeer::prepareOffscreen()
{
    if (widget_->isVisible()) return;
    // Mapped where no screen is, so its OpenGL widgets make their contexts; show moves it into
    // place. (Mapping it later anew would make Qt replace those contexts.)
    offscreen_ = true;
    QRect placed = geometry_;
    placed.moveTo(kOffscreenOrigin);
    widget_->setBodyGeometry(placed);
    widget_->show();
}

void HVQtWindowPeer::miniaturize() { widget_->showMinimized(); }

void HVQtWindowPeer::showAsSheetOf(HVWindowPeer* parent)
{
    auto* parentPeer = dynamic_cast<HVQtWindowPeer*>(parent);
    QRect geometry = widget_->geometry();
    sheetParent_ = nullptr;
    if (parentPeer && parentPeer->widget_) {
        widget_->setParent(parentPeer->widget_, Qt::Sheet | Qt::Dialog);
        sheetParent_ = parentPeer->widget_.data();
        geometry.moveTo(sheetOrigin(geometry.size()));
    }
    widget_->setWindowModality(Qt::WindowModal);
    widget_->setGeometry(geometry);
    show();
}

QPoint HVQtWindowPeer::sheetOrigin(QSize size) const
{
    // Centred at the top of its parent, as a sheet hangs from the title bar.
    const QRect parentRect = sheetParent_->geometry();
    QPoint origin(parentRect.x() + (parentRect.width() - size.width()) / 2, parentRect.y());
    // A sheet larger than the room below its window's top stays on the screen, its own title
    // bar and borders too: moved up and across as far as needed, never above the screen's top.
    const QScreen* screen = sheetParent_->screen();
    if (!screen) return origin;
    const QRect room = screen->availableGeometry().marginsRemoved(windowManagerMargins(widget_));
    origin.setX(std::max(room.left(), std::min(origin.x(), room.right() + 1 - size.width())));
    origin.setY(std::max(room.top(), std::min(origin.y(), room.bottom() + 1 - size.height())));
    return origin;
}

void HVQtWindowPeer::setFullScreen(bool fullScreen)
{
    if (fullScreen) widget_->showFullScreen();
    else widget_->showNormal();
}

void HVQtWindowPeer::setKeyboardGrabbed(bool grabbed)
{
    // On X a keyboard grab of the window: the window manager's key bindings do not fire. The
    // grab is the platform window's: a widget's grab would also take every key from the
    // widget with the keyboard (the viewer's hidden text field) and give it to the window.
    QWindow* handle = widget_ ? widget_->windowHandle() : nullptr;
    if (handle) handle->setKeyboardGrabEnabled(grabbed);
}

QWidget* HVQtWindowPeer::widget() const { return widget_; }
