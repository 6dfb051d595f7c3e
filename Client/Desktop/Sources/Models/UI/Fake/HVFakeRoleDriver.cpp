/*
 * Lets role tests written against the driver interface run on the fake toolkit. User input goes
 * through HVFakeUser or straight to the role, while what is shown is mostly read back from the
 * fake's peers as plain strings. A key in a text field is offered to the field's window first and
 * becomes an editing command after that. The driver keeps no state of its own: the installed
 * backend, the roles and their peers hold it all, so install has to come before the other calls.
 */
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVTextCommands.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

namespace {

class FakeRoleDriver : public HVRoleDriver {
public:
    const char* name() const override { return "fake"; }
    void install() override { HVFakeBackend::install(); }
    void type(HVTextField* field, const std::string& text) override
    {
        // One edit per character, so the field's filter and its edit notice run for each: "abc" is
        // proposed as "a", "ab" and "abc" on an empty field. Paste below proposes the whole text
        // in one edit.
        for (char c : text) HVFakeUser::type(field, std::string(1, c));
    }
    void paste(HVTextField* field, const std::string& text) override { HVFakeUser::replaceText(field, text); }
    void pressKey(HVTextField* field, int32_t macKeyCode, uint32_t modifierFlags) override
    {
        HVEvent down;
        down.type = kHVEventKeyDown;
        down.keyCode = macKeyCode;
        down.modifierFlags = modifierFlags;
        // A window that answers true ends the key press here. A field in no window skips this step
        // and goes straight to the command lookup.
        if (HVUIWindow* owner = field->window(); owner && owner->takeFieldKeyDown(field, down)) return;
        std::string_view selector = HVTextCommands::selectorForKey(macKeyCode, modifierFlags);
        // An empty selector means that the key has no editing command, and the field is left
        // alone.
        if (!selector.empty()) HVFakeUser::command(field, selector);
    }
    void click(HVButton* button) override { HVFakeUser::click(button); }
    void clickSegment(HVSegmentedControl* control, int64_t segment) override { control->userClickedSegment(segment); }
    std::vector<std::string> segments(HVSegmentedControl* control) override
    {
        std::vector<std::string> shown;
        auto* peer = dynamic_cast<HVFakeSegmentedControlPeer*>(HVFakeBackend::peerOf(control));
        if (!peer) return shown;
        for (const HVSegment& segment : peer->segments) {
            // A segment with a picture is named by its tool tip, the others by their label. A
            // selected, disabled segment labelled "List" reads "List* (disabled)".
            const YString* name = segment.image ? segment.toolTip.get() : segment.label.get();
            shown.push_back(std::string(name ? name->UTF8String() : "") + (segment.selected ? "*" : "") +
                            (segment.enabled ? "" : " (disabled)"));
        }
        return shown;
    }
    void clickCloseBox(HVUIWindow* window) override { HVFakeUser::clickCloseBox(window); }
    void resizeByUser(HVUIWindow* window, YSize size) override { HVFakeUser::resize(window, size); }
    // Nothing to wait for: this driver runs no event loop.
    void settle() override {}
    void pressKeyInView(HVView* view, int32_t macKeyCode, uint32_t modifierFlags, int autoRepeats) override
    {
        HVFakeUser::pressKey(view, macKeyCode, modifierFlags, autoRepeats);
    }
    void clickInView(HVView* view, YPoint point, uint32_t modifierFlags, int clickCount) override
    {
        HVFakeUser::click(view, point, modifierFlags, clickCount);
    }
    void scrollInView(HVView* view, double deltaY) override { HVFakeUser::scroll(view, deltaY); }
    std::vector<std::string> menuBar(HVUIWindow* window) override
    {
        std::vector<std::string> lines;
        // Taken by copy, because the line is cut below and the peer's own list must stay as it is.
        for (std::string line : HVFakeBackend::peerOf(window)->menuBar) {
            size_t tab = line.find('\t');
            if (tab != std::string::npos) {
                size_t rest = line.find(" (", tab);
                // Drops what stands between the tab and the next " (", and keeps the rest: "Copy",
                // a tab, "X (disabled)" becomes "Copy (disabled)". Without such a bracket the line
                // ends at the tab.
                line = line.substr(0, tab) + (rest == std::string::npos ? "" : line.substr(rest));
            }
            lines.push_back(line);
        }
        return lines;
    }
    void chooseMenuItem(HVUIWindow* window, const std::string&, HVMenuItem* item) override
    {
        HVMenu* top = item->menu();
        while (top && top->supermenu()) top = top->supermenu();
        // The update starts at the topmost menu and comes before the enabled state is read, so the
        // item is judged for the present first responder. An item in no menu keeps the state it
        // has.
        if (top) top->update(window->firstResponder());
        if (item->isEnabled()) HVMenu::performItemAction(item, window->firstResponder());
    }
    bool isShown(HVUIWindow* window) override { return HVFakeBackend::peerOf(window)->visible; }
    std::vector<std::string> toolbar(HVUIWindow* window) override
    {
        std::vector<std::string> shown;
        const std::vector<std::string>& identifiers = HVFakeBackend::peerOf(window)->toolbarItems;
        // Returns before the window's toolbar is used, so a window whose peer shows no items never
        // has its toolbar pointer followed.
        if (identifiers.empty()) return shown;
        // The peer tells whether there is a toolbar to show; the entries come from the role's
        // items. An item without a tool tip gives an empty string, which keeps the positions
        // right.
        for (const YSmartPtr<HVToolbarItem>& item : window->toolbar()->items()) {
            const char* tip = item->toolTip() ? item->toolTip()->UTF8String() : "";
            shown.push_back(item->isFlexibleSpace() ? "<space>" : tip);
        }
        return shown;
    }
};

} // namespace

std::unique_ptr<HVRoleDriver> makeFakeRoleDriver() { return std::make_unique<FakeRoleDriver>(); }
