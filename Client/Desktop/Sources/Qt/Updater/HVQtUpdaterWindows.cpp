/*
 * Builds the updater's status window and offer window from Qt widgets and turns what the user does
 * in them into calls on a YUpdaterDialogController. Texts and modes come in through the setters,
 * which write straight to the child widgets. Clicks, activated links and the closing of a window
 * go out through lambdas wired once in the constructors, and those lambdas only forward to the
 * controller. Both windows share the same helpers for reporting a close, centring and coming to
 * the front, so a change there affects both.
 */
#include "Client/Desktop/Sources/Qt/Updater/HVQtUpdaterWindows.h"

#include "Client/Desktop/Sources/Qt/HVQtScreens.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterDialogController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

const YClassName HVQtUpdaterStatusWindow::kClassName = "HVQtUpdaterStatusWindow";
const YClassName HVQtUpdaterInfoWindow::kClassName = "HVQtUpdaterInfoWindow";

namespace {

// A top-level widget that tells its owner when the user closes it.
class ReportingWidget : public QWidget {
public:
    explicit ReportingWidget(std::function<void()> willClose) : willClose_(std::move(willClose)) {}

protected:
    // Runs when the user closes the window and also on QWidget::close(), but not on hide(), so
    // hiding a window from code sends no closing report. The callback comes first, while the
    // widget still exists and is shown; accepting the event then hides it. The widget is not set
    // to delete itself on close, so the same window can be shown again later.
    void closeEvent(QCloseEvent* event) override
    {
        if (willClose_) willClose_();
        event->accept();
    }

private:
    std::function<void()> willClose_;
};

// Release notes come from the network: shown as rich text with no scripts, no image or style
// sheet loaded from anywhere, and links handed to the controller rather than followed.
class ReleaseNotesView : public QTextBrowser {
public:
    ReleaseNotesView()
    {
        setReadOnly(true);
        // With link opening off, a click still emits anchorClicked but the view does not navigate,
        // so the notes stay in place and the info window decides where the address goes.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setUndoRedoEnabled(false);
    }
    // The text document asks here for images and style sheets. The stock QTextBrowser would try to
    // read such names as local files; an invalid variant for every request means neither disk nor
    // network is touched.
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

void centre(QWidget* widget)
{
    // On the screen the user works on.
    QScreen* screen = HVQtScreens::mainWindowScreen();
    // With no screen to centre on, the widget keeps its size and position.
    if (!screen) return;
    // The size has to be settled before the frame is measured, or the centre would be worked out
    // for an outdated size. For example, a 540 by 380 frame on a 1920 by 1080 area starting at 0,0
    // has its top left moved to 690,350.
    widget->adjustSize();
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
}

// Showing comes first because raising or activating has no useful effect on a window that is still
// hidden.
void forward(QWidget* widget)
{
    widget->show();
    widget->raise();
    widget->activateWindow();
}

} // namespace

HVQtUpdaterStatusWindow::HVQtUpdaterStatusWindow(YUpdaterDialogController* controller)
    : controller_(controller)
{
    // The lambdas here and below capture this, so they rely on the widget dying with this object,
    // which the unique_ptr member ensures.
    widget_ = std::make_unique<ReportingWidget>([this] { controller_->statusWindowWillClose(); });
    widget_->setObjectName("updaterStatusWindow");
    widget_->setMinimumWidth(420);
    // Widgets made without a parent are adopted by widget_ once their layout is attached to it, so
    // it deletes them all and the raw member pointers need no cleanup.
    auto* layout = new QVBoxLayout(widget_.get());
    title_ = new QLabel;
    title_->setWordWrap(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    progress_ = new QProgressBar;
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    size_ = new QLabel;
    left_ = new QPushButton;
    right_ = new QPushButton;
    right_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(left_);
    buttons->addWidget(right_);
    layout->addWidget(title_);
    layout->addWidget(progress_);
    layout->addWidget(size_);
    layout->addLayout(buttons);
    QObject::connect(left_, &QPushButton::clicked,
                     [this] { controller_->statusAction(YUpdaterStatusAction::Cancel); });
    // Reads rightAction_ at the moment of the click, so this one connection serves whatever action
    // setRightButton stored last.
    QObject::connect(right_, &QPushButton::clicked, [this] { controller_->statusAction(rightAction_); });
    // An explicit hide survives showing the parent, so these two stay out of sight until
    // setLeftButton or setSizeText is given a non-null text.
    left_->hide();
    size_->hide();
}

HVQtUpdaterStatusWindow::~HVQtUpdaterStatusWindow() = default;

void* HVQtUpdaterStatusWindow::cast(YClassName name) const
{
    // Answers for this class's own name and leaves other names to the base, so casts to the parent
    // types keep working.
    if (name == kClassName) return self();
    return YUpdaterStatusWindow::cast(name);
}

void HVQtUpdaterStatusWindow::setWindowTitle(const YString* title)
{
    widget_->setWindowTitle(qString(title));
}
void HVQtUpdaterStatusWindow::bringForward()
{
    forward(widget_.get());
}
void HVQtUpdaterStatusWindow::hide()
{
    widget_->hide();
}
void HVQtUpdaterStatusWindow::center()
{
    centre(widget_.get());
}
void HVQtUpdaterStatusWindow::setTitle(const YString* text)
{
    title_->setText(qString(text));
}

void HVQtUpdaterStatusWindow::setLeftButton(const YString* title)
{
    left_->setText(qString(title));
    // Null means there is no left button. A title that is non-null but empty still shows it.
    left_->setVisible(title != nullptr);
}

// Text and action change together, so the button never carries the label of one step and the
// action of another.
void HVQtUpdaterStatusWindow::setRightButton(const YString* title, YUpdaterStatusAction action)
{
    right_->setText(qString(title));
    rightAction_ = action;
}

void HVQtUpdaterStatusWindow::setProgressBar(YUpdaterProgressBar mode)
{
    switch (mode) {
    case YUpdaterProgressBar::Hidden:
        progress_->hide();
        break;
    case YUpdaterProgressBar::Indeterminate:
        // A range of nothing makes Qt's bar move on its own.
        progress_->setRange(0, 0);
        progress_->show();
        break;
    case YUpdaterProgressBar::Determinate:
        // Restores the percent scale that the indeterminate mode replaced; setProgressValue counts
        // in it.
        progress_->setRange(0, 100);
        break;
    }
}

void HVQtUpdaterStatusWindow::setProgressValue(double percent)
{
    // QProgressBar ignores a value outside its range instead of clamping it, which would leave the
    // bar at its old place. So -3 becomes 0, 104.2 becomes 100, and 57.9 is cut to 57.
    progress_->setValue(int(percent < 0 ? 0 : percent > 100 ? 100 : percent));
}

void HVQtUpdaterStatusWindow::setSizeText(const YString* text)
{
    size_->setText(qString(text));
    // As with the left button, null hides the label rather than leaving an empty line in use.
    size_->setVisible(text != nullptr);
}

HVQtUpdaterInfoWindow::HVQtUpdaterInfoWindow(YUpdaterDialogController* controller) : controller_(controller)
{
    widget_ = std::make_unique<ReportingWidget>([this] { controller_->infoWindowWillClose(); });
    widget_->setObjectName("updaterInfoWindow");
    widget_->setMinimumSize(540, 380);
    auto* layout = new QVBoxLayout(widget_.get());
    title_ = new QLabel;
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    hint_ = new QLabel;
    hint_->setWordWrap(true);
    notes_ = new ReleaseNotesView;
    install_ = new QPushButton;
    install_->setDefault(true);
    remind_ = new QPushButton;
    skip_ = new QPushButton;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skip_);
    buttons->addStretch();
    buttons->addWidget(remind_);
    buttons->addWidget(install_);
    layout->addWidget(title_);
    layout->addWidget(hint_);
    // The stretch factor of 1 gives the notes the spare height when the window grows; the labels
    // and buttons keep theirs.
    layout->addWidget(notes_, 1);
    layout->addLayout(buttons);
    QObject::connect(install_, &QPushButton::clicked, [this] { controller_->installAction(); });
    QObject::connect(remind_, &QPushButton::clicked, [this] { controller_->remindLaterAction(); });
    QObject::connect(skip_, &QPushButton::clicked, [this] { controller_->skipAction(); });
    // Emitted for a clicked link even though the view does not follow it. The address is passed on
    // as text, and the controller chooses what to do with it.
    QObject::connect(notes_, &QTextBrowser::anchorClicked,
                     [this](const QUrl& url) { controller_->linkActivated(yString(url.toString())); });
}

HVQtUpdaterInfoWindow::~HVQtUpdaterInfoWindow() = default;

void* HVQtUpdaterInfoWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YUpdaterInfoWindow::cast(name);
}

void HVQtUpdaterInfoWindow::setWindowTitle(const YString* title)
{
    widget_->setWindowTitle(qString(title));
}
void HVQtUpdaterInfoWindow::bringForward()
{
    forward(widget_.get());
}
void HVQtUpdaterInfoWindow::hide()
{
    widget_->hide();
}
void HVQtUpdaterInfoWindow::center()
{
    centre(widget_.get());
}
void HVQtUpdaterInfoWindow::setTitle(const YString* text)
{
    title_->setText(qString(text));
}
void HVQtUpdaterInfoWindow::setHint(const YString* text)
{
    hint_->setText(qString(text));
}

void HVQtUpdaterInfoWindow::setButtonTitles(const YString* install, const YString* remindLater,
                                            const YString* skip)
{
    install_->setText(qString(install));
    remind_->setText(qString(remindLater));
    skip_->setText(qString(skip));
}

void HVQtUpdaterInfoWindow::setChangelog(const YString* html)
{
    // Replaces the whole document. Whatever the HTML refers to is requested through
    // ReleaseNotesView::loadResource, which supplies nothing.
    notes_->setHtml(qString(html));
}
