/*
 * Finds a Linux user's standard folders from environment variables, the password database, the
 * user-dirs file and the program's link under /proc. Paths are worked out as std::string, where
 * empty means not found, and stringOf converts them last, so that an empty answer reaches the
 * caller as null. home() feeds both the XDG base directories, through baseDirectory, and the
 * desktop, documents, downloads and pictures folders, through userDirectory. Nothing is cached, so
 * a changed variable or file shows at the next call. applicationSupportDirectory also creates the
 * folder it returns; the others just name a path.
 */
#include "RizuDuvadudova/Platform/Linux/YSystemDirectoriesLinux.h"

#include "RizuDuvadudova/Platform/Linux/YFileCopy.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

const YClassName YSystemDirectoriesLinux::kClassName = "YSystemDirectoriesLinux";

namespace {

const char* const kYSystemDirectoriesLinuxTag = "YSystemDirectoriesLinux";
// The user-dirs file is a few lines; anything far larger is not one.
constexpr std::streamsize kLongestUserDirsFile = 64 * 1024;

// Turns the empty string, the internal sign for "not found", into null. Callers here rely on that
// and pass possibly empty results straight in.
YSmartPtr<YString> stringOf(const std::string& text)
{
    if (text.empty()) return nullptr;
    return YString::stringWithBytes(text.data(), text.size(), kYStringEncodingUTF8);
}

// An XDG variable counts only when it holds an absolute path.
std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable is refused by the same test, since its first character is the terminator
    // and not a slash.
    if (!value || value[0] != '/') return {};
    return value;
}

// The home folder from the password database, whatever HOME says. The entry's strings lie in the
// local buffer, so the path is copied into the returned string before the buffer goes.
std::string accountHome()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 also when the user has no entry and then leaves found null, so both are
    // tested. A failed lookup, including an entry too long for the buffer, gives an empty string.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string accountName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_name)
        return {};
    return found->pw_name;
}

// The variable wins if it is absolute; otherwise the fallback is placed below home. With
// XDG_CACHE_HOME unset and home /home/user, ".cache" gives /home/user/.cache. Without a home the
// result is empty, not a path starting at the root.
std::string baseDirectory(const char* variable, const std::string& home, const char* fallback)
{
    std::string value = absoluteVariable(variable);
    if (!value.empty()) return value;
    return home.empty() ? std::string() : home + "/" + fallback;
}

std::string withoutTrailingSlashes(std::string path)
{
    // The size test keeps the root folder: "/" stays "/", while "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The quoted value of a user-dirs line, with backslash escapes undone; false when unquoted or
// unterminated.
bool quotedValue(const std::string& line, size_t start, std::string& value)
{
    if (start >= line.size() || line[start] != '"') return false;
    value.clear();
    for (size_t i = start + 1; i < line.size(); ++i) {
        // Text after the closing quote is ignored, so a trailing comment or carriage return does
        // no harm.
        if (line[i] == '"') return true;
        // The backslash is skipped and the next character taken literally: a\"b between quotes
        // gives a"b, and the escaped quote does not end the value. A backslash at the very end of
        // the line is kept, but the value is then unterminated and refused.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value.push_back(line[i]);
    }
    return false;
}

} // namespace

void* YSystemDirectoriesLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSystemDirectories::cast(name);
}

void YSystemDirectoriesLinux::registerClass()
{
    // The shared factory calls create when an implementation of YSystemDirectories is wanted, so
    // this has to run before the first such request.
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YSystemDirectories::kClassName, create,
                                                           1);
}

YObject* YSystemDirectoriesLinux::create()
{
    return new YSystemDirectoriesLinux();
}

std::string YSystemDirectoriesLinux::userDirectoryFromText(const std::string& text, const std::string& name,
                                                           const std::string& home)
{
    // For the name DOWNLOAD this is XDG_DOWNLOAD_DIR=. The equals sign belongs to the prefix, so a
    // line with a space before it does not match.
    const std::string prefix = "XDG_" + name + "_DIR=";
    std::string found;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        // The last line may lack a newline. lineStart then becomes size + 1, which ends the loop.
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        size_t first = line.find_first_not_of(" \t");
        // Comparing from the first non-blank character allows indented lines and rules out comment
        // lines, which start with #.
        if (first == std::string::npos || line.compare(first, prefix.size(), prefix) != 0) continue;
        std::string value;
        if (!quotedValue(line, first + prefix.size(), value)) continue;
        // Only $HOME alone or followed by a slash is expanded, so $HOMEWORK/x falls to the next
        // branch and is skipped as not absolute.
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
            if (home.empty()) continue;
            // The five characters of $HOME are cut off and the rest kept: with home /home/user,
            // $HOME/Docs gives /home/user/Docs. Unusable lines are passed over without clearing an
            // earlier usable one.
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        // The last line for a name holds, as when the shell reads the file.
        found = withoutTrailingSlashes(value);
    }
    return found;
}

// HOME comes first so that a user can redirect the folders through the environment; the password
// database answers when HOME is unset or relative.
std::string YSystemDirectoriesLinux::home() const
{
    std::string value = absoluteVariable("HOME");
    return value.empty() ? accountHome() : withoutTrailingSlashes(value);
}

std::string YSystemDirectoriesLinux::userDirectory(const char* name, const std::string& fallback) const
{
    std::string homeFolder = home();
    std::string file = baseDirectory("XDG_CONFIG_HOME", homeFolder, ".config") + "/user-dirs.dirs";
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::string text(static_cast<size_t>(kLongestUserDirsFile), '\0');
        in.read(text.data(), kLongestUserDirsFile);
        // gcount gives the bytes really read, and cutting the text to it removes the zero padding.
        // A longer file is parsed up to the limit.
        text.resize(static_cast<size_t>(in.gcount()));
        std::string found = userDirectoryFromText(text, name, homeFolder);
        if (!found.empty()) return found;
    }
    return fallback;
}

YSmartPtr<YString> YSystemDirectoriesLinux::executablePath() const
{
    std::string text;
    if (!YFileCopy::readLink("/proc/self/exe", text)) return nullptr;
    return stringOf(text);
}

// The separator is added after documentsDirectory has answered; a null there is passed on, so that
// the result is not a bare "/".
YSmartPtr<YString> YSystemDirectoriesLinux::documentsDirectoryWithSeparator() const
{
    YSmartPtr<YString> documents = documentsDirectory();
    if (!documents) return nullptr;
    return stringOf(std::string(documents->UTF8String()) + "/");
}

// "share/halvane" beside the program's folder: /usr/bin/halvane gives /usr/share/halvane/.
YSmartPtr<YString> YSystemDirectoriesLinux::resourcesDirectory() const
{
    std::string program;
    if (!YFileCopy::readLink("/proc/self/exe", program)) return nullptr;
    size_t slash = program.rfind('/');
    if (slash == std::string::npos) return nullptr;
    std::string folder = program.substr(0, slash);
    slash = folder.rfind('/');
    // The prefix is empty for a program in a folder directly below the root: /bin/halvane gives
    // /share/halvane/.
    std::string prefix = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    return stringOf(prefix + "/share/halvane/");
}

YSmartPtr<YString> YSystemDirectoriesLinux::applicationSupportDirectory(const YString* folderName) const
{
    std::string base = baseDirectory("XDG_DATA_HOME", home(), ".local/share");
    if (base.empty()) {
        YLog(kYSystemDirectoriesLinuxTag, this, kYLogLevelDebug, "failed to obtain app support path");
        return nullptr;
    }
    YSmartPtr<YString> support = stringOf(base);
    // A folder name is required: with null no folder is made and the result is null, so the shared
    // data folder itself is not handed out.
    YSmartPtr<YString> folder = folderName ? support->stringByAppendingPathComponent(folderName) : nullptr;
    if (!folder) {
        YLog(kYSystemDirectoriesLinuxTag, this, kYLogLevelDebug, "failed to obtain app folder path");
        return nullptr;
    }
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    // The data folder holds secrets and history: for the user alone, however it was made before.
    if (!manager || manager->createPrivateDirectoryAtPath(folder.get()) != 0) {
        YLog(kYSystemDirectoriesLinuxTag, this, kYLogLevelDebug, "failed to create app directory %s", folder->UTF8String());
        return nullptr;
    }
    return folder;
}

// Names the folder below the state directory but does not create it, so whoever writes logs there
// must.
YSmartPtr<YString> YSystemDirectoriesLinux::logsDirectory() const
{
    std::string base = baseDirectory("XDG_STATE_HOME", home(), ".local/state");
    return base.empty() ? nullptr : stringOf(base + "/Halvane");
}

YSmartPtr<YString> YSystemDirectoriesLinux::cachesDirectory() const
{
    return stringOf(baseDirectory("XDG_CACHE_HOME", home(), ".cache"));
}

YSmartPtr<YString> YSystemDirectoriesLinux::temporaryDirectory() const
{
    std::string value = absoluteVariable("TMPDIR");
    return stringOf(value.empty() ? std::string("/tmp") : value);
}

YSmartPtr<YString> YSystemDirectoriesLinux::volumesDirectory() const
{
    std::string user = accountName();
    return stringOf(user.empty() ? std::string("/media") : "/media/" + user);
}

// Follows HOME, unlike userHomeDirectory, which asks the password database alone. The two differ
// when the program is started with a changed HOME.
YSmartPtr<YString> YSystemDirectoriesLinux::homeDirectory() const
{
    return stringOf(home());
}

YSmartPtr<YString> YSystemDirectoriesLinux::userHomeDirectory() const
{
    return stringOf(accountHome());
}

// Without an entry in the user-dirs file: the desktop is ~/Desktop and the others the home
// folder, as xdg-user-dir answers.
YSmartPtr<YString> YSystemDirectoriesLinux::desktopDirectory() const
{
    std::string homeFolder = home();
    return stringOf(userDirectory("DESKTOP", homeFolder.empty() ? std::string() : homeFolder + "/Desktop"));
}

YSmartPtr<YString> YSystemDirectoriesLinux::downloadsDirectory() const
{
    return stringOf(userDirectory("DOWNLOAD", home()));
}

YSmartPtr<YString> YSystemDirectoriesLinux::documentsDirectory() const
{
    return stringOf(userDirectory("DOCUMENTS", home()));
}

YSmartPtr<YString> YSystemDirectoriesLinux::picturesDirectory() const
{
    const std::string homeFolder = home();
    std::error_code error;
    // The overload with an error code does not throw; a missing or unreadable folder counts as
    // absent. The user-dirs entry still goes first, as this result is merely the fallback.
    const bool hasPictures = !homeFolder.empty() && std::filesystem::is_directory(homeFolder + "/Pictures", error);
    return stringOf(userDirectory("PICTURES", hasPictures ? homeFolder + "/Pictures" : std::string()));
}
