/*
 * Answers a drop target about files the drag's source has yet to deliver. directSave turns the
 * target's URI into a folder and asks the source to put the files there; uriList has them put into
 * a new private folder, waits, and lists those present. Each form remembers its own first outcome,
 * so one drag may ask the source once for each. source_ is a plain pointer that is not owned:
 * detach must be called before the source goes, and after that neither form asks it.
 */
#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"

#include "Client/Desktop/Sources/Models/UI/HVDraggingSource.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPrivateFolder.h"
#include "RizuDuvadudova/YSystemDirectories.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kHVPromisedFilesTag = "PromisedFiles";
constexpr time_t kStalePrivateFolderSeconds = 24 * 60 * 60;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded; false for a broken escape or an escaped NUL.
bool promisedUnescape(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(text[i]);
            continue;
        }
        // An escape needs two more characters: in "a%2" the percent sign is at 1, and 1 + 2
        // reaches the size 3.
        if (i + 2 >= text.size()) return false;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        // A decoded NUL would end the path early wherever it is passed on as a C string.
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        // Each escape gives one byte, so "%C3%A9" becomes the two bytes of one UTF-8 letter.
        out->push_back(char(high * 16 + low));
        i += 2;
    }
    return true;
}

bool isThisHost(const std::string& host)
{
    if (host.empty() || host == "localhost") return true;
    // The zeroed buffer, with its last byte held back from the call, keeps the name terminated
    // even when it is cut short.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

const char* const kHVPrivateFolderPrefix = "drag-";

// Removes the private folders of earlier drags made more than a day ago: only folders of the
// names this class gives, inside the checked root, never through a link.
void removeStalePrivateFolders(const YPrivateFolder& root)
{
    const time_t now = time(nullptr);
    for (const std::string& name : root.entryNames(kHVPrivateFolderPrefix)) {
        struct stat info {};
        // Age counts from the folder's last modification; one of exactly 24 hours is already
        // stale, and one dated in the future stays.
        if (!root.entryStatus(name, &info) || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
            now - info.st_mtime < kStalePrivateFolderSeconds)
            continue;
        root.removeEntry(name, kHVPrivateFolderPrefix);
    }
}

} // namespace

const YClassName HVPromisedFiles::kClassName = "HVPromisedFiles";

HVPromisedFiles::HVPromisedFiles(HVDraggingSource* source, const YString* suggestedName)
    : source_(source), suggestedName_(const_cast<YString*>(suggestedName))
{
}

void* HVPromisedFiles::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool HVPromisedFiles::folderOfFileURI(const std::string& uri, std::string* folder, bool* otherHost)
{
    *otherHost = false;
    static const std::string kScheme = "file://";
    if (uri.compare(0, kScheme.size(), kScheme) != 0) return false;
    const size_t slash = uri.find('/', kScheme.size());
    if (slash == std::string::npos) return false;
    if (!isThisHost(uri.substr(kScheme.size(), slash - kScheme.size()))) {
        *otherHost = true;
        return false;
    }
    std::string path;
    // Decoding comes before the split, so an escaped slash separates folders and "%2E%2E" meets
    // the checks below as "..".
    if (!promisedUnescape(uri.substr(slash), &path)) return false;
    const size_t last = path.rfind('/');
    const std::string name = path.substr(last + 1);
    // For "/a.txt" the last slash is the first character, and the folder is "/" rather than an
    // empty string.
    std::string parent = last == 0 ? "/" : path.substr(0, last);
    // The folder is the one the target shows: one that climbs out through ".." is no such folder.
    if (name.empty() || name == "." || name == ".." || parent.find("/..") != std::string::npos) return false;
    *folder = parent;
    return true;
}

std::string HVPromisedFiles::fileURIOfPath(const std::string& path)
{
    static const char* digits = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned bytes keep those above 127 from becoming negative, which isalnum does not accept
    // and the digit lookup could not index.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(char(c));
            continue;
        }
        uri.push_back('%');
        uri.push_back(digits[c >> 4]);
        uri.push_back(digits[c & 15]);
    }
    return uri;
}

std::string HVPromisedFiles::makePrivateFolder(const std::string& root)
{
    const size_t slash = root.rfind('/');
    // The root must split into a parent and a last name, so one with no slash or a trailing slash
    // is refused.
    if (root.empty() || slash == std::string::npos || slash + 1 == root.size()) return "";
    YPrivateFolder folder;
    const int refused = YPrivateFolder::open(slash == 0 ? "/" : root.substr(0, slash), {root.substr(slash + 1)}, &folder);
    if (refused) {
        YLog(kHVPromisedFilesTag, nullptr, kYLogLevelWarn, "the dragged files' folder %s is refused: %s.", root.c_str(),
             std::strerror(refused));
        return "";
    }
    // Runs only once the root was opened without a refusal, so a refused root loses nothing.
    removeStalePrivateFolders(folder);
    YPrivateFolder made;
    if (folder.makeUniqueChild(kHVPrivateFolderPrefix, &made) != 0) return "";
    return made.path();
}

std::string HVPromisedFiles::defaultPrivateRoot()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    YSmartPtr<YString> caches = directories ? directories->cachesDirectory() : nullptr;
    const char* utf8 = caches ? caches->UTF8String() : nullptr;
    if (!utf8 || !*utf8) return "";
    const std::string application = std::string(utf8) + "/Halvane";
    // mkdir makes one level at a time, hence the order. An existing folder is the usual case, and
    // the last level, "Dragged Files", is left to makePrivateFolder.
    mkdir(utf8, 0700);
    mkdir(application.c_str(), 0700);
    return application + "/Dragged Files";
}

char HVPromisedFiles::directSave(const std::string& fileURI)
{
    // Zero means not yet answered. A refusal is remembered too, and a later request gets it even
    // with a different URI.
    if (directAnswer_) return directAnswer_;
    std::string folder;
    bool otherHost = false;
    if (!folderOfFileURI(fileURI, &folder, &otherHost)) {
        YLog(kHVPromisedFilesTag, this, kYLogLevelInfo, "direct save to %s refused: %s.", fileURI.c_str(),
             otherHost ? "a folder of another computer" : "no local file");
        directAnswer_ = otherHost ? 'F' : 'E';
        return directAnswer_;
    }
    YSmartPtr<YString> path = YString::stringWithUTF8String(folder.c_str());
    YSmartPtr<YArray> names = source_ && path ? source_->namesOfPromisedFilesDroppedAtDestination(path.get()) : nullptr;
    // "S" needs only one promised name from the source; unlike uriList, this does not wait for the
    // files.
    directAnswer_ = names && names->count() > 0 ? 'S' : 'E';
    return directAnswer_;
}

YSmartPtr<YData> HVPromisedFiles::uriList(const std::string& root, const Wait& wait)
{
    if (listAsked_) return list_ ? list_ : YData::dataWithBytes(nullptr, 0);
    // Set before the wait, which runs the loop: a request arriving meanwhile gets an empty list
    // instead of starting a second fetch.
    listAsked_ = true;
    privateFolder_ = makePrivateFolder(root);
    YSmartPtr<YString> folder = YString::stringWithUTF8String(privateFolder_.c_str());
    YSmartPtr<YArray> names =
        source_ && !privateFolder_.empty() && folder ? source_->namesOfPromisedFilesDroppedAtDestination(folder.get()) : nullptr;
    if (!names || names->count() == 0) {
        YLog(kHVPromisedFilesTag, this, kYLogLevelInfo, "no files for the list (private folder %s).", privateFolder_.c_str());
        return YData::dataWithBytes(nullptr, 0);
    }
    // The predicate reads source_ afresh at each call, so a detach during the wait ends it. With
    // an empty wait function the list is made at once.
    if (wait && !wait([this] { return !source_ || source_->promisedFilesSettled(); }, kListWaitSeconds))
        YLog(kHVPromisedFilesTag, this, kYLogLevelInfo, "the files did not all arrive in time; the list names those that did.");
    std::string text;
    for (uint64_t i = 0; i < names->count(); ++i) {
        YString* name = YCastPtr<YString>(names->objectAtIndex(i));
        const char* utf8 = name ? name->UTF8String() : nullptr;
        // A name must be a plain entry of the private folder; a slash or ".." could make the path
        // lead out of it.
        if (!utf8 || !*utf8 || std::strchr(utf8, '/') || std::strcmp(utf8, "..") == 0 || std::strcmp(utf8, ".") == 0) continue;
        const std::string path = privateFolder_ + "/" + utf8;
        struct stat info {};
        // Files that have not arrived are left out. lstat looks at the entry itself, so a link
        // counts as present whatever it points to.
        if (lstat(path.c_str(), &info) != 0) continue;
        // The entry "a b.txt" ends its line as "a%20b.txt" followed by CRLF.
        text += fileURIOfPath(path) + "\r\n";
    }
    // When no file arrived this is empty data, not null, and it is kept as the answer to later
    // requests.
    list_ = YData::dataWithBytes(text.data(), text.size());
    return list_;
}
