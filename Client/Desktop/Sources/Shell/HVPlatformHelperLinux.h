#pragma once
// The platform helper on a Linux desktop: versions from the build, screens and alerts from the
// user-interface layer, web pages through xdg-open, the file manager over D-Bus (FileManager1,
// through dbus-send), images from the resource folder. Registered under "HVPlatformHelper" with
// priority 1. Main thread only.

#include "Client/Desktop/Sources/Shell/HVAboutWindowController.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <string>
#include <vector>

class HVPasteboardHelper;
class YAppSettings;

class YClassFactory;

class HVPlatformHelperLinux : public HVPlatformHelper {
    Y_DECLARE_CLASS_NAME()
public:
    HVPlatformHelperLinux();
    ~HVPlatformHelperLinux() override;
    void* cast(YClassName name) const override;
    static void registerClass(YClassFactory* factory);

    // The reverse-DNS name that also names the desktop entry.
    static const char* const kBundleIdentifier;

    YSmartPtr<YString> bundleIdentifier() override;
    YSmartPtr<YString> platformCode() override;
    YSmartPtr<YString> buildNumber() override;
    YSmartPtr<YString> shortVersion() override;
    YSmartPtr<YString> versionString() override;
    void quitApplication() override;
    double mainScreenScale() override;
    double mouseScreenScale() override;
    HVIntegerSize mainScreenSize() override;
    HVIntegerRect mainScreenVisibleFrame() override;
    void beep() override;
    int64_t runAlert(const YString* title, const YString* message, const YString* defaultButton,
                     const YString* alternateButton, int32_t kind) override;
    YSmartPtr<YString> applicationDataFolder() override;
    YSmartPtr<YString> twinApplicationFolder() override { return nullptr; }
    YSmartPtr<YString> systemVersion() override;
    int32_t writePasteboard(HVClipboard* clipboard) override;
    int32_t readPasteboard(HVClipboard* clipboard) override;
    int32_t readPasteboardType(const YString* type, HVClipboard* clipboard) override;
    int32_t readPasteboardTypes(HVClipboard* clipboard) override;
    // The bridge to the desktop's pasteboards, monitoring the general one since construction.
    HVPasteboardHelper* pasteboardHelper() const { return pasteboardHelper_.get(); }
    void openHelp(const YString* topic) override;
    void searchHelp(const YString* text) override;
    void openURL(const YString* address) override;
    YResult openURLInBrowser(const YString* address) override;
    // From the settings "HVSupportURL", "HVMicroblogURL" and "HVSocialNetworkURL"; only an https
    // address is taken, since the browser is handed whatever the setting says.
    YSmartPtr<YString> webPageAddress(HVWebPage page) override;
    void openSupportPage() override { openWebPage(HVWebPage::support); }
    void openMicroblogPage() override { openWebPage(HVWebPage::microblog); }
    void openSocialNetworkPage() override { openWebPage(HVWebPage::socialNetwork); }
    void showAboutPanel() override;
    void checkForUpdates() override;
    int32_t revealFile(const YString* path, const YString* rootFolder, YSelector* refused = nullptr) override;
    YSmartPtr<YString> modifierDisplayName(const YString* modifier) override;
    YSmartPtr<YString> modifierSymbolName(const YString* modifier) override;
    YSmartPtr<YString> localModifierName(const YString* modifier) override;
    YSmartPtr<YString> shortcutSourceText(const HVShortcutMapping* mapping, bool words) override;
    YSmartPtr<YString> shortcutTargetText(const HVShortcutMapping* mapping, bool words) override;
    int32_t loadImage(const YString* name) override;
    void setHiDPI(bool hiDPI) override;
    YSmartPtr<YBitmap> imageNamed(const YString* name) override;
    void applyAppcastChannel() override;

    // Where loadImage looks; HALVANE_RESOURCES when set, else the source tree's resource folder.
    void setResourceFolder(const std::string& folder) { resourceFolder_ = folder; }
    const std::string& resourceFolder() const { return resourceFolder_; }
    HVAboutWindowController* aboutController() const { return aboutController_.get(); }
    // The help and feed addresses.
    static const char* const kWebServer;
    static const char* const kDownloadServer;
    // The feeds' server: the "downloadServer" setting when it is an https address, else the default.
    static std::string downloadServer(YAppSettings* settings);

    // The text of a modifier mask and keysym, in words or symbols.
    static YSmartPtr<YString> shortcutText(uint16_t modifiers, uint16_t keysym, bool words);
    // In the names of this keyboard's keys, Ctrl, Alt, Shift and Super, as the desktop writes them.
    static YSmartPtr<YString> localShortcutText(uint16_t modifiers, uint16_t keysym, bool words);

private:
    static YObject* create();
    YSmartPtr<YBitmap> loadImageFile(const std::string& fileName);
    void openWebPage(HVWebPage page);
    // Starts a program found on PATH with the arguments, without a shell, and returns at once:
    // its process id, or -1. A quiet one writes its output nowhere.
    static pid_t startProgram(const std::vector<std::string>& arguments, bool quiet);
    // Waits for the process on a thread of its own; unless it ended with status 0, `failed` is
    // called with `argument` on the main loop (this object kept until then).
    void whenProgramFails(pid_t process, void (HVPlatformHelperLinux::*failed)(YString*), YSmartPtr<YString> argument);
    void whenProgramFails(pid_t process, YSmartPtr<YSelector> failed);
    // The file manager did not show a file: its folder is opened, also without waiting.
    void openFolderInstead(YString* folder);
    // xdg-open ended with a failure after it had started.
    void browserDidNotOpen(YString*);
    // Starts xdg-open on the address; failed is called on the main loop if it ends in failure.
    YResult openInBrowser(const YString* address, void (HVPlatformHelperLinux::*failed)(YString*));
    // Opens one of the program's pages; when no browser comes, an alert says so with the address.
    void openPage(const YString* address);
    void pageDidNotOpen(YString* address);

    YSmartPtr<HVPasteboardHelper> pasteboardHelper_;
    YSmartPtr<YMutableDictionary> normalImages_;
    YSmartPtr<YMutableDictionary> hiDPIImages_;
    YMutableDictionary* currentImages_ = nullptr;
    std::string resourceFolder_;
    // The About window, made when first asked for.
    YSmartPtr<HVAboutWindowController> aboutController_;
};
