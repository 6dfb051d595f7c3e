// Links and connection files that come from outside the program (the desktop, a browser, a later
// start handing its words over) connect only after one question that names the computer and what
// the session would share; what the user typed in the program's own windows is not asked again.
// "Don't ask again for this computer" keeps the computer (protocol, user, host and port) in the
// settings; a file's entry is kept in the list only when the user chooses so.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Engine/ServerList/RDPFileImport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

const char* const kHVDispatcherOutsideTag = "Dispatcher";
const char* const kTrustedComputersKey = "HVLinkTrustedComputers";

std::string outsideUTF8(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "";
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string protocolOf(const RFBServerSettings* settings)
{
    std::string name = outsideUTF8(settings->protocolName());
    if (!name.empty()) return name;
    name = outsideUTF8(settings->connectionType());
    const std::string prefix = "connectionType";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

// "VNC://bob@desk:5900": what "don't ask again" remembers; for a stored computer its entry
// ("stored:" and its UID), so that a link to the same address without the entry's password is
// no link to it, nor the other way round.
std::string computerKey(const RFBServerSettings* settings, bool stored)
{
    if (stored) return "stored:" + outsideUTF8(settings->serverUid());
    return protocolOf(settings) + "://" + outsideUTF8(settings->accountName()) + "@" +
           lowered(outsideUTF8(settings->address())) + ":" + std::to_string(settings->port());
}

bool isTrustedComputer(const RFBServerSettings* settings, bool stored)
{
    YSmartPtr<YAppSettings> app = YAppSettings::sharedSettings();
    YSmartPtr<YObject> value = app ? app->objectForKey(YStr(kTrustedComputersKey).get()) : nullptr;
    const YArray* list = YCastPtr<YArray>(value.get());
    const std::string key = computerKey(settings, stored);
    for (uint64_t i = 0; list && i < list->count(); ++i)
        if (outsideUTF8(YCastPtr<YString>(list->objectAtIndex(i))) == key) return true;
    return false;
}

void trustComputer(const RFBServerSettings* settings, bool stored)
{
    YSmartPtr<YAppSettings> app = YAppSettings::sharedSettings();
    if (!app || isTrustedComputer(settings, stored)) return;
    YSmartPtr<YObject> value = app->objectForKey(YStr(kTrustedComputersKey).get());
    YSmartPtr<YMutableArray> list = YCastPtr<YArray>(value.get())
                                        ? YMutableArray::arrayWithArray(YCastPtr<YArray>(value.get()))
                                        : YMutableArray::array();
    list->addObject(YStr(computerKey(settings, stored).c_str()).get());
    app->setObjectForKey(list.get(), YStr(kTrustedComputersKey).get());
    app->synchronize();
}

std::string computerLines(const RFBServerSettings* settings)
{
    std::string user = outsideUTF8(settings->accountName());
    std::string text = outsideUTF8(YLocalizedString("Computer:", "[Desktop] Outside connection - line"));
    text += " " + outsideUTF8(settings->address()) + ", ";
    text += outsideUTF8(YLocalizedString("port", "[Desktop] Outside connection - line")) + " " + std::to_string(settings->port());
    text += "\n" + outsideUTF8(YLocalizedString("User:", "[Desktop] Outside connection - line")) + " ";
    text += user.empty() ? outsideUTF8(YLocalizedString("none given", "[Desktop] Outside connection - no user")) : user;
    text += "\n" + outsideUTF8(YLocalizedString("Protocol:", "[Desktop] Outside connection - line")) + " " + protocolOf(settings);
    return text;
}

// What the session would share of this computer, with everything the link or file asks for.
std::string sharingLine(const RFBServerSettings* settings)
{
    // Every kind of session exchanges the clipboard once it runs.
    std::vector<std::string> shared = {outsideUTF8(YLocalizedString("the clipboard", "[Desktop] Outside connection - shared"))};
    YSmartPtr<YString> drives = settings->stringForKey(YStr("rdp.redirectFilesMode").get());
    if (drives && outsideUTF8(drives) != "rdp.redirectDisksMode.none")
        shared.push_back(outsideUTF8(YLocalizedString("drives", "[Desktop] Outside connection - shared")));
    if (settings->boolForKey(YStr("rdp.redirectPrinters").get()))
        shared.push_back(outsideUTF8(YLocalizedString("printers", "[Desktop] Outside connection - shared")));
    if (settings->boolForKey(YStr("rdp.redirectSoundRecording").get()))
        shared.push_back(outsideUTF8(YLocalizedString("the microphone", "[Desktop] Outside connection - shared")));
    if (YSmartPtr<SSHServerSettings> tunnel = settings->sshTunnelSettings())
        shared.push_back(outsideUTF8(YLocalizedString("an SSH tunnel through", "[Desktop] Outside connection - shared")) +
                         " " + outsideUTF8(tunnel->host()) + ":" + std::to_string(tunnel->port()));
    std::string line = outsideUTF8(YLocalizedString("The session will share:", "[Desktop] Outside connection - shared"));
    for (size_t i = 0; i < shared.size(); ++i) line += (i == 0 ? " " : ", ") + shared[i];
    return line + ".";
}

} // namespace

int64_t HVDispatcher::confirmConnection(RFBServerSettings* settings, const YDictionary* heldBack, uint32_t origin,
                                        bool* keep)
{
    if (keep) *keep = false;
    const bool held = heldBack && heldBack->count() > 0;
    const bool outside = origin != kOriginTyped;
    const bool stored = origin == kOriginOutsideStored;
    const bool link = origin == kOriginOutsideLink || stored;
    if (!settings) return -1;
    if (!held && (!outside || (link && isTrustedComputer(settings, stored)))) return 0;

    // The sharing as it would be with everything asked for, on a copy.
    YSmartPtr<RFBServerSettings> asked = RFBServerSettings::copyOf(settings);
    if (held && origin == kOriginOutsideFile) RDPFileImport::applyHeldBack(asked, heldBack);
    else if (held) asked->applyURLParameters(heldBack);
    std::string computer = computerLines(settings) + "\n" + sharingLine(asked);
    if (stored)
        computer = outsideUTF8(YLocalizedString("Stored computer:", "[Desktop] Outside connection - line")) + " " +
                   outsideUTF8(settings->name()) + " (" +
                   outsideUTF8(YLocalizedString("with its saved password and settings",
                                                "[Desktop] Outside connection - stored")) +
                   ")\n" + computer;

    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    std::vector<int64_t> answers;
    if (held) {
        alert->setMessageText(YLocalizedString("Allow these settings?", "[Desktop] Held-back settings alert - title"));
        alert->setInformativeText(YStr((computer + "\n\n" + heldBackList(heldBack)).c_str()).get());
        alert->addButtonWithTitle(YLocalizedString("Allow", "[Desktop] Held-back settings alert - button"));
        alert->addButtonWithTitle(YLocalizedString("Don't Allow", "[Desktop] Held-back settings alert - button"));
        alert->addButtonWithTitle(YLocalizedString("Cancel", "[Desktop] Held-back settings alert - button"));
        // Escape and Return go on without them; from outside they open nothing.
        alert->setEscapeButtonIndex(outside ? 2 : 1);
        alert->setDefaultButtonIndex(outside ? 2 : 1);
        answers = {1, 0, -1};
    } else {
        YSmartPtr<YString> title = YString::stringWithFormat(
            YLocalizedString("Connect to %s?", "[Desktop] Outside connection - title")->UTF8String(),
            outsideUTF8(stored ? settings->name() : settings->address()).c_str());
        alert->setMessageText(title);
        const std::string intro = outsideUTF8(
            origin == kOriginOutsideFile
                ? YLocalizedString("A connection file opened from outside Halvane asks to connect to this computer:",
                                   "[Desktop] Outside connection - message")
                : YLocalizedString("A link from outside Halvane asks to connect to this computer:",
                                   "[Desktop] Outside connection - message"));
        alert->setInformativeText(YStr((intro + "\n\n" + computer).c_str()).get());
        alert->addButtonWithTitle(YLocalizedString("Connect", "[Desktop] Outside connection - button"));
        alert->addButtonWithTitle(YLocalizedString("Cancel", "[Desktop] Outside connection - button"));
        // Connecting is a click, never a Return pressed by reflex.
        alert->setEscapeButtonIndex(1);
        alert->setDefaultButtonIndex(1);
        answers = {0, -1};
    }
    if (outside) {
        alert->setShowsSuppressionButton(true);
        alert->setSuppressionButtonTitle(origin == kOriginOutsideFile
                                             ? YLocalizedString("Keep this computer in the list",
                                                                "[Desktop] Outside connection - check box")
                                             : YLocalizedString("Don't ask again for this computer",
                                                                "[Desktop] Outside connection - check box"));
    }
    YLog(kHVDispatcherOutsideTag, this, kYLogLevelInfo, "asking before connecting to %s (%s).",
         outsideUTF8(settings->address()).c_str(), held ? "held-back settings" : "from outside");
    const int64_t index = alert->runModal() - kHVAlertFirstButtonReturn;
    const int64_t answer = index >= 0 && index < int64_t(answers.size()) ? answers[size_t(index)] : -1;
    YLog(kHVDispatcherOutsideTag, this, kYLogLevelInfo, "connection question answer: %d.", int(answer));
    if (answer >= 0 && outside && alert->suppressionButtonState()) {
        if (origin == kOriginOutsideFile) {
            if (keep) *keep = true;
        } else {
            trustComputer(settings, stored);
        }
    }
    return answer;
}

std::string HVDispatcher::heldBackList(const YDictionary* heldBack)
{
    std::string text = outsideUTF8(YLocalizedString("The connection asks for settings that reach beyond the remote screen:",
                                                    "[Desktop] Held-back settings alert - message"));
    return text + describeHeldBack(heldBack);
}
