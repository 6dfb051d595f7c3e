#pragma once
// The recording fake under the roles, for unit tests of controllers and bridges without a display.
// Every peer keeps the state the roles gave it (geometry in the toolkit's top-left terms, texts,
// enabled, hidden, focus) and every call goes into one log a test can read. Alerts answer from a
// queue the test fills; sheets wait until the test answers them. Text is measured from a table
// the test sets (unknown texts: 7 points per character, 16 high), so a Part's numbers test
// verbatim. Drawing records the shapes.

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class HVFakeStatusItemPeer;
class HVFakeViewPeer;
class HVFakeWindowPeer;

struct HVFakeAlertRecord {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
    int64_t escapeIndex = -1;
    // The button Return presses.
    int64_t defaultIndex = 0;
    bool sheet = false;
    // The window a sheet was shown on (for identity only), null for a panel.
    const HVUIWindow* window = nullptr;
    HVAlertStyle style = HVAlertStyle::warning;
    // The alert's own icon, null for the style's.
    YSmartPtr<HVImage> icon;
    std::string detailed;
    // The check box's title, empty without one.
    std::string suppression;
};

// A drag a view started: what the drag pasteboard held then, the operations allowed, the view,
// and the image under the pointer (null: the toolkit's own).
struct HVFakeDrag {
    std::vector<HVDragPasteboard::Flavor> flavors;
    uint64_t operationMask = 0;
    HVView* source = nullptr;
    std::function<void(uint64_t)> ended;
    YSmartPtr<HVImage> image;
    // A drag of promised files: what a drop target asks of them.
    YSmartPtr<HVPromisedFiles> promise;
};

// One recorded drawing call.
struct HVFakeDrawing {
    std::string op; // "fill", "stroke", "line", "text", "image", "antialias", "clip" (radius in lineWidth), "unclip"
    YRect rect;
    HVColorValue color;
    double lineWidth = 0;
    std::string text;
    HVTextStyle style;
    bool on = false;
    YSmartPtr<HVImage> image;
};

class HVFakeBackend : public HVUIBackend {
    Y_DECLARE_CLASS_NAME()
public:
    HVFakeBackend();
    ~HVFakeBackend() override;
    void* cast(YClassName name) const override;
    // Makes a fresh fake and installs it as the shared back end.
    static YSmartPtr<HVFakeBackend> install();

    std::unique_ptr<HVViewPeer> makeViewPeer(HVView* view) override;
    std::unique_ptr<HVTextFieldPeer> makeTextFieldPeer(HVTextField* field) override;
    std::unique_ptr<HVTextViewPeer> makeTextViewPeer(HVTextView* view) override;
    std::unique_ptr<HVButtonPeer> makeButtonPeer(HVButton* button) override;
    std::unique_ptr<HVSegmentedControlPeer> makeSegmentedControlPeer(HVSegmentedControl* control) override;
    std::unique_ptr<HVSliderPeer> makeSliderPeer(HVSlider* slider) override;
    std::unique_ptr<HVPopUpButtonPeer> makePopUpButtonPeer(HVPopUpButton* button) override;
    std::unique_ptr<HVViewPeer> makeComboBoxPeer(HVComboBox* box) override;
    std::unique_ptr<HVWindowPeer> makeWindowPeer(HVUIWindow* window) override;
    std::unique_ptr<HVOpenGLViewPeer> makeOpenGLViewPeer(HVOpenGLView* view) override;
    std::unique_ptr<HVStatusItemPeer> makeStatusItemPeer(HVStatusItem* item) override;
    int64_t runAlert(HVAlert* alert) override;
    void beginAlertSheet(HVAlert* alert, HVUIWindow* window, std::function<void(int64_t)> completion) override;
    void popUpContextMenu(HVMenu* menu, HVView* view, YPoint location) override;
    HVScreenGeometry screens() const override { return screens_; }
    YPoint mouseLocation() const override { return mouseLocation_; }
    void setMouseLocation(YPoint point) { mouseLocation_ = point; }
    YSize textSize(const YString* text, double fontSize) const override;
    // Each line of the text (split at its line breaks) takes as many 16-point rows as its
    // measured width needs at that width.
    YSize wrappedTextSize(const YString* text, double fontSize, double width) const override;
    void setCursor(HVCursor* cursor) override { shownCursor_ = cursor; }
    uint32_t currentModifierFlags() const override { return modifierFlags; }
    // What currentModifierFlags answers; a test sets it as a user would hold the keys.
    uint32_t modifierFlags = 0;
    // The status items in the status area now, in the order they came.
    std::vector<HVFakeStatusItemPeer*> statusItems() const { return statusItems_; }
    void statusItemGone(HVFakeStatusItemPeer* peer);
    // The cursor set last.
    HVCursor* shownCursor() const { return shownCursor_.get(); }

    // Test set-up.
    // The screens change as the toolkit reports a change: the application's observers hear it.
    void setScreens(std::vector<HVScreen> screens);
    void setTextSize(const std::string& text, YSize size) { textSizes_[text] = size; }
    // The height wrappedTextSize gives the text at any width.
    void setWrappedTextHeight(const std::string& text, double height) { wrappedHeights_[text] = height; }
    // The button index the next modal alerts answer (Escape when the queue is empty).
    void queueAlertAnswer(int64_t index) { alertAnswers_.push_back(index); }
    // The next modal alert is answered as Return answers it: with its default button.
    void queueAlertReturn() { alertAnswers_.push_back(kReturnAnswer); }
    // The next modal alert with a check box leaves it checked (once).
    void checkNextSuppressionButton() { checkSuppression_ = true; }
    // Runs while each modal alert is up, before it is answered (null: none).
    void setWhileAlertIsUp(std::function<void(const HVFakeAlertRecord&)> observer) { whileAlertIsUp_ = std::move(observer); }
    const std::vector<HVFakeAlertRecord>& alerts() const { return alerts_; }
    bool hasPendingAlertSheet() const { return static_cast<bool>(sheetCompletion_); }
    // Ends the open alert sheet as if that button was pressed.
    void answerAlertSheet(int64_t index);

    // The call log ("setGeometry <name> x y w h", "setText <name> ...", "show <window>", ...).
    const std::vector<std::string>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    void record(std::string line) { log_.push_back(std::move(line)); }
    int64_t layoutRequests() const { return layoutRequests_; }
    void noteLayoutRequest() { ++layoutRequests_; }

    // The drag started last and not yet ended by HVFakeUser (null: none).
    HVFakeDrag* pendingDrag() { return pendingDrag_.source ? &pendingDrag_ : nullptr; }
    void startDrag(HVFakeDrag drag) { pendingDrag_ = std::move(drag); }
    void endDrag() { pendingDrag_ = HVFakeDrag(); }

    // The context menu shown last (null: none yet) and where.
    HVMenu* lastContextMenu() const { return contextMenu_.get(); }
    YPoint lastContextMenuLocation() const { return contextLocation_; }
    // A menu as lines: a title per line, submenu items indented by two spaces, then a tab and
    // the key equivalent ("Cmd+Shift+N"), " [on]" or " [mixed]", " (disabled)"; separators "-".
    static std::vector<std::string> describe(const HVMenu* menu);

    // The peer state of a view or window (made now when it has none yet).
    static HVFakeViewPeer* peerOf(HVView* view);
    static HVFakeWindowPeer* peerOf(HVUIWindow* window);
    // Runs the view's drawRect against a recorder.
    static std::vector<HVFakeDrawing> draw(HVView* view);

private:
    HVScreenGeometry screens_;
    YPoint mouseLocation_{0, 0};
    std::map<std::string, YSize> textSizes_;
    std::map<std::string, double> wrappedHeights_;
    static constexpr int64_t kReturnAnswer = -1000;
    std::deque<int64_t> alertAnswers_;
    bool checkSuppression_ = false;
    std::function<void(const HVFakeAlertRecord&)> whileAlertIsUp_;
    std::vector<HVFakeAlertRecord> alerts_;
    std::function<void(int64_t)> sheetCompletion_;
    std::vector<std::string> log_;
    YSmartPtr<HVMenu> contextMenu_;
    YPoint contextLocation_;
    int64_t layoutRequests_ = 0;
    YSmartPtr<HVCursor> shownCursor_;
    std::vector<HVFakeStatusItemPeer*> statusItems_;
    HVFakeDrag pendingDrag_;
};
