/*
 * Stands in for the native toolkit: the make functions hand out fake peers that keep their state
 * in plain fields and write to the back end's log through record. A test installs the back end
 * first, drives the toolkit objects, then reads the log and the peers. Modal alerts are answered
 * on the spot from a queue, while an alert sheet, a context menu or a drag is only stored until
 * the test picks it up. Menus and drawings are turned into plain lines and records, so a test
 * compares values rather than pixels.
 */
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeOpenGLViewPeer.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <cmath>
#include <algorithm>

const YClassName HVFakeBackend::kClassName = "HVFakeBackend";

namespace {

// Null text and a null C string both become "", because building a std::string from a null pointer
// is undefined.
std::string utf8(const YString* text) { return text && text->UTF8String() ? text->UTF8String() : ""; }

// Keeps one record per drawing call, in call order. A field that the call has no value for stays
// at its default.
class Recorder : public HVGraphics {
public:
    void setAntialiasing(bool on) override { push("antialias").on = on; }
    void fillRect(YRect rect, HVColorValue color) override
    {
        HVFakeDrawing& d = push("fill");
        d.rect = rect;
        d.color = color;
    }
    void strokeRect(YRect rect, HVColorValue color, double lineWidth) override
    {
        HVFakeDrawing& d = push("stroke");
        d.rect = rect;
        d.color = color;
        d.lineWidth = lineWidth;
    }
    void strokeLine(YPoint from, YPoint to, HVColorValue color, double lineWidth) override
    {
        HVFakeDrawing& d = push("line");
        // A line has no rectangle of its own, so rect holds its start and the signed distance to
        // its end: (10, 20) to (4, 50) is stored as {10, 20, -6, 30}.
        d.rect = YRect{from.x, from.y, to.x - from.x, to.y - from.y};
        d.color = color;
        d.lineWidth = lineWidth;
    }
    void drawText(const YString* text, YRect rect, const HVTextStyle& style) override
    {
        HVFakeDrawing& d = push("text");
        d.text = utf8(text);
        d.rect = rect;
        d.style = style;
        // The colour is also copied out of the style, so a test can check text by the same field
        // as the shapes.
        d.color = style.color;
    }

    void drawImage(const HVImage* image, YRect rect) override
    {
        HVFakeDrawing& d = push("image");
        d.rect = rect;
        d.image = const_cast<HVImage*>(image);
    }

    void clipToRoundedRect(YRect rect, double radius) override
    {
        HVFakeDrawing& d = push("clip");
        d.rect = rect;
        d.lineWidth = radius;
    }
    void resetClip() override { push("unclip"); }

    std::vector<HVFakeDrawing> drawings;

private:
    // The returned reference points into the vector and holds only until the next push, so each
    // caller fills its record in before it records anything else.
    HVFakeDrawing& push(const char* op)
    {
        drawings.push_back(HVFakeDrawing{});
        drawings.back().op = op;
        return drawings.back();
    }
};

// Copies the alert's texts and indices as they stand now; later changes to the alert don't show in
// the record. The window stays null here, and beginAlertSheet fills it in.
HVFakeAlertRecord recordOf(HVAlert* alert, bool sheet)
{
    HVFakeAlertRecord record;
    record.message = utf8(alert->messageText());
    record.informative = utf8(alert->informativeText());
    for (const YSmartPtr<YString>& title : alert->buttonTitles()) record.buttons.push_back(utf8(title.get()));
    record.escapeIndex = alert->escapeButtonIndex();
    record.defaultIndex = alert->defaultButtonIndex();
    record.sheet = sheet;
    record.style = alert->alertStyle();
    record.icon = alert->icon();
    record.detailed = utf8(alert->detailedText());
    if (alert->showsSuppressionButton()) record.suppression = utf8(alert->suppressionButtonTitle());
    return record;
}

} // namespace

// A peer of another kind is ignored. The child leaves its old parent first, so it stands in one
// list at a time, and adding it again moves it to the end: with children A, B, adding A gives B,
// A.
void HVFakeViewPeer::addChild(HVViewPeer* child)
{
    auto* fake = dynamic_cast<HVFakeViewPeer*>(child);
    if (!fake) return;
    fake->removeFromParent();
    fake->parent = this;
    children.push_back(fake);
}

// Only unlinks the two peers and deletes neither. Without a parent it does nothing.
void HVFakeViewPeer::removeFromParent()
{
    if (!parent) return;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent = nullptr;
}

void HVFakeViewPeer::windowShown()
{
    // A copy: a child's handler may change the tree.
    std::vector<HVFakeViewPeer*> below = children;
    for (HVFakeViewPeer* child : below) child->windowShown();
}

// The window is marked visible and logged before the content hears of it, so a handler below sees
// a visible window and its own log lines follow "show".
void HVFakeWindowPeer::show()
{
    visible = true;
    backend_->record("show " + title);
    if (content) content->windowShown();
}

void HVFakeWindowPeer::hide()
{
    visible = false;
    backend_->record("hide " + title);
}

void HVFakeWindowPeer::orderFront() { backend_->record("front " + title); }

void HVFakeWindowPeer::miniaturize() { backend_->record("miniaturize " + title); }

void HVFakeWindowPeer::showAsSheetOf(HVWindowPeer* parentPeer)
{
    visible = true;
    sheetParent = dynamic_cast<HVFakeWindowPeer*>(parentPeer);
    backend_->record("sheet " + title);
}

// The menu's observer captures this peer, so it has to go before the peer does, or the next menu
// change would call into a destroyed object.
HVFakeWindowPeer::~HVFakeWindowPeer()
{
    if (menu) menu->removeObserver(menuObserver);
}

// Renders once at once and again whenever the toolbar calls its observer. A null or hidden toolbar
// leaves the items empty but still counts as a render.
void HVFakeWindowPeer::setToolbar(HVToolbar* toolbar)
{
    auto render = [this, toolbar] {
        toolbarItems.clear();
        ++toolbarRenders;
        if (!toolbar || !toolbar->isVisible()) return;
        for (const YSmartPtr<HVToolbarItem>& item : toolbar->items()) toolbarItems.push_back(item->identifier());
    };
    if (toolbar) toolbar->setWindowObserver(render);
    render();
}

void HVFakeWindowPeer::setMainMenu(HVMenu* newMenu)
{
    // The old menu's observer is removed while menu still points to the old menu; after the
    // assignment below, it could no longer be reached from here.
    if (menu) menu->removeObserver(menuObserver);
    menu = newMenu;
    // Reads the member when it runs, not the argument, so it describes the menu set at that
    // moment. A null menu empties the bar and counts as a render too.
    auto render = [this] {
        menuBar = menu ? HVFakeBackend::describe(menu.get()) : std::vector<std::string>{};
        ++menuBarRenders;
    };
    if (menu) menuObserver = menu->addObserver(render);
    render();
}

namespace {

// The modifiers come out in a fixed order whatever the mask: "n" with Command and Shift gives
// "Shift+Cmd+N". Without a key the modifiers are dropped as well.
std::string shortcutOf(const HVMenuItem* item)
{
    if (item->keyEquivalent().empty()) return "";
    uint32_t mask = item->keyEquivalentModifierMask();
    std::string text;
    if (mask & kHVEventModifierControl) text += "Ctrl+";
    if (mask & kHVEventModifierOption) text += "Opt+";
    if (mask & kHVEventModifierShift) text += "Shift+";
    if (mask & kHVEventModifierCommand) text += "Cmd+";
    std::string key = item->keyEquivalent();
    // Only a single ASCII letter is raised, by the distance of 32 between the cases: 'n' (110)
    // becomes 'N' (78). Longer keys stay as they are.
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
    return text + key;
}

// Writes each item before its submenu, two spaces deeper per level. A hidden item takes its whole
// submenu with it, since the loop moves on before the recursion.
void describeInto(const HVMenu* menu, const std::string& indent, std::vector<std::string>* lines)
{
    for (const YSmartPtr<HVMenuItem>& item : menu->items()) {
        if (item->isHidden()) continue;
        if (item->isSeparatorItem()) {
            lines->push_back(indent + "-");
            continue;
        }
        std::string line = indent + utf8(item->title());
        std::string shortcut = shortcutOf(item.get());
        if (!shortcut.empty()) line += "\t" + shortcut;
        if (item->state() == kHVMenuItemStateOn) line += " [on]";
        if (item->state() == kHVMenuItemStateMixed) line += " [mixed]";
        // An item with a submenu gets no mark when it is disabled; its children carry their own.
        if (!item->isEnabled() && !item->submenu()) line += " (disabled)";
        lines->push_back(line);
        if (item->submenu()) describeInto(item->submenu(), indent + "  ", lines);
    }
}

} // namespace

std::vector<std::string> HVFakeBackend::describe(const HVMenu* menu)
{
    std::vector<std::string> lines;
    if (menu) describeInto(menu, "", &lines);
    return lines;
}

// Returns at once without choosing an item; the stored menu is there for the test to look at. A
// null menu is logged with an empty title.
void HVFakeBackend::popUpContextMenu(HVMenu* menu, HVView*, YPoint location)
{
    contextMenu_ = menu;
    contextLocation_ = location;
    record("popUpContextMenu " + utf8(menu ? menu->title() : nullptr));
}

// Starts with one screen of 1440 by 900, whose second rectangle leaves out a strip of 25 (25 + 875
// = 900).
HVFakeBackend::HVFakeBackend() : screens_({HVScreen{YRect{0, 0, 1440, 900}, YRect{0, 25, 1440, 875}}}) {}

// The list holds plain pointers to peers owned elsewhere, so each one's way back is cleared here
// rather than left dangling.
HVFakeBackend::~HVFakeBackend()
{
    // Items the status bar still holds outlive this back end.
    for (HVFakeStatusItemPeer* peer : statusItems_) peer->backend_ = nullptr;
}

void* HVFakeBackend::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVUIBackend::kClassName) return self();
    return YObject::cast(name);
}

// Each call replaces the shared back end. Peers keep the back end that made them, so install it
// before the first peer is needed.
YSmartPtr<HVFakeBackend> HVFakeBackend::install()
{
    YSmartPtr<HVFakeBackend> backend = YMake<HVFakeBackend>();
    HVUIBackend::setShared(backend);
    return backend;
}

std::unique_ptr<HVViewPeer> HVFakeBackend::makeViewPeer(HVView* view)
{
    auto peer = std::make_unique<HVFakeViewPeer>(this, "view");
    // beginDrag passes this view on as the drag's source, and pendingDrag treats a drag without a
    // source as none.
    peer->view = view;
    return peer;
}

std::unique_ptr<HVOpenGLViewPeer> HVFakeBackend::makeOpenGLViewPeer(HVOpenGLView* view)
{
    return std::make_unique<HVFakeOpenGLViewPeer>(this, view);
}

std::unique_ptr<HVTextFieldPeer> HVFakeBackend::makeTextFieldPeer(HVTextField* field)
{
    auto peer = std::make_unique<HVFakeTextFieldPeer>(this);
    peer->view = field;
    return peer;
}

std::unique_ptr<HVTextViewPeer> HVFakeBackend::makeTextViewPeer(HVTextView* view)
{
    auto peer = std::make_unique<HVFakeTextViewPeer>(this);
    peer->view = view;
    return peer;
}

std::unique_ptr<HVButtonPeer> HVFakeBackend::makeButtonPeer(HVButton* button)
{
    auto peer = std::make_unique<HVFakeButtonPeer>(this);
    peer->view = button;
    return peer;
}

std::unique_ptr<HVSegmentedControlPeer> HVFakeBackend::makeSegmentedControlPeer(HVSegmentedControl* control)
{
    auto peer = std::make_unique<HVFakeSegmentedControlPeer>(this);
    peer->view = control;
    return peer;
}

std::unique_ptr<HVSliderPeer> HVFakeBackend::makeSliderPeer(HVSlider* slider)
{
    auto peer = std::make_unique<HVFakeSliderPeer>(this);
    peer->view = slider;
    return peer;
}

std::unique_ptr<HVPopUpButtonPeer> HVFakeBackend::makePopUpButtonPeer(HVPopUpButton* button)
{
    auto peer = std::make_unique<HVFakePopUpButtonPeer>(this);
    peer->view = button;
    return peer;
}

std::unique_ptr<HVViewPeer> HVFakeBackend::makeComboBoxPeer(HVComboBox* box)
{
    auto peer = std::make_unique<HVFakeComboBoxPeer>(this);
    peer->view = box;
    return peer;
}

// The flavors are taken now, so the record keeps what the pasteboard held at the start. Nothing is
// dropped here: ended waits in the pending drag, which replaces the one before.
void HVFakeViewPeer::beginDrag(HVDragPasteboard* pasteboard, const HVImage* image, uint64_t mask,
                               std::function<void(uint64_t)> ended)
{
    backend_->record("beginDrag " + std::to_string(mask));
    backend_->startDrag(HVFakeDrag{pasteboard->flavors(), mask, view, std::move(ended), const_cast<HVImage*>(image), nullptr});
}

// Differs from beginDrag in its payload: the flavors are empty and the promise is set, which tells
// the two kinds apart.
void HVFakeViewPeer::beginPromisedFilesDrag(HVPromisedFiles* promise, const HVImage* image, uint64_t mask,
                                            std::function<void(uint64_t)> ended)
{
    backend_->record("beginPromisedFilesDrag " + std::to_string(mask));
    backend_->startDrag(HVFakeDrag{{}, mask, view, std::move(ended), const_cast<HVImage*>(image), promise});
}

std::unique_ptr<HVWindowPeer> HVFakeBackend::makeWindowPeer(HVUIWindow*) { return std::make_unique<HVFakeWindowPeer>(this); }

// The order matters: the alert is recorded, the observer runs, the check box is set, and only then
// is the queue read, so the observer can still queue this alert's answer.
int64_t HVFakeBackend::runAlert(HVAlert* alert)
{
    alerts_.push_back(recordOf(alert, false));
    if (whileAlertIsUp_) {
        // A copy, because an observer that brings up another alert grows alerts_ and may move its
        // elements.
        const HVFakeAlertRecord shown = alerts_.back();
        whileAlertIsUp_(shown);
    }
    // The request stays pending through alerts without a check box and is used up by the first one
    // that has it.
    if (alert->showsSuppressionButton() && checkSuppression_) {
        alert->setSuppressionButtonState(true);
        checkSuppression_ = false;
    }
    // With nothing queued the Escape button answers, or button 0 when the alert has none (a
    // negative index).
    if (alertAnswers_.empty()) return alert->escapeButtonIndex() >= 0 ? alert->escapeButtonIndex() : 0;
    int64_t index = alertAnswers_.front();
    alertAnswers_.pop_front();
    // The marker is resolved per alert: queued answers 2 and Return, with default button 0, give 2
    // and then 0.
    return index == kReturnAnswer ? alert->defaultButtonIndex() : index;
}

// Returns without an answer; the completion waits for answerAlertSheet. There is one slot, so a
// further sheet takes it over.
void HVFakeBackend::beginAlertSheet(HVAlert* alert, HVUIWindow* window, std::function<void(int64_t)> completion)
{
    alerts_.push_back(recordOf(alert, true));
    alerts_.back().window = window;
    sheetCompletion_ = std::move(completion);
}

void HVFakeBackend::answerAlertSheet(int64_t index)
{
    // The slot is emptied before the call, so a completion may open the next sheet without losing
    // it. The explicit null is needed because a moved-from std::function has no specified state.
    // Without an open sheet this does nothing.
    std::function<void(int64_t)> completion = std::move(sheetCompletion_);
    sheetCompletion_ = nullptr;
    if (completion) completion(index);
}

// The font size plays no part. A size set for the exact text wins; otherwise "Save" measures 4 * 7
// = 28 by 16. Null text is looked up as "".
YSize HVFakeBackend::textSize(const YString* text, double) const
{
    std::string key = utf8(text);
    auto found = textSizes_.find(key);
    if (found != textSizes_.end()) return found->second;
    return YSize{7.0 * static_cast<double>(text ? text->length() : 0), 16};
}

// At width 50, "abcdefghij\nab" measures 70 and 14: ceil(70 / 50) = 2 rows plus 1 makes 3, so 48
// high. A line exactly as wide as the width takes one row, and a width of zero or less never
// wraps.
YSize HVFakeBackend::wrappedTextSize(const YString* text, double fontSize, double width) const
{
    std::string all = utf8(text);
    auto fixed = wrappedHeights_.find(all);
    if (fixed != wrappedHeights_.end()) return YSize{width, fixed->second};
    double rows = 0;
    size_t start = 0;
    while (true) {
        // The last line has no break after it, so it is counted before the loop ends. Empty text
        // is therefore one row, and a trailing break adds one.
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        YSmartPtr<YString> lineText = YString::stringWithUTF8String(line.c_str());
        double lineWidth = textSize(lineText.get(), fontSize).width;
        rows += width > 0 && lineWidth > width ? std::ceil(lineWidth / width) : 1;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return YSize{width, 16 * rows};
}

// Null for a null view and for a peer that isn't one of the fakes.
HVFakeViewPeer* HVFakeBackend::peerOf(HVView* view) { return view ? dynamic_cast<HVFakeViewPeer*>(view->peer()) : nullptr; }

HVFakeWindowPeer* HVFakeBackend::peerOf(HVUIWindow* window)
{
    return window ? dynamic_cast<HVFakeWindowPeer*>(window->peer()) : nullptr;
}

// Calls drawRect directly with the full bounds, so neither a window nor a pending redraw is
// needed. The view must not be null.
std::vector<HVFakeDrawing> HVFakeBackend::draw(HVView* view)
{
    Recorder recorder;
    view->drawRect(recorder, view->bounds());
    return recorder.drawings;
}

void HVFakeBackend::setScreens(std::vector<HVScreen> screens)
{
    // The new screens are stored before the application is told, so an observer that asks for
    // screens() gets the new arrangement.
    screens_ = HVScreenGeometry(std::move(screens));
    HVApplication::shared()->screenParametersChanged();
}

std::unique_ptr<HVStatusItemPeer> HVFakeBackend::makeStatusItemPeer(HVStatusItem* item)
{
    auto peer = std::make_unique<HVFakeStatusItemPeer>(this, item);
    // The caller owns the peer and the list only points to it, so the entry has to leave through
    // statusItemGone before the peer is destroyed.
    statusItems_.push_back(peer.get());
    return peer;
}

// Keeps the order of the rest; a peer that isn't listed changes nothing.
void HVFakeBackend::statusItemGone(HVFakeStatusItemPeer* peer)
{
    statusItems_.erase(std::remove(statusItems_.begin(), statusItems_.end(), peer), statusItems_.end());
}
