/*
 * Builds the two-pane file manager window in code and connects its controls to the controller that
 * does the work. Both panes come from the same buildPane, and a flag copied into each closure
 * picks the local or the remote action. initWithFXController must run before the window is used:
 * it stores the controller, creates the views, and then fills in titles, sort order and drag
 * types. Frames are recomputed from the content size on every resize. After cleanup the window may
 * stay, but calls that need the controller do nothing.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"


#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <utility>

// Not the factory's key name: class names are compared as pointers, and a literal shared with
// the interface's would make the cast to the interface answer this class.
const YClassName HVFXWindowController::kClassName = "HVFXWindowControllerUI";

namespace {

const char* const kTag = "FXWindow";
constexpr double kMargin = 8;
constexpr double kRowHeight = 24;
constexpr double kHeaderHeight = 20;

YSmartPtr<HVButton> makeButton(HVView* parent, const char* title, std::function<void()> action)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, 0, 60, kRowHeight});
    button->setTitle(YStr(title).get());
    // The button passes its control to the action; this wrapper drops it, so callers can give a
    // plain closure without arguments.
    button->setAction([action = std::move(action)](HVControl*) { action(); });
    parent->addSubview(button.get());
    return button;
}

YSmartPtr<HVTextField> makeLabel(HVView* parent)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(YRect{0, 0, 100, 20});
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    // With a null parent the label is only created, and the caller has to place it.
    if (parent) parent->addSubview(label.get());
    return label;
}

// The column has no title yet. The identifier is what localizeThis looks it up by, and what the
// header reports when it is clicked.
void addColumn(HVTableView* table, const char* identifier, double width)
{
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YStr(identifier).get());
    column->setWidth(width);
    table->addTableColumn(column.get());
}

} // namespace

HVFXWindowController::HVFXWindowController()
{
    // Has to be set before loadWindow, since buildPane copies the flag into every action and
    // layoutContent chooses the pane's side by it.
    local_.local = true;
    remote_.local = false;
    YLog(kTag, this, kYLogLevelDebug, "init.");
}

HVFXWindowController::~HVFXWindowController()
{
    YLog(kTag, this, kYLogLevelDebug, "dealloc.");
    if (window_ && window_->delegate() == this) window_->setDelegate(nullptr);
    // The tables hold plain pointers to this object in four roles, and each is cleared in case a
    // table outlives it. A table is null if initWithFXController was never called.
    for (Pane* pane : {&local_, &remote_})
        if (pane->table) {
            pane->table->setDataSource(nullptr);
            pane->table->setDelegate(nullptr);
            pane->table->setRemoveActionDelegate(nullptr);
            pane->table->setContextMenuDelegate(nullptr);
        }
    // The sort action captures this object and one of its panes, so a header that lives on must
    // not keep it.
    for (Pane* pane : {&local_, &remote_})
        if (pane->header) pane->header->setSortAction(nullptr);
}

void* HVFXWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The result is a void pointer, so the conversion to the interface has to happen here: with
    // several base classes, the interface's part may lie at another address than the object's
    // start.
    if (name == MHVFXWindowController::kClassName)
        return const_cast<MHVFXWindowController*>(static_cast<const MHVFXWindowController*>(this));
    if (name == MYmTableViewRemoveAction::kClassName)
        return const_cast<MYmTableViewRemoveAction*>(static_cast<const MYmTableViewRemoveAction*>(this));
    return HVResponder::cast(name);
}

YObject* HVFXWindowController::create() { return new HVFXWindowController; }

void HVFXWindowController::initWithFXController(HVFXController* controller)
{
    // Stored before the rest because awakeFromNib reads it. The window comes before awakeFromNib,
    // which writes to labels, tables and columns that loadWindow creates.
    fx_ = controller;
    loadShareIcons();
    loadWindow();
    awakeFromNib();
}

// --- Set-up.

void HVFXWindowController::loadWindow()
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, kContentWidth, kContentHeight});
    window_->setDelegate(this);
    // Puts this controller in the responder chain after the window, so that events the window does
    // not handle can reach it.
    window_->setNextResponder(this);
    YSmartPtr<HVView> content = YMake<HVView>(YRect{0, 0, kContentWidth, kContentHeight});
    window_->setContentView(content.get());
    buildPane(local_, content.get());
    buildPane(remote_, content.get());
    buildBottom(content.get());
    // Last, because it places views of both panes and the lists below them; the frames given at
    // creation are only placeholders.
    layoutContent();
}

void HVFXWindowController::buildPane(Pane& pane, HVView* content)
{
    // A copy for the closures, which run long after this call has returned.
    const bool local = pane.local;
    pane.nameLabel = makeLabel(content);
    pane.home = makeButton(content, "Home", [this, local] { local ? localHomeAction() : remoteHomeAction(); });
    pane.back = makeButton(content, "Back", [this, local] { local ? localBackAction() : remoteBackAction(); });
    pane.up = makeButton(content, "Up", [this, local] { local ? localUpAction() : remoteUpAction(); });
    pane.pathSelector = YMake<HVComboBox>(YRect{0, 0, 200, kRowHeight});
    pane.pathSelector->setEditable(false);
    // The box reports only that something was chosen, so the row is searched for. The loop returns
    // at the first match, which means pathSelected runs at most once per choice, and not at all if
    // no item matches.
    pane.pathSelector->setAction([this, local](HVControl* sender) {
        auto* box = static_cast<HVComboBox*>(sender);
        // The chosen item is the one whose text the box took, counted from the top.
        for (int64_t i = 0; i < box->numberOfItems(); ++i)
            if (box->itemObjectValueAtIndex(i) == box->stringValue()) return pathSelected(local, i);
    });
    content->addSubview(pane.pathSelector.get());
    pane.reload = makeButton(content, "Reload", [this, local] { local ? localReloadAction() : remoteReloadAction(); });
    pane.send = makeButton(content, "Send", [this, local] { local ? localSendAction() : remoteSendAction(); });
    pane.quickLook = makeButton(content, "Preview", [this, local] { local ? localQuickLookAction() : remoteQuickLookAction(); });
    pane.createDir = makeButton(content, "New", [this, local] { local ? localCreateDirAction() : remoteCreateDirAction(); });
    pane.remove = makeButton(content, "Delete", [this, local] { local ? localDeleteAction() : remoteDeleteAction(); });
    pane.table = YMake<HVFXTableView>(YRect{0, 0, 400, 300});
    pane.table->setAllowsMultipleSelection(true);
    pane.table->setRowHeight(20);
    addColumn(pane.table.get(), "Icon", 22);
    addColumn(pane.table.get(), "Name", 260);
    addColumn(pane.table.get(), "Size", 100);
    pane.table->setDataSource(this);
    pane.table->setDelegate(this);
    pane.table->setRemoveActionDelegate(this);
    pane.table->setContextMenuDelegate(this);
    pane.table->setDoubleAction([this, local](HVTableView*) { local ? localOpenAction() : remoteOpenAction(); });
    content->addSubview(pane.table.get());
    pane.header = YMake<HVFXTableHeaderView>(YRect{0, 0, 400, kHeaderHeight});
    pane.header->setTableView(pane.table.get());
    pane.header->setSortableColumns({"Name", "Size"});
    // As the pane starts: by name, ascending.
    pane.header->setSortIndicator("Name", true);
    // The pane is captured by reference, so buildPane must be given a member of this object, never
    // a temporary pane.
    pane.header->setSortAction([this, &pane](const YString* identifier, bool ascending) {
        // A busy pane's table takes no clicks, its headers neither.
        if (pane.table->isTableEnabled()) sortDescriptorsChanged(pane.local, identifier, ascending);
    });
    content->addSubview(pane.header.get());
}

void HVFXWindowController::buildBottom(HVView* content)
{
    lists_.build(content, this, this, this,
                 {[this] { clearTasksAction(); }, [this] { copyEventsAction(); },
                  [this](HVFXTask* task) {
                      // The list can outlast the controller's connection: after cleanup fx_ is
                      // null and a cancel does nothing.
                      if (fx_) fx_->cancelTask(task);
                  }});
}

namespace {

// Frames are in bottom-left points: a band `top` points below the content's top edge.
YRect band(double contentHeight, double x, double top, double width, double height)
{
    // In content 600 high, a band 20 high that starts 8 below the top gets y = 600 - 8 - 20 = 572.
    return YRect{x, contentHeight - top - height, width, height};
}

} // namespace

void HVFXWindowController::layoutContent()
{
    HVView* content = window_ ? window_->contentView() : nullptr;
    const YRect frame = content ? content->frame() : YRect{0, 0, kContentWidth, kContentHeight};
    // Content smaller than the minimum is laid out at the minimum size and runs past the edge, so
    // that the subtractions below do not work on too small a size.
    const double width = std::max(frame.width, kMinimumWidth), height = std::max(frame.height, kMinimumHeight);
    // The task list takes 0.3 of the window's height under the two panes.
    const double bottomHeight = height * 0.3;
    // Three margins: left, middle and right. At a width of 1000 each pane gets (1000 - 24) / 2 =
    // 488; the local one starts at 8, the remote one at 504, ending at 992.
    const double paneWidth = (width - 3 * kMargin) / 2;
    // Measured from the top, like every `top` given to band. At a height of 600 the panes end at
    // 420.
    const double panesBottom = height - bottomHeight;
    for (Pane* pane : {&local_, &remote_}) {
        const double x = pane->local ? kMargin : 2 * kMargin + paneWidth;
        pane->nameLabel->setFrame(band(height, x, kMargin, paneWidth, 20));
        HVBoxLayout row(HVBoxAxis::Row);
        row.setSpacing(4);
        for (HVView* button : {static_cast<HVView*>(pane->home.get()), static_cast<HVView*>(pane->back.get()),
                               static_cast<HVView*>(pane->up.get())})
            row.add(HVBoxItem{button, 40, 60, 48});
        row.add(HVBoxItem{pane->pathSelector.get(), 80, std::numeric_limits<double>::infinity(), std::nullopt});
        row.add(HVBoxItem{pane->reload.get(), 50, 70, 58});
        row.apply(band(height, x, kMargin + 24, paneWidth, kRowHeight));
        HVBoxLayout actions(HVBoxAxis::Row);
        actions.setSpacing(4);
        for (HVView* button : {static_cast<HVView*>(pane->send.get()), static_cast<HVView*>(pane->quickLook.get()),
                               static_cast<HVView*>(pane->createDir.get()), static_cast<HVView*>(pane->remove.get())})
            actions.add(HVBoxItem{button, 40, 90, 70});
        // Room for four buttons of 70 with gaps of 4, which need 292 of these 296 points. The row
        // does not widen with the pane.
        actions.apply(band(height, x, kMargin + 52, 4 * 74, kRowHeight));
        const double headerTop = kMargin + 82;
        pane->header->setFrame(band(height, x, headerTop, paneWidth, kHeaderHeight));
        const double tableTop = headerTop + kHeaderHeight;
        // At a height of 600 the table starts at 8 + 82 + 20 = 110 and gets 420 - 110 - 4 = 306,
        // which keeps 4 points free above the lower part.
        pane->table->setFrame(band(height, x, tableTop, paneWidth, panesBottom - tableTop - 4));
    }
    // The strip for the buttons comes first, then a gap of 4, then the list. At a height of 600 it
    // starts at 448 and is 600 - 448 - 8 = 144 high.
    const double listTop = panesBottom + kRowHeight + 4;
    lists_.layout(band(height, kMargin, panesBottom, 180, kRowHeight),
                  band(height, kMargin, listTop, width - 2 * kMargin, height - listTop - kMargin));
}

YSize HVFXWindowController::windowWillResizeToSize(HVUIWindow*, YSize proposed)
{
    // Uses the same minimums as layoutContent; change them together, or content could be cut off
    // at the smallest window size.
    return YSize{std::max(proposed.width, kMinimumWidth), std::max(proposed.height, kMinimumHeight)};
}

void HVFXWindowController::windowDidResize(HVUIWindow*)
{
    layoutContent();
}

void HVFXWindowController::localizeThis()
{
    window_->setTitle(YLocalizedString("File Manager", "[Mac] File Manager - window title").get());
    const char* const tooltip = "[Mac] File Manager - button tooltip";
    for (Pane* pane : {&local_, &remote_}) {
        pane->home->setToolTip(YLocalizedString("Home", tooltip).get());
        pane->up->setToolTip(YLocalizedString("Dir Up", tooltip).get());
        pane->back->setToolTip(YLocalizedString("Back", tooltip).get());
        pane->reload->setToolTip(YLocalizedString(pane->local ? "Reload" : "Update", tooltip).get());
        pane->send->setToolTip(YLocalizedString("Send", tooltip).get());
        pane->quickLook->setToolTip(YLocalizedString("QuickLook", tooltip).get());
        pane->createDir->setToolTip(YLocalizedString("Create Folder", tooltip).get());
        pane->remove->setToolTip(YLocalizedString("Delete", tooltip).get());
        // The lookup result is used without a null check, so both names must match the identifiers
        // added in buildPane. The icon column is left untitled, and the header draws no text for
        // it.
        for (const char* column : {"Name", "Size"})
            pane->table->tableColumnWithIdentifier(YStr(column).get())
                ->setTitle(YLocalizedString(column, "[Mac] File Manager - table column header").get());
    }
    lists_.localize();
}

void HVFXWindowController::awakeFromNib()
{
    localizeThis();
    // Without a controller the window has its general texts only: no computer names, drag types or
    // Tab targets.
    if (!fx_) return;
    const char* const context = "[Mac] File Manager - computer name label";
    YSmartPtr<YString> localTitle = fx_->localTitle();
    YSmartPtr<YString> remoteTitle = fx_->remoteTitle();
    const std::string localName = localTitle ? localTitle->UTF8String() : "";
    const std::string remoteName = remoteTitle ? remoteTitle->UTF8String() : "";
    local_.nameLabel->setStringValue(
        YString::stringWithFormat("%s (%s)", localName.c_str(), YLocalizedString("local", context)->UTF8String()).get());
    remote_.nameLabel->setStringValue(
        YString::stringWithFormat("%s (%s)", remoteName.c_str(), YLocalizedString("remote", context)->UTF8String()).get());
    YSmartPtr<YString> format =
        YLocalizedString("File Manager - %@", "[Mac] File Manager - window title; remote computer name");
    std::string title = format->UTF8String();
    // The placeholder is replaced by hand: "File Manager - %@" with the name "Office" becomes
    // "File Manager - Office". A translation without it is used unchanged.
    if (size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, remoteName);
    window_->setTitle(YStr(title.c_str()).get());
    // Sort key 1 is by name.
    fx_->setLocalSort(1, 1);
    // This has to agree with the indicator buildPane puts on the headers; setting that indicator
    // does not sort anything by itself.
    fx_->setRemoteSort(1, 1);
    // Desktop files can be dropped on the remote pane only.
    local_.table->registerForDraggedTypes(YArray::arrayWithObject(YStr(kRemotePathsType).get()).get());
    // Each table registers the other side's path type and not its own, so a drag is meant to go
    // from one pane to the other.
    remote_.table->registerForDraggedTypes(
        YArray::arrayWithObjects({YStr(kLocalPathsType).get(), YStr(HVClipboard::kFileURLType).get()}).get());
    // Each table points to the other, so Tab goes back and forth between the two.
    local_.table->setNeighborView(remote_.table.get());
    remote_.table->setNeighborView(local_.table.get());
    local_.table->setTableEnabled(true);
    window_->makeFirstResponder(local_.table.get());
    updateControls();
}

// --- The bridge's calls.

void HVFXWindowController::show()
{
    if (!window_) return;
    // Centred only when it is not visible, so that showing it again does not move a window the
    // user has placed.
    if (!window_->isVisible()) window_->center();
    window_->makeKeyAndOrderFront();
}

// The window and its views stay. From here on the null pointer is what turns updateControls and
// task cancelling into no-ops.
void HVFXWindowController::cleanup() { fx_ = nullptr; }

void HVFXWindowController::close()
{
    if (!window_ || closing_) return;
    // Set before the call, because closing can notify the delegate, and a close() made from there
    // must return at once.
    closing_ = true;
    window_->close();
}

void HVFXWindowController::updateControls()
{
    // Callers need not check for the controller themselves; after cleanup the controls keep their
    // last state.
    if (!fx_) return;
    updatePaneControls(local_);
    updatePaneControls(remote_);
    updateActionsMenu();
}
