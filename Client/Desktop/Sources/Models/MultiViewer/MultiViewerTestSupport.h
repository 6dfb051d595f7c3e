/*
 * Replaces the user interface around the multi-viewer with objects that write down what they are
 * told. The window and grid doubles append to one program-wide log, so a test can check the order
 * of calls across both, and switches in the same object steer their answers. A factory creates the
 * doubles: recordingFactory gives a separate one to hand to a controller, while installRecordings
 * uses the shared one. Both reset the log and the switches, so a test sets its switches after
 * calling them. The dispatcher double keeps its own lists instead.
 */
#pragma once
// Doubles for the multi-viewer's tests: a recording window controller and grid view (registered
// with the class factory as the implementations the bridge asks for), a recording dispatcher, and
// a fake session registered as a remote connection for entries whose address starts with "fake.",
// so that a test raises any event of a session on demand. Every recording keeps its calls as text
// lines ("subtitle 0 Connecting...").
//
// Class names point into arrays of their own, so that they compare equal by pointer in every file.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVWindowController.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerDispatcher.h"
#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace halvane::test::multiviewer {

inline YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// A null string becomes "<null>", which keeps it distinct from an empty one in the recorded lines.
inline std::string utf8(const YString* value)
{
    return value ? std::string(value->UTF8String()) : std::string("<null>");
}

// The calls of the recordings, in order, across the window and the grid.
struct Recording {
    std::vector<std::string> calls;
    // Whether the OpenGL grid view's init fails, and whether there is no window.
    bool openGLFails = false;
    // Makes contentRect answer false and leave the caller's rectangle untouched.
    bool noWindow = false;
    // What the grid double reports as its selection; the test sets it, as no click ever does, and
    // -1 is the starting value.
    int32_t selected = -1;
    // Each item's renderer: a recording one, or the class factory's (which real sessions draw in).
    bool factoryRenderers = false;
    // One entry for each "sheet" line, in the same order. The references keep the dictionaries
    // alive, so a test can still read or answer a request after the call that brought it.
    std::vector<YSmartPtr<YDictionary>> requests;
    YSmartPtr<YDictionary> optionsShown;
    // The viewer of the latest window initialised, borrowed and not owned; it goes back to null
    // when that window closes through performClose. A test uses it to play the user's part.
    HVMVCocoaViewer* viewer = nullptr;

    // Empties the text lines alone. Switches, requests and the viewer stay, unlike a reset by
    // assigning a new Recording.
    void clear() { calls.clear(); }
    // Compares whole lines; starting and last are the ones that match by prefix.
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // The calls starting with the prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }
    // The last call starting with the prefix, or "".
    std::string last(const std::string& prefix) const
    {
        std::vector<std::string> found = starting(prefix);
        // An empty result means no such call, so a caller that cuts the prefix off has to be sure
        // that the line exists.
        return found.empty() ? std::string() : found.back();
    }
};

inline Recording& recording()
{
    // A static inside an inline function is one object for the whole program, so every file that
    // includes this header writes to and reads from the same log.
    static Recording state;
    return state;
}

// Plays the window without creating one: settings and requests become log lines, and closing calls
// the viewer back as a real window would.
class RecordingWindowController : public YObject, public MHVMVWindowController {
public:
    static inline const char kClassNameText[] = "RecordingMVWindowController";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        // MObject is the base of the interface, so both names get the interface part of the object
        // and not the YObject part that self stands for.
        if (name == MHVMVWindowController::kClassName || name == MObject::kClassName)
            return const_cast<MHVMVWindowController*>(static_cast<const MHVMVWindowController*>(this));
        return YObject::cast(name);
    }
    static YObject* create() { return new RecordingWindowController; }

    void initWithViewer(HVMVCocoaViewer* viewer) override
    {
        viewer_ = viewer;
        recording().viewer = viewer;
        note("window init");
    }
    bool contentRect(YRect* rect) const override
    {
        if (recording().noWindow) return false;
        *rect = YRect{0, 0, 960, 640};
        return true;
    }
    void setContentView(MHVMVRendererView* view) override
    {
        // Logs the class of the view, for example "content view RecordingMVGridView", which shows
        // which grid the factory supplied.
        note(std::string("content view ") + view->object()->className());
    }
    void center() override { note("center"); }
    void makeKeyAndOrderFront() override { note("front"); }
    // Closing as a window does: the bridge hears that the window will close.
    void performClose() override
    {
        note("close");
        // Both pointers are cleared before the viewer is told, because windowWillClose may lead
        // back here or let go of the viewer. A second close then logs "close" and calls nobody.
        if (HVMVCocoaViewer* viewer = viewer_) {
            viewer_ = nullptr;
            // A newer window may have recorded its own viewer by now, and closing an older one
            // must not erase that.
            if (recording().viewer == viewer) recording().viewer = nullptr;
            viewer->windowWillClose();
        }
    }
    // Doubles are logged with six decimals: a width of 200 reads "item width 200.000000". The
    // grid's width and slideshow period follow the same form.
    void setItemWidth(double width) override { note("item width " + std::to_string(width)); }
    void setQuality(int32_t quality) override { note("quality " + std::to_string(quality)); }
    void setItemCount(int64_t count) override { note("window count " + std::to_string(count)); }
    void setSlideshowEnabled(bool enabled) override { note(std::string("slideshow enabled ") + (enabled ? "1" : "0")); }
    void setSlideshowPlaying(bool playing) override { note(std::string("slideshow playing ") + (playing ? "1" : "0")); }
    void setObserveEnabled(bool observe, bool control, bool curtain) override
    {
        // The three flags stand together without spaces, in the order observe, control, curtain:
        // observe and curtain without control gives "connect controls 101".
        note("connect controls " + std::to_string(observe) + std::to_string(control) + std::to_string(curtain));
    }
    void setRemoveEnabled(bool enabled) override { note(std::string("remove enabled ") + (enabled ? "1" : "0")); }
    void showOptionsSheet(YDictionary* properties) override
    {
        recording().optionsShown = properties;
        note("options sheet");
    }
    void requestSecurityType(YDictionary* request) override { ask("security", request); }
    void requestSessionSelect(YDictionary* request) override { ask("session select", request); }
    void requestSSHKeyPassphrase(YDictionary* request) override { ask("ssh passphrase", request); }
    void requestSSHPassword(YDictionary* request) override { ask("ssh password", request); }
    void requestHVPAuthType(YDictionary* request) override { ask("hvp auth", request); }
    void requestHVPSessionSelect(YDictionary* request) override { ask("hvp session select", request); }
    void setShowSkipButton(bool show) override { note(std::string("skip ") + (show ? "1" : "0")); }

private:
    static void note(const std::string& call) { recording().calls.push_back(call); }
    // The dictionary is kept even when it is null, so requests and "sheet" lines stay in step. A
    // request for item 2 reads "sheet ssh password 2"; with no index in it the number is -1.
    static void ask(const char* kind, YDictionary* request)
    {
        auto* index = request ? YCastPtr<YNumber>(request->objectForKey(text("index"))) : nullptr;
        recording().requests.push_back(YSmartPtr<YDictionary>(request));
        note(std::string("sheet ") + kind + " " + std::to_string(index ? index->intValue() : -1));
    }
    HVMVCocoaViewer* viewer_ = nullptr;
};

// Plays the grid: nothing is drawn, calls about an item are logged with its index, and each item
// asked for gets a renderer that lasts as long as the view.
class RecordingGridView : public YObject, public MHVMVRendererView {
public:
    static inline const char kClassNameText[] = "RecordingMVGridView";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVMVRendererView::kClassName || name == MObject::kClassName)
            return const_cast<MHVMVRendererView*>(static_cast<const MHVMVRendererView*>(this));
        return YObject::cast(name);
    }
    static YObject* create() { return new RecordingGridView; }

    void initWithFrame(YRect frame, YDictionary* properties, HVMVCocoaViewer* viewer) override
    {
        auto* count = properties ? YCastPtr<YNumber>(properties->objectForKey(text("initialItemsCount"))) : nullptr;
        // The size is cut to whole numbers, so a 960 by 640 frame with four items gives "grid init
        // 960x640 items 4"; -1 stands for a missing count.
        note("grid init " + std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)) + " items " +
             std::to_string(count ? count->intValue() : -1));
        // The failure is raised from inside init, after its line is logged, so the viewer has to
        // cope with the error before this call has returned.
        if (recording().openGLFails) viewer->rendererInitError(text("no OpenGL"));
    }
    void cleanup() override { note("grid cleanup"); }
    void setAutoresizingMask(uint32_t mask) override { note("autoresize " + std::to_string(mask)); }
    void setItemsCount(int64_t count) override { note("grid count " + std::to_string(count)); }
    // Null is logged as "-", which tells removing the message from setting one.
    void setErrorString(const YString* value) override { note("error " + (value ? utf8(value) : "-")); }
    void zoomSelectedItem() override { note("zoom"); }
    void removeSelectedItem() override { note("remove selected"); }
    int32_t indexOfSelectedItem() const override { return recording().selected; }
    MHVPRenderer* rendererForItem(int32_t index) override
    {
        // Looking up the index creates an empty slot the first time, and the reference lets the
        // code below fill it in place. Later calls for the item return the same renderer, so
        // changing factoryRenderers affects just the items not yet asked for. The caller borrows
        // the pointer; the map owns the object.
        YSmartPtr<YObject>& renderer = renderers_[index];
        if (renderer) return rendererOf(renderer);
        if (recording().factoryRenderers)
            renderer = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
        else
            renderer = YMake<remote_connection_test::FixedRenderer>(YIntRect{0, 0, 0, 0});
        return rendererOf(renderer);
    }
    // A null title appears as "<null>", whereas a null subtitle appears as "-".
    void setTitle(const YString* title, int32_t index) override { item("title", index, utf8(title)); }
    void setSubtitle(const YString* subtitle, int32_t index) override
    {
        item("subtitle", index, subtitle ? utf8(subtitle) : "-");
    }
    void setUserIcon(YBitmap* icon, int32_t index) override { item("user icon", index, icon ? "picture" : "none"); }
    void setSpinnerVisibility(bool visible, int32_t index) override { item("spinner", index, visible ? "1" : "0"); }
    void setIconVisibility(bool visible, int32_t index) override { item("icon", index, visible ? "1" : "0"); }
    void startFBReloadForItem(int32_t index) override { item("reload", index, ""); }
    void slideshowPrevPage() override { note("prev page"); }
    void slideshowNextPage() override { note("next page"); }
    void slideshowSetPeriod(double seconds) override { note("period " + std::to_string(seconds)); }
    void setGridItemWidth(double width) override { note("grid width " + std::to_string(width)); }
    void setServerInfoVisible(bool visible) override { note(std::string("server info ") + (visible ? "1" : "0")); }
    void setUserIconVisible(bool visible) override { note(std::string("user icons ") + (visible ? "1" : "0")); }

private:
    static MHVPRenderer* rendererOf(YObject* object)
    {
        // The fixed renderer is found by its concrete class, from which the compiler converts to
        // the interface itself; any other object is asked for the interface by name.
        if (auto* fixed = YCastPtr<remote_connection_test::FixedRenderer>(object)) return fixed;
        return YCastPtr<MHVPRenderer>(object);
    }
    static void note(const std::string& call) { recording().calls.push_back(call); }
    static void item(const char* what, int32_t index, const std::string& value)
    {
        // The index follows the name so that a prefix such as "spinner 3 " finds one item's lines.
        // An empty value adds no space: a reload reads "reload 3", and an empty title on item 2
        // reads "title 2", which the prefix "title 2 " does not match.
        note(std::string(what) + " " + std::to_string(index) + (value.empty() ? "" : " " + value));
    }
    std::map<int32_t, YSmartPtr<YObject>> renderers_;
};

// A class factory of the test's own that makes the recording window controller and grid view,
// for a controller to be handed; what the recordings recorded is reset.
inline YSmartPtr<YClassFactory> recordingFactory()
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerImplementation(RecordingWindowController::kClassName, MHVMVWindowController::kClassName,
                                    &RecordingWindowController::create, 0);
    // The grid is registered under the interface's OpenGL name, the one the bridge asks for, and
    // not under its plain class name.
    factory->registerImplementation(RecordingGridView::kClassName, MHVMVRendererView::kOpenGLClassName,
                                    &RecordingGridView::create, 0);
    // Assigning a new object resets everything, including openGLFails, noWindow and the retained
    // requests.
    recording() = Recording{};
    return factory;
}

// Registers the recordings once for the program in the shared factory, for the controllers that
// code under test makes, and resets what they recorded.
inline void installRecordings()
{
    // The shared factory keeps its registrations until the program ends, so they are made on the
    // first call alone; the reset at the end runs on every call.
    static bool registered = false;
    if (!registered) {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        factory->registerImplementation(RecordingWindowController::kClassName, MHVMVWindowController::kClassName,
                                        &RecordingWindowController::create, 0);
        factory->registerImplementation(RecordingGridView::kClassName, MHVMVRendererView::kOpenGLClassName,
                                        &RecordingGridView::create, 0);
        registered = true;
    }
    recording() = Recording{};
}

// Takes the place of the application shell and notes which servers it was asked to open and which
// controllers wanted to be forgotten.
class RecordingDispatcher : public MHVMultiViewerDispatcher {
public:
    // The double is no YObject, so it has none to offer; a test owns it directly, for instance as
    // a plain member.
    YObject* object() const override { return nullptr; }
    void connectToServer(HVCommonSettings* settings, bool observe, bool curtain) override
    {
        // Name first, then the observe and curtain flags together: observing "mac" without a
        // curtain gives "mac 10". Missing settings give "<null>" as the name.
        connects.push_back(utf8(settings ? settings->name() : nullptr) + " " + std::to_string(observe) +
                           std::to_string(curtain));
        lastSettings = YSmartPtr<HVCommonSettings>(settings);
    }
    void removeMultiViewerController(HVMultiViewerController* controller) override
    {
        // Noted before the release below, which may drop the last reference to the controller. Use
        // the stored pointer for comparison and do not follow it.
        removed.push_back(controller);
        held.clear();
    }
    std::vector<std::string> connects;
    std::vector<HVMultiViewerController*> removed;
    YSmartPtr<HVCommonSettings> lastSettings;
    // What the dispatcher keeps alive until it is asked to forget it.
    std::vector<YSmartPtr<YObject>> held;
};

} // namespace halvane::test::multiviewer
