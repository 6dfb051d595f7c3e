// The main window's file panels: importing computers exported by this program, exporting the
// stored computers, importing RDP connection and VNC location files, and opening a recording.
// Each panel is a sheet on the main window; what it chose goes to the dispatcher or the server
// list.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVExportFileNames.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowPanelCompletion.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Log tag shared by the messages of every method here; the tests look up their expected lines
// under it.
const char* const kHVMainWindowImportTag = "MainWndCtrl";
// An entry file is a small property list; anything larger is not one.
constexpr off_t kHVMainWindowImportFileLimit = 1 << 20;

// Null text, or text without a UTF-8 form, becomes an empty string, so callers can build paths
// without checking first. The bytes are copied into the result, which therefore outlives the
// YString.
std::string HVMainWindowImportUTF8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : "";
}

YSmartPtr<YString> HVMainWindowImportText(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

// stat follows symbolic links, so a link to a folder counts as one, while HVMainWindowImportRead
// refuses a link to a file. An empty, missing or unreachable path gives false without saying
// which.
bool HVMainWindowImportIsFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void HVMainWindowImportSetOption(YMutableDictionary* options, const char* key, bool value)
{
    options->setObjectForKey(YNumber::numberWithBool(value).get(), YStr(key).get());
}

// The file's bytes when it is a regular file no larger than the limit.
YSmartPtr<YData> HVMainWindowImportRead(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links
    // among the parent folders are still followed.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat info {};
    YSmartPtr<YData> data;
    // The check is made on the open descriptor, so it describes the very file that is read next
    // even if the path is replaced meanwhile. A folder can be opened read-only, but stops here at
    // S_ISREG. The limit itself is allowed: 1048576 bytes pass, 1048577 do not.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kHVMainWindowImportFileLimit) {
        std::vector<uint8_t> bytes(size_t(info.st_size));
        size_t got = 0;
        // read may hand over fewer bytes than asked for, so the loop goes on from where the last
        // call stopped. An error or an early end, as when the file shrinks meanwhile, leaves got
        // short of the size.
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        // All or nothing: a partly read file gives null, so a caller does not see half an entry.
        if (got == bytes.size()) data = YData::dataWithBytes(bytes.data(), bytes.size());
    }
    close(fd);
    return data;
}

// The names in the folder ending so, sorted.
std::vector<std::string> HVMainWindowImportNames(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches.
    // showImportResult looks at the folder again to tell the two apart.
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must be longer than the suffix, which also keeps the subtraction from wrapping
        // below zero: "a.hvserver" has 10 characters against 9 and is compared from position 1.
        // Case matters, hidden names are left out, and the kind of file is not looked at, so a
        // folder named this way is listed and refused later when it is read.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name[0] != '.')
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes repeated imports treat files in the same sequence,
    // which decides who gets a name first and how the refused files are listed.
    std::sort(names.begin(), names.end());
    return names;
}
}

// Null when there is no helper, no twin folder or no "servers" folder inside it; importComputers
// then leaves the panel's starting folder alone.
YSmartPtr<YString> HVMainWindowController::twinAppServersPath()
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    YSmartPtr<YString> twin = helper ? helper->twinApplicationFolder() : nullptr;
    if (!twin) return nullptr;
    const std::string servers = HVMainWindowImportUTF8(twin) + "/servers";
    return HVMainWindowImportIsFolder(servers) ? HVMainWindowImportText(servers) : nullptr;
}

// A synchronous panel calls the handler before this returns; an asynchronous one returns at once
// and calls it when the panel answers. Callers must therefore leave all work on the result to the
// handler, and the handler must cope with null or empty paths.
void HVMainWindowController::showPanel(YOpenPanel* panel, std::function<void(const YArray*)> handler)
{
    if (!panel->isAsynchronous()) {
        YSmartPtr<YArray> paths = panel->runModal();
        handler(paths.get());
        return;
    }
    // Kept here until the panel answers: a bound method does not own its target.
    YSmartPtr<HVMainWindowPanelCompletion> completion = YMake<HVMainWindowPanelCompletion>(nullptr);
    // The lambda gets a plain pointer because a smart pointer to the completion, stored in the
    // completion's own handler, would keep it alive through itself. The array below is what owns
    // it while the panel is open.
    HVMainWindowPanelCompletion* pending = completion.get();
    // Removal comes last, since it can release the completion and with it this lambda and the
    // handler it holds. The controller is captured as a plain pointer too, so it has to be alive
    // when the panel answers.
    completion->setHandler([this, pending, handler](const YArray* paths) {
        handler(paths);
        m_panelCompletions->removeObject(pending);
    });
    // Ownership and the callback are both in place before begin, so an answer that comes at once
    // still finds its completion. Without this line the completion would go away with the local
    // pointer on return.
    m_panelCompletions->addObject(completion.get());
    panel->didComplete.add(YMakeSelectorMethod(completion.get(), &HVMainWindowPanelCompletion::completed).get());
    panel->begin();
}

void HVMainWindowController::importComputers()
{
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    if (!panel) return;
    // With a twin installation the panel opens right at its stored entries, whose files have the
    // form this import reads.
    if (YSmartPtr<YString> twin = twinAppServersPath()) panel->setInitialDirectory(twin);
    panel->setChoosesDirectories(true);
    panel->setTitle(YLocalizedString("Import Halvane computers", "[Desktop] Main Window - import dialog title"));
    panel->setMessage(YLocalizedString("Please select the folder with exported Halvane computers",
                                       "[Desktop] Main Window - import dialog message"));
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    HVMainWindowImportSetOption(options, "showAsSheet", true);
    // Lets the user reach folders whose names start with a dot, or that lie below one.
    HVMainWindowImportSetOption(options, "showHiddenFiles", true);
    panel->setOptions(options);
    showPanel(panel, [this](const YArray* paths) {
        // No path, as after a cancel, or an item that is not a string ends here: nothing is read
        // and no alert appears.
        YString* folder = paths && paths->count() > 0 ? YCastPtr<YString>(paths->objectAtIndex(0)) : nullptr;
        if (!folder) return;
        std::vector<std::string> refused;
        // The import is finished when this returns, so both the count and the refused names are
        // complete before the result is shown.
        const int64_t added = importComputersFromFolder(folder, &refused);
        showImportResult(folder, added, refused);
    });
}

void HVMainWindowController::exportComputers()
{
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    if (!panel) return;
    panel->setChoosesDirectories(true);
    panel->setTitle(YLocalizedString("Export Halvane computers", "[Desktop] Main Window - export dialog title"));
    panel->setMessage(YLocalizedString("Please select folder to write exported Halvane computers",
                                       "[Desktop] Main Window - export dialog message"));
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    HVMainWindowImportSetOption(options, "showAsSheet", true);
    // The target may not exist yet, so the user can make it in the panel; exportComputersToFolder
    // itself does not create folders.
    HVMainWindowImportSetOption(options, "canCreateDirectories", true);
    options->setObjectForKey(YLocalizedString("Choose", "[Desktop] Main Window - export dialog button").get(), YStr("prompt").get());
    panel->setOptions(options);
    showPanel(panel, [this](const YArray* paths) {
        YString* folder = paths && paths->count() > 0 ? YCastPtr<YString>(paths->objectAtIndex(0)) : nullptr;
        if (!folder) return;
        // Filled in only when the export returns -1; showExportResult reads it in that case alone.
        std::string error;
        const int64_t written = exportComputersToFolder(folder, &error);
        showExportResult(folder, written, error);
    });
}

void HVMainWindowController::importConnectionFiles()
{
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    if (!panel) return;
    if (YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance())
        panel->setInitialDirectory(folders->documentsDirectory());
    panel->setChoosesDirectories(false);
    panel->setTitle(YLocalizedString("Import RDP or VNCLOC files", "[Desktop] Main Window - import dialog title"));
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    types->addObject(YStr("RDP").get());
    types->addObject(YStr("VNCLOC").get());
    panel->setAllowedFileTypes(types);
    // Several files may be chosen at once; importConnectionFilesAtPaths takes them one by one.
    panel->setAllowsMultipleSelection(true);
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    HVMainWindowImportSetOption(options, "showAsSheet", true);
    HVMainWindowImportSetOption(options, "showHiddenFiles", true);
    panel->setOptions(options);
    showPanel(panel, [this](const YArray* paths) { importConnectionFilesAtPaths(paths); });
}

// Null or empty paths, as after a cancel, return before anything is logged or sent to the
// dispatcher.
void HVMainWindowController::importConnectionFilesAtPaths(const YArray* paths)
{
    if (!paths || paths->count() == 0) return;
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    int count = 0;
    for (uint64_t i = 0; i < paths->count(); ++i) {
        YString* path = YCastPtr<YString>(paths->objectAtIndex(i));
        if (!path) continue;
        YLog(kHVMainWindowImportTag, this, kYLogLevelDebug, "importing: %s.", HVMainWindowImportUTF8(path).c_str());
        // A file that fails is left out of the count and the loop goes on with the next. Without a
        // dispatcher each path is still logged, and the closing line reports 0.
        if (dispatcher && dispatcher->importConnectionFile(path)) ++count;
    }
    YLog(kHVMainWindowImportTag, this, kYLogLevelDebug, "imported %d servers.", count);
}

void HVMainWindowController::openRecording()
{
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel();
    if (!panel) return;
    if (YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance())
        panel->setInitialDirectory(folders->documentsDirectory());
    panel->setChoosesDirectories(false);
    panel->setTitle(YLocalizedString("Open recording file", "[Desktop] Main Window - recording dialog title"));
    panel->setAllowedFileTypes(YArray::arrayWithObject(YStr("HVREC").get()).get());
    panel->setAllowsMultipleSelection(false);
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    HVMainWindowImportSetOption(options, "showAsSheet", true);
    HVMainWindowImportSetOption(options, "showHiddenFiles", false);
    panel->setOptions(options);
    showPanel(panel, [this](const YArray* paths) { playRecordingAtPaths(paths); });
}

// Exactly one path is required: with two, neither is played, rather than the first being picked.
void HVMainWindowController::playRecordingAtPaths(const YArray* paths)
{
    if (!paths || paths->count() != 1) return;
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    if (YString* path = YCastPtr<YString>(paths->objectAtIndex(0)); path && dispatcher) dispatcher->startRecordingPlayer(path);
}

// Returns how many entries were added and, if refused is given, appends the names of files that
// held none. A missing list or folder returns 0 and leaves refused as it was.
int64_t HVMainWindowController::importComputersFromFolder(const YString* folder, std::vector<std::string>* refused)
{
    HVServerList* list = serverList();
    if (!list || !folder) return 0;
    const std::string base = HVMainWindowImportUTF8(folder);
    int64_t added = 0;
    std::vector<YSmartPtr<HVCommonSettings>> unsaved;
    YResult failure = kYResultOK;
    for (const std::string& name : HVMainWindowImportNames(base, ".hvserver")) {
        YSmartPtr<YData> data = HVMainWindowImportRead(base + "/" + name);
        // A file that could not be read and one whose bytes are no entry end the same way: entry
        // is null and the name goes to refused.
        YSmartPtr<HVCommonSettings> entry = data ? list->settingsFromFileData(data, nullptr) : nullptr;
        if (!entry) {
            YLog(kHVMainWindowImportTag, this, kYLogLevelWarn, "not an entry: %s.", name.c_str());
            if (refused) refused->push_back(name);
            continue;
        }
        // An entry already stored under the UID stays; the import becomes an entry of its own.
        if (list->storedServerWithUID(entry->serverUid()) && entry->generateServerUid() != kYResultOK) continue;
        // The UID is passed along with the name, so it has to be final first; hence this follows
        // the generateServerUid step. Importing "Design Mac" next to a stored entry of that name
        // gives the new one a numbered name.
        entry->setName(list->uniqueServerName(entry->name(), entry->serverUid()));
        // One failed write (a full disk) does not stop the rest: each entry is kept in the list
        // and the user hears once of all that were not written.
        if (YResult saved = list->saveServer(entry); saved != kYResultOK) {
            // All failed entries are gathered, but failure keeps just the last error for the
            // single alert after the loop.
            unsaved.push_back(entry);
            failure = saved;
        }
        // Counted after a failed save too, because the entry is in the list all the same.
        ++added;
    }
    // Called once whatever happened; when every save succeeded it gets an empty list and
    // kYResultOK, and the tests then see no alert from it.
    showNotSavedAlert(unsaved, failure);
    YLog(kHVMainWindowImportTag, this, kYLogLevelDebug, "imported %d computers from a folder.", int(added));
    return added;
}

// Copies the stored files byte for byte instead of encoding the entries again. Returns the number
// written, or -1 with the system's error text. The first failed write ends the export, and files
// written before it stay in the folder.
int64_t HVMainWindowController::exportComputersToFolder(const YString* folder, std::string* error)
{
    HVServerList* list = serverList();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    YString* data = dispatcher ? dispatcher->applicationDataFolder() : nullptr;
    // Gives every failure the same shape. A caller passing errno has it read as the argument,
    // before strerror or anything else can change it.
    auto fail = [error](int code) {
        if (error) *error = std::strerror(code);
        return int64_t(-1);
    };
    if (!list || !folder || !data) return fail(EINVAL);
    // Whatever keeps the path from being a folder, even its absence, is reported as ENOTDIR, "Not
    // a directory".
    if (!HVMainWindowImportIsFolder(HVMainWindowImportUTF8(folder))) return fail(ENOTDIR);
    const std::string servers = HVMainWindowImportUTF8(data) + "/servers";
    const std::string target = HVMainWindowImportUTF8(folder);
    // A null category covers entries inside groups as well as outside: the test stores one of each
    // and finds both exported.
    YSmartPtr<YArray> entries = list->serversInCategory(nullptr);
    // One object serves the whole loop, so names handed out earlier can be taken into account for
    // later entries.
    HVExportFileNames names;
    int64_t written = 0;
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        HVCommonSettings* entry = YCastPtr<HVCommonSettings>(entries->objectAtIndex(i));
        // A null entry or a missing file name turns into an empty string and is skipped by the
        // check below.
        YSmartPtr<YString> file = entry ? list->fileNameForUID(entry->serverUid()) : nullptr;
        const std::string name = HVMainWindowImportUTF8(file);
        // Only an entry's own shared file: a name is never a path out of the folders.
        if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') continue;
        YSmartPtr<YData> bytes = HVMainWindowImportRead(servers + "/" + name);
        // An entry whose file is missing, too large or not a regular file is passed over, not
        // treated as a failure, so the result can be lower than the number of entries.
        if (!bytes) continue;
        YSmartPtr<YString> entryName = entry->name();
        const std::string path = target + "/" + names.nameFor(HVMainWindowImportUTF8(entryName));
        // O_TRUNC replaces an earlier export of the same name, so two entries given one name here
        // would leave a single file. A symbolic link in that place fails the open and ends the
        // export. Mode 0600 lets only the user read a newly created file.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return fail(errno);
        const uint8_t* p = static_cast<const uint8_t*>(bytes->bytes());
        uint64_t left = bytes->length();
        int failure = 0;
        // write may take part of the data: with 3000 bytes left and 1000 taken, the next round
        // offers the remaining 2000. A result of 0 becomes EIO, as retrying it could go on
        // forever. errno is saved at once because close may change it.
        while (left > 0 && !failure) {
            const ssize_t n = write(fd, p, left);
            if (n > 0) {
                p += n;
                left -= uint64_t(n);
            } else {
                failure = n < 0 ? errno : EIO;
            }
        }
        // Some file systems report a failed write only on close, so its result counts as well. An
        // error from the loop is kept in preference to it.
        if (close(fd) != 0 && !failure) failure = errno;
        if (failure) return fail(failure);
        ++written;
    }
    YLog(kHVMainWindowImportTag, this, kYLogLevelDebug, "exported %d computers.", int(written));
    return written;
}

namespace {

const char* const kHVMainWindowImportResultComment = "[Desktop] Main Window - import and export result";

// The format is also the key for the translation, and the translated text is what gets formatted,
// so each translation must keep exactly one %s. The value goes in as an argument, which leaves a
// percent sign in a folder name untouched.
YSmartPtr<YString> HVMainWindowImportFormat(const char* format, const std::string& value)
{
    return YString::stringWithFormat(YUTF8OrEmpty(YLocalizedString(format, kHVMainWindowImportResultComment).get()),
                                     value.c_str());
}

// The count with its noun, singular for one.
std::string HVMainWindowImportCount(int64_t count)
{
    // Both forms are whole phrases, so each can be translated by itself: 1 gives "1 computer", 0
    // and 2 give "0 computers" and "2 computers". The result is then set into "Imported %s" or
    // "Exported %s".
    const char* noun = count == 1 ? "%s computer" : "%s computers";
    return HVMainWindowImportUTF8(HVMainWindowImportFormat(noun, std::to_string(count)).get());
}

// The names, the first ten of them and how many more.
std::string HVMainWindowImportList(const std::vector<std::string>& names)
{
    constexpr size_t kShown = 10;
    std::string text;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    // Twelve names give the first ten and " and 2 more"; exactly ten give no tail.
    if (names.size() > kShown)
        text += HVMainWindowImportUTF8(HVMainWindowImportFormat(" and %s more", std::to_string(names.size() - kShown)).get());
    return text;
}

} // namespace

void HVMainWindowController::showImportResult(const YString* folder, int64_t added, const std::vector<std::string>& refused)
{
    const std::string where = HVMainWindowImportUTF8(folder);
    YSmartPtr<YString> title = added > 0 ? HVMainWindowImportFormat("Imported %s", HVMainWindowImportCount(added))
                                         : YLocalizedString("No computers were imported", kHVMainWindowImportResultComment);
    std::string message;
    // The import returns 0 for a bad folder and for an empty one, so the folder is looked at again
    // to give the right reason. With files refused and none added, neither sentence is used and
    // the refused names alone explain the result.
    if (!HVMainWindowImportIsFolder(where))
        message = HVMainWindowImportUTF8(HVMainWindowImportFormat("\"%s\" is not a folder that can be read.", where).get());
    else if (added == 0 && refused.empty())
        message = HVMainWindowImportUTF8(
            HVMainWindowImportFormat("\"%s\" holds no exported computers (files ending in \".hvserver\").", where).get());
    if (!refused.empty())
        message += HVMainWindowImportUTF8(
            HVMainWindowImportFormat("Not imported, as they hold no computer: %s.", HVMainWindowImportList(refused)).get());
    YLog(kHVMainWindowImportTag, this, kYLogLevelInfo, "import: %d added, %d refused.", int(added), int(refused.size()));
    // The number passed is 0 only when something was added and nothing refused; a partly
    // successful import gets 3, like a failed one.
    beginAlert(title, YString::stringWithUTF8String(message.c_str()),
               YLocalizedString("OK", kHVMainWindowImportResultComment), nullptr, refused.empty() && added > 0 ? 0 : 3, {});
}

void HVMainWindowController::showExportResult(const YString* folder, int64_t written, const std::string& error)
{
    const std::string where = HVMainWindowImportUTF8(folder);
    YSmartPtr<YString> title, message;
    // A negative count is a failure and comes with the error text. Zero means the export ran but
    // found no file to copy, and gets a message of its own.
    if (written < 0) {
        title = YLocalizedString("The computers could not be exported", kHVMainWindowImportResultComment);
        message = YString::stringWithFormat("\"%s\": %s", where.c_str(), error.c_str());
    } else if (written == 0) {
        title = YLocalizedString("No computers were exported", kHVMainWindowImportResultComment);
        message = YLocalizedString("The list holds no computers of its own to export.", kHVMainWindowImportResultComment);
    } else {
        title = HVMainWindowImportFormat("Exported %s", HVMainWindowImportCount(written));
        message = HVMainWindowImportFormat("They are in \"%s\", one \".hvserver\" file each, named after the computer.", where);
    }
    YLog(kHVMainWindowImportTag, this, kYLogLevelInfo, "export: %d written.", int(written));
    // Unlike an import, an export that wrote nothing still passes 0; 3 is kept for a failure.
    beginAlert(title, message, YLocalizedString("OK", kHVMainWindowImportResultComment), nullptr, written < 0 ? 3 : 0, {});
}
