// What the client is told to open: argument lists from the command line and from later starts,
// URLs of the product's scheme, recordings and connection files. Lists wait until start-up has
// finished and are processed in arrival order afterwards. Parameters a link or a connection file
// may carry that would share disks, send a login on, tunnel the connection or start programs are
// only applied once the user allows them.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Engine/ServerList/HVSecretMasking.h"
#include "Engine/ServerList/HVServerPort.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RDPFileImport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/VNCLocationImport.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kHVDispatcherURLTag = "Dispatcher";
const char* const kFullscreenKey = "kRFBServerSettingsKeyViewerStartFullscreen";

YSmartPtr<YString> YStr(const std::string& text)
{
    // The text passes as a C string, so it ends at its first NUL byte.
    return YString::stringWithUTF8String(text.c_str());
}
std::string HVDispatcherURLUTF8(const YString* text)
{
    // A null string becomes an empty one, so callers compare and search the result without testing
    // for null first.
    return text ? std::string(text->UTF8String()) : std::string();
}
std::string lower(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // the bytes of non-ASCII UTF-8 text would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
std::string extensionOf(const std::string& path)
{
    // The extension comes back without its dot and in its original case. A dot before the last
    // slash belongs to a folder, so "/data/a.b/file" has no extension; neither has "name." with
    // nothing behind the dot, while ".rdp" yields "rdp".
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return "";
    return path.substr(dot + 1);
}
bool fileExists(const std::string& path)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    return files && !path.empty() && files->fileExistsAtPath(YStr(path), nullptr);
}

bool isSecretParameter(const std::string& key)
{
    return HVSecretMasking::isSecretKey(YStr(key));
}

// The query's and fragment's own parameters: the properties of the URL less its parts.
YSmartPtr<YMutableDictionary> urlParameters(const YURL* url)
{
    // What stays is what the link asks for, such as "fullscreen" or "byName". Without the removal,
    // the URL's own user, password and host would pass as link parameters when openStoredURL
    // filters and applies them to a stored entry.
    YSmartPtr<YMutableDictionary> properties = HVSettingsFromURL::propertiesFromURL(url);
    for (const char* part : {"urlScheme", "urlHost", "urlUser", "urlPassword", "urlPath", "urlPort"})
        properties->removeObjectForKey(YStr(part).get());
    return properties;
}

std::string describeValue(const std::string& key, const YObject* value)
{
    // The key decides first, so a secret's value is hidden whatever its type. Other strings are
    // shown as they are, and values of other types go through the masked description, since they
    // may hold secrets further down.
    if (isSecretParameter(key)) return "***";
    const YString* text = YCastPtr<YString>(value);
    if (text) return HVDispatcherURLUTF8(text);
    YSmartPtr<YString> description = HVSecretMasking::maskedDescription(value);
    return HVDispatcherURLUTF8(description);
}

} // namespace

YSmartPtr<YString> HVDispatcher::urlLogForm(const YString* url)
{
    std::string text = HVDispatcherURLUTF8(url);
    // The user information's password.
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        const size_t start = scheme + 3;
        // The user information can only stand before the first '/', '?' or '#'. If none follows,
        // find_first_of returns npos, which min replaces with the length of the text.
        const size_t end = std::min(text.find_first_of("/?#", start), text.size());
        const size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= start) {
            const size_t colon = text.find(':', start);
            if (colon != std::string::npos && colon < at) text.erase(colon, at - colon);
        }
    }
    // The values of secret parameters in the query and the fragment.
    const size_t query = text.find_first_of("?#");
    // The position always rests on a separator, with a key starting right behind it. If k is a
    // secret key, "?a=1&k=s&b=2" becomes "?a=1&k=&b=2": the key stays visible and only its value
    // goes. The search for the first separator has to follow the password's removal, which shifts
    // the text.
    for (size_t position = query; position != std::string::npos && position < text.size();) {
        const size_t keyStart = position + 1;
        const size_t next = text.find_first_of("&#;", keyStart);
        const size_t stop = next == std::string::npos ? text.size() : next;
        const size_t equals = text.find('=', keyStart);
        // An equals sign at or beyond the stop belongs to a later parameter, so a key without a
        // value is passed over.
        if (equals != std::string::npos && equals < stop && isSecretParameter(text.substr(keyStart, equals - keyStart))) {
            text.erase(equals + 1, stop - equals - 1);
            // The erasure has moved everything behind the value, so the separator found before it
            // no longer holds and is searched for again.
            position = text.find_first_of("&#;", equals + 1);
        } else {
            position = next;
        }
    }
    return YStr(text);
}

// Returns one "name: value" line per parameter, each with a line break in front, so the result can
// be appended directly to a sentence. Null or an empty dictionary gives an empty string. Secret
// values appear as "***".
std::string HVDispatcher::describeHeldBack(const YDictionary* heldBack)
{
    if (!heldBack) return std::string();
    // In key order, so that the list reads the same every time.
    std::vector<std::pair<std::string, std::string>> lines;
    YSmartPtr<YDictionaryEnumerator> keys = heldBack->keyEnumerator();
    for (YSmartPtr<YObject> key = keys->nextObject(); key; key = keys->nextObject()) {
        const std::string name = HVDispatcherURLUTF8(YCastPtr<YString>(key.get()));
        lines.emplace_back(name, describeValue(name, heldBack->objectForKey(key.get()).get()));
    }
    std::sort(lines.begin(), lines.end());
    std::string list;
    for (const auto& [name, value] : lines)
        list += "\n" + name + ": " + value;
    return list;
}

void HVDispatcher::showURLError(const YString* message)
{
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
        helper->runAlert(YLocalizedString("URL Error", "Invalid URL - title"), message, YStr("OK"), nullptr, 0);
}

// Answering true has a side effect: the master password requester is brought up. Once the delayed
// arguments have been processed the answer is false, even if the password is locked, and a missing
// password controller counts as nothing to wait for.
bool HVDispatcher::isHoldingMainWindow()
{
    if (delayedArgumentsProcessed_) return false;
    YSmartPtr<HVMasterPasswordController> password = HVMasterPasswordController::sharedController();
    if (!password || password->isUnlocked()) return false;
    password->showRequester();
    return true;
}

// Returns true if at least one URL was opened; files do not count towards the result. When the
// caller passes an array, existing files and recordings are collected there for it to handle,
// otherwise they are opened here. Entries that are not strings are skipped.
bool HVDispatcher::processArguments(YArray* arguments, YMutableArray* files)
{
    if (!arguments) return false;
    YSmartPtr<YMutableArray> shown = YMutableArray::array();
    for (uint64_t i = 0; i < arguments->count(); ++i) {
        const YString* text = YCastPtr<YString>(arguments->objectAtIndex(i));
        if (text) shown->addObject(urlLogForm(text).get());
    }
    YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "processing args: %s.", HVDispatcherURLUTF8(shown->description()).c_str());

    std::vector<YSmartPtr<YString>> urls;
    bool fromOutside = false;
    // The marker gets a pass of its own before anything is opened, so it applies to every URL in
    // the list wherever it stands.
    for (uint64_t i = 0; i < arguments->count(); ++i) {
        YString* text = YCastPtr<YString>(arguments->objectAtIndex(i));
        if (text && HVDispatcherURLUTF8(text) == kFromOutsideArgument) fromOutside = true;
    }
    for (uint64_t i = 0; i < arguments->count(); ++i) {
        YString* text = YCastPtr<YString>(arguments->objectAtIndex(i));
        if (!text) continue;
        // The trimmed, lower-case copy serves only the decisions below. The file check and
        // whatever opens the argument get the original text, because paths can be case-sensitive.
        const std::string test = lower(trimmed(HVDispatcherURLUTF8(text)));
        if (test.empty() || test[0] == '-') continue;
        // Files open as the desktop opens them (recordings play, connection files are imported
        // and connect): a program started with a file, or handed one before its start-up ended,
        // gets it here. A recording that is not there goes to the player all the same: the
        // session's error tells the user so, where a skipped argument would tell nothing.
        const bool recording = extensionOf(test) == "hvrec";
        const bool exists = fileExists(HVDispatcherURLUTF8(text));
        // The test for "://" keeps a URL that ends in ".hvrec" from being taken for a missing
        // recording.
        if (exists || (recording && test.find("://") == std::string::npos)) {
            if (files) files->addObject(text);
            else openFile(text);
            continue;
        }
        // URLs are only gathered here and opened after the loop, so the files of a list are
        // handled before its URLs. Text that does not parse as a URL is dropped without an alert.
        if (YURL::URLWithString(text)) urls.emplace_back(text);
    }
    bool opened = false;
    for (const YSmartPtr<YString>& url : urls)
        opened = processURL(url, fromOutside) || opened;
    return opened;
}

// Returns false when nothing was opened, either because the user declined or because an alert has
// told why. A stored-server link counts as handled even when the user declines it.
bool HVDispatcher::processURL(const YString* text, bool fromOutside)
{
    YSmartPtr<YString> logForm = urlLogForm(text);
    YLog(kHVDispatcherURLTag, this, kYLogLevelInfo, "processing URL: [%s].", HVDispatcherURLUTF8(logForm).c_str());
    std::string plain = HVDispatcherURLUTF8(text);
    // The search resumes at the place of the removal, so a directly repeated prefix goes too:
    // "_rfb._tcp._rfb._tcp.host" ends as "host".
    for (size_t at = plain.find("_rfb._tcp."); at != std::string::npos; at = plain.find("_rfb._tcp.", at))
        plain.erase(at, std::string("_rfb._tcp.").size());
    YSmartPtr<YURL> url = YURL::URLWithString(YStr(plain));
    if (!url) {
        // A port that is none is named; any other fault is a parse error.
        YSmartPtr<YString> refusal = HVServerPort::refusalInURLText(YStr(plain));
        if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
            helper->runAlert(YLocalizedString("URL Error", "Invalid URL alert - title"),
                             refusal ? refusal : YLocalizedString("parse error", "Invalid URL alert - error text"),
                             YStr("OK"), nullptr, 0);
        return false;
    }
    YSmartPtr<YMutableDictionary> parameters = urlParameters(url);
    YSmartPtr<YString> fullscreenValue = parameters->stringForKey(YStr("fullscreen").get());
    // Only "yes", in any case, turns full screen on; a missing parameter reads as empty and means
    // no.
    const bool fullscreen = lower(HVDispatcherURLUTF8(fullscreenValue)) == "yes";

    YSmartPtr<YString> error;
    // The host name "stored" is reserved: such a link names an entry of the server list through
    // its "byName" parameter instead of an address.
    if (lower(HVDispatcherURLUTF8(url->host())) == "stored") {
        YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "stored host.");
        if (openStoredURL(parameters, fullscreen, fromOutside, &error)) return true;
    } else {
        YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "generate settings and connect.");
        YSmartPtr<YError> conversionError;
        YSmartPtr<YDictionary> heldBack;
        YSmartPtr<RFBServerSettings> settings =
            HVSettingsFromURL::settingsFromURL(url, &conversionError, serverList_, &heldBack);
        if (settings) {
            settings->setBool(true, YStr("settings.doNotSaveSettings"));
            settings->setBool(fullscreen, YStr(kFullscreenKey));
            const int64_t answer =
                confirmConnection(settings, heldBack, fromOutside ? kOriginOutsideLink : kOriginTyped, nullptr);
            // A negative answer ends the matter without an alert, as the user chose it. An answer
            // of 1 also applies the held-back parameters; any other answer connects without them.
            if (answer < 0) return false;
            if (answer == 1) settings->applyURLParameters(heldBack);
            connectToServer(settings, false, false);
            return true;
        }
        error = conversionError ? conversionError->humanReadableDescription() : nullptr;
        YLog(kHVDispatcherURLTag, this, kYLogLevelWarn, "settings generation error %s for URL %s.",
             HVDispatcherURLUTF8(conversionError ? conversionError->description() : nullptr).c_str(), HVDispatcherURLUTF8(logForm).c_str());
    }
    // Reached without a reason, the alert falls back to a general sentence. It quotes the log
    // form, so a password in the link does not show on screen.
    if (!error)
        error = YString::stringWithFormat(YLocalizedString("URL %s cannot be opened", "Invalid URL - message")->UTF8String(),
                                          HVDispatcherURLUTF8(logForm).c_str());
    showURLError(error);
    return false;
}

// False means that the error is set and the caller has to show it. True means the link has been
// dealt with, which includes the user's refusal; otherwise processURL would report a declined link
// as one that cannot be opened.
bool HVDispatcher::openStoredURL(const YDictionary* parameters, bool fullscreen, bool fromOutside,
                                 YSmartPtr<YString>* error)
{
    YSmartPtr<YString> name = parameters->stringForKey(YStr("byName").get());
    if (!name) {
        *error = YLocalizedString("You have to specify 'byName' parameter", "URL error string");
        return false;
    }
    // Without a server list the name counts as not found.
    YSmartPtr<RFBServerSettings> stored = serverList_ ? serverList_->storedServerWithName(name) : nullptr;
    if (!stored) {
        *error = YString::stringWithFormat(YLocalizedString("The server '%s' not found", "server not found")->UTF8String(),
                                           name->UTF8String());
        return false;
    }
    // A link works on the session's own copy: it never rewrites the stored entry.
    YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(stored);
    YSmartPtr<YDictionary> applied, heldBack;
    HVSettingsFromURL::filterParameters(parameters, &applied, &heldBack);
    // A link typed in the program's own windows asks only when it brings held-back settings; one
    // from outside (a web page's) asks before the stored password and settings go anywhere.
    const int64_t answer = confirmConnection(copy, heldBack, fromOutside ? kOriginOutsideStored : kOriginTyped, nullptr);
    if (answer < 0) return true;
    // Nothing from the link reaches the copy before the user has answered. The two settings
    // further down come after all link parameters, so their values stand whatever those parameters
    // wrote.
    copy->applyURLParameters(applied);
    if (answer == 1) copy->applyURLParameters(heldBack);
    copy->setBool(true, YStr("settings.doNotSaveSettings"));
    copy->setBool(fullscreen, YStr(kFullscreenKey));
    connectToServer(copy, false, false);
    return true;
}

// Opens a recording or a connection file. Before start-up has finished the path is queued instead,
// and a null path is ignored.
void HVDispatcher::openFile(const YString* path)
{
    if (!path) return;
    YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "open file: %s.", path->UTF8String());
    if (!delayedArgumentsProcessed_) {
        // A file opened on the desktop before start-up has finished waits like an argument.
        addCommandLineArguments(YMutableArray::arrayWithObject(const_cast<YString*>(path)));
        return;
    }
    if (extensionOf(HVDispatcherURLUTF8(path)) == "hvrec") {
        startRecordingPlayer(path);
        return;
    }
    // A file opened on the desktop or handed over by a later start comes from outside: it
    // connects after the question, and its entry is kept only when the user says so.
    YSmartPtr<YDictionary> heldBack;
    // Must start as false: readConnectionFile sets it only once it has attempted an import and
    // leaves it alone on its earlier returns.
    bool told = false;
    YSmartPtr<RFBServerSettings> entry = readConnectionFile(path, &heldBack, &told);
    // A file refused with its reason (a port that is none) has been told about already.
    if (!entry) {
        if (!told) showUnreadableFile(path);
        return;
    }
    bool keep = false;
    const int64_t answer = confirmConnection(entry, heldBack, kOriginOutsideFile, &keep);
    if (answer < 0) return;
    if (answer == 1) RDPFileImport::applyHeldBack(entry, heldBack);
    // Without a server list there is nowhere to keep the entry, so it is used for this session
    // only, even if the user asked to keep it.
    if (keep && serverList_) {
        YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "keeping the file's entry, trying to connect.");
        keepEntry(entry);
    } else {
        entry->setBool(true, YStr("settings.doNotSaveSettings"));
    }
    connectToServer(entry, false, false);
}

// Turns an .rdp or .vncloc file into settings without saving or connecting. Null means failure. A
// refusal with a reason from the .rdp importer is shown here and reported through told, so that
// the caller adds no second alert. Only .rdp files can fill heldBack; for .vncloc it stays as the
// caller passed it.
YSmartPtr<RFBServerSettings> HVDispatcher::readConnectionFile(const YString* path, YSmartPtr<YDictionary>* heldBack,
                                                              bool* told)
{
    const std::string extension = lower(extensionOf(HVDispatcherURLUTF8(path)));
    if (extension.empty() || !serverList_) return nullptr;
    std::string file = HVDispatcherURLUTF8(path);
    file = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    // The entry is named after the file without folder and extension: "/tmp/Office.rdp" gives
    // "Office.rdp", then its first 10 - 3 - 1 = 6 characters, "Office". The subtraction cannot go
    // below zero, since a non-empty extension means the file name holds the dot as well.
    file = file.substr(0, file.size() - extension.size() - 1);
    YSmartPtr<YString> name = serverList_->uniqueServerName(YStr(file), nullptr);
    YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "file %s name %s", HVDispatcherURLUTF8(path).c_str(), HVDispatcherURLUTF8(name).c_str());
    if (extension != "rdp" && extension != "vncloc") return nullptr;
    YSmartPtr<YData> data = YData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    YSmartPtr<RFBServerSettings> entry;
    YSmartPtr<YString> refusal;
    const YResult result = extension == "rdp"
                               ? RDPFileImport::importData(name, data, &entry, serverList_, heldBack, &refusal)
                               : VNCLocationImport::importData(name, data, serverList_, &entry);
    if (refusal) showURLError(refusal);
    if (told) *told = refusal != nullptr;
    if (result != 0 || !entry) return nullptr;
    return entry;
}

// Finds the reason after a file could not be read, going from general causes to specific ones. It
// does not parse the contents: the last two answers are reached by elimination, so they are only
// true for a file whose import has already failed.
std::string HVDispatcher::connectionFileProblem(const YString* path)
{
    const std::string file = HVDispatcherURLUTF8(path);
    const std::string extension = lower(extensionOf(file));
    if (extension != "rdp" && extension != "vncloc")
        return "it is no Remote Desktop (.rdp) or VNC location (.vncloc) file";
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // The error has to be fetched directly after the failing call, before another system call
        // can overwrite it.
        const char* reason = YResultReason(YResultPosix::lastError());
        return reason ? reason : "it cannot be read";
    }
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is no regular file";
    if (info.st_size == 0) return "it is empty";
    // Both importers take the same largest file.
    static_assert(RDPFileImport::kMaxFileSize == VNCLocationImport::kMaxFileSize);
    if (static_cast<uint64_t>(info.st_size) > RDPFileImport::kMaxFileSize)
        return "it is larger than 1 MB, far more than a connection file holds";
    if (::access(file.c_str(), R_OK) != 0) {
        const char* reason = YResultReason(YResultPosix::lastError());
        return reason ? reason : "it cannot be read";
    }
    if (extension == "rdp") return "it names no computer to connect to (no \"full address\" line)";
    return "it holds no VNC address (a property list whose \"URL\" is a vnc:// address with a host)";
}

void HVDispatcher::showUnreadableFile(const YString* path)
{
    std::string name = HVDispatcherURLUTF8(path);
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    const std::string problem = connectionFileProblem(path);
    YLog(kHVDispatcherURLTag, this, kYLogLevelWarn, "cannot open the file %s: %s.", HVDispatcherURLUTF8(path).c_str(),
         problem.c_str());
    const char* comment = "Alert - a file that cannot be opened";
    YSmartPtr<YString> title = YString::stringWithFormat(
        YLocalizedString("\u201C%s\u201D cannot be opened", comment)->UTF8String(), name.c_str());
    // The English reason doubles as the key for its translation, so rewording a text in
    // connectionFileProblem also changes the key that is looked up. The log line above keeps the
    // untranslated reason.
    YSmartPtr<YString> message =
        YString::stringWithFormat(YLocalizedString("Halvane cannot read %s: %s.", comment)->UTF8String(),
                                  HVDispatcherURLUTF8(path).c_str(), YLocalizedString(problem.c_str(), comment)->UTF8String());
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
        helper->runAlert(title, message, YStr("OK"), nullptr, 0);
}

// Adds a connection file to the server list without connecting. Null means the file could not be
// read or the user declined. Apart from a refusal that carries its reason, a read failure raises
// no alert here, so telling the user is left to the caller.
YSmartPtr<RFBServerSettings> HVDispatcher::importConnectionFile(const YString* path)
{
    YSmartPtr<YDictionary> heldBack;
    YSmartPtr<RFBServerSettings> entry = readConnectionFile(path, &heldBack);
    if (!entry) return nullptr;
    const int64_t answer = confirmConnection(entry, heldBack, kOriginTyped, nullptr);
    if (answer < 0) return nullptr;
    if (answer == 1) RDPFileImport::applyHeldBack(entry, heldBack);
    // The server list needs no check here, because readConnectionFile returns no entry without
    // one.
    serverList_->saveServer(entry);
    return entry;
}

void HVDispatcher::startRecordingPlayer(const YString* path)
{
    YLog(kHVDispatcherURLTag, this, kYLogLevelDebug, "starting recording player.");
    std::string file = HVDispatcherURLUTF8(path);
    file = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    // The session is titled with the bare file name, while playRecording gets the full path. The
    // settings are marked as not to be saved, so playing a recording leaves no entry behind.
    YSmartPtr<RFBServerSettings> settings = createServerSettings(YStr("connectionTypeHVP"), YStr(file), nullptr);
    if (!settings || !connections_) return;
    settings->setBool(true, YStr("settings.doNotSaveSettings"));
    if (YSmartPtr<HVConnection> record = appendConnection(settings, 0))
        record->serverConnection()->playRecording(path);
}
