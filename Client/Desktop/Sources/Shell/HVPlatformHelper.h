#pragma once
// The one interface through which the platform-neutral parts of the client reach the desktop for
// application-level services: identity and versions, screens, alerts, the data folder, web and
// help pages, the file manager, modifier and shortcut texts, toolbar images and the update feed.
// One instance, made on first use by the class factory and kept by it until shut-down.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVClipboard;
class YSelector;
class HVShortcutMapping;
class YBitmap;

// The pages of the project the menus offer besides the help: the support (feedback) page, the
// microblog page and the social-network page.
enum class HVWebPage { support, microblog, socialNetwork };

struct HVIntegerSize {
    int64_t width = 0;
    int64_t height = 0;
};

struct HVIntegerRect {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
};

class HVPlatformHelper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // The factory's shared helper, or null.
    static YSmartPtr<HVPlatformHelper> instance();

    virtual YSmartPtr<YString> bundleIdentifier() = 0;
    virtual YSmartPtr<YString> platformCode() = 0;
    virtual YSmartPtr<YString> buildNumber() = 0;
    virtual YSmartPtr<YString> shortVersion() = 0;
    // "<short version> (<build>)".
    virtual YSmartPtr<YString> versionString() = 0;
    virtual void quitApplication() = 0;
    virtual double mainScreenScale() = 0;
    virtual double mouseScreenScale() = 0;
    virtual double contentScale();
    // Rounded up; 0 by 0 without a main screen.
    virtual HVIntegerSize mainScreenSize() = 0;
    // x rounded down, y, width and height rounded up; all 0 without a main screen.
    virtual HVIntegerRect mainScreenVisibleFrame() = 0;
    virtual void beep() = 0;
    // A modal alert: 1 for the default button, 0 for the alternate one, which Escape also takes.
    virtual int64_t runAlert(const YString* title, const YString* message, const YString* defaultButton,
                             const YString* alternateButton, int32_t kind) = 0;
    // Created with intermediate folders (0700) when missing; null when it cannot be made.
    virtual YSmartPtr<YString> applicationDataFolder() = 0;
    virtual YSmartPtr<YString> twinApplicationFolder() = 0;
    virtual YSmartPtr<YString> systemVersion() = 0;
    // The general pasteboard: each 0, or -1 when nothing could be read or written. The readers
    // fill the clipboard with every type and its data, with the data of one type of the first
    // item, or with the types alone (promises).
    virtual int32_t writePasteboard(HVClipboard* clipboard) = 0;
    virtual int32_t readPasteboard(HVClipboard* clipboard) = 0;
    virtual int32_t readPasteboardType(const YString* type, HVClipboard* clipboard) = 0;
    virtual int32_t readPasteboardTypes(HVClipboard* clipboard) = 0;
    virtual void openHelp(const YString* topic) = 0;
    virtual void searchHelp(const YString* text) = 0;
    virtual void openURL(const YString* address) = 0;
    // The same, answering whether the browser took the address: 0, or -1 when none started.
    virtual YResult openURLInBrowser(const YString* address)
    {
        openURL(address);
        return 0;
    }
    // The page's configured address, or null when none is set (its menu items are then hidden).
    virtual YSmartPtr<YString> webPageAddress(HVWebPage page) = 0;
    // Each opens its page's address in the browser; nothing without one.
    virtual void openSupportPage() = 0;
    virtual void openMicroblogPage() = 0;
    virtual void openSocialNetworkPage() = 0;
    virtual void showAboutPanel() = 0;
    virtual void checkForUpdates() = 0;
    // 0 once the file manager was asked to show the file (its answer is not waited for), -1 for a
    // missing file or no way to ask. When the file manager refuses, `refused` is performed on the
    // main thread if given; without it the file's folder is opened instead.
    virtual int32_t revealFile(const YString* path, const YString* rootFolder, YSelector* refused = nullptr) = 0;
    virtual YSmartPtr<YString> modifierDisplayName(const YString* modifier) = 0;
    virtual YSmartPtr<YString> modifierSymbolName(const YString* modifier) = 0;
    // The key of this computer's keyboard that gives the modifier ("Super" for the Command
    // modifier): what a user presses here, where the two names above name the remote's.
    virtual YSmartPtr<YString> localModifierName(const YString* modifier) = 0;
    // The shortcut pressed here, in the local keys' names (joined by "+" unless in words).
    virtual YSmartPtr<YString> shortcutSourceText(const HVShortcutMapping* mapping, bool words) = 0;
    virtual YSmartPtr<YString> shortcutTargetText(const HVShortcutMapping* mapping, bool words) = 0;
    // 0 when the image loaded at both resolutions, else -1.
    virtual int32_t loadImage(const YString* name) = 0;
    virtual void setHiDPI(bool hiDPI) = 0;
    virtual YSmartPtr<YBitmap> imageNamed(const YString* name) = 0;
    virtual void applyAppcastChannel() = 0;

protected:
    HVPlatformHelper() = default;
};
