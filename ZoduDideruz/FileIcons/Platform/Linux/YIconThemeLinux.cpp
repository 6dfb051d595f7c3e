/*
 * Builds an ordered chain of icon themes from the environment and GTK's settings, and answers name
 * look-ups from it. Building reads each theme's index and lists its PNG files into maps, so a
 * look-up does not touch the disk and a file may have gone by the time it is opened. The chain
 * does not change after construction, which lets threads share one object. One chain is kept for
 * the process and replaced when the theme name or the base folders differ.
 */
#include "ZoduDideruz/FileIcons/Platform/Linux/YIconThemeLinux.h"

#include <glib.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace {

// Counts the steps from a theme named directly (depth 0). A theme at depth 16 is still added, but
// the themes it inherits are not.
constexpr int kIconThemeMaxInheritDepth = 16;
constexpr const char* kIconThemeFallbackTheme = "Adwaita";
constexpr const char* kIconThemeLastTheme = "hicolor";

// An unset variable and an empty one look the same to the callers, which then use their defaults.
std::string iconThemeVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Drops empty parts and the spaces around each part: "a , ,b" split at commas gives "a" and "b".
std::vector<std::string> iconThemeSplitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        while (!part.empty() && part.back() == ' ') part.pop_back();
        size_t start = part.find_first_not_of(' ');
        if (start != std::string::npos) parts.push_back(part.substr(start));
    }
    return parts;
}

bool iconThemeIsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The order is a ranking: an earlier folder wins when two hold the same theme's index or the same
// icon file. Without HOME the two per-user defaults are left out. "/usr/share/" becomes
// "/usr/share/icons".
std::vector<std::string> iconThemeBaseFolders()
{
    const std::string home = iconThemeVariable("HOME");
    std::vector<std::string> bases;
    if (!home.empty()) bases.push_back(home + "/.icons");
    std::string dataHome = iconThemeVariable("XDG_DATA_HOME");
    if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
    if (!dataHome.empty()) bases.push_back(dataHome + "/icons");
    std::string dataDirs = iconThemeVariable("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share/:/usr/share/";
    for (std::string dir : iconThemeSplitList(dataDirs, ':')) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        bases.push_back(dir + "/icons");
    }
    return bases;
}

// GTK's setting of the icon theme, from the user's configuration before the system's.
std::string iconThemeUserTheme()
{
    const std::string home = iconThemeVariable("HOME");
    std::vector<std::string> configs;
    std::string configHome = iconThemeVariable("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    if (!configHome.empty()) configs.push_back(configHome);
    std::string configDirs = iconThemeVariable("XDG_CONFIG_DIRS");
    for (const std::string& dir : iconThemeSplitList(configDirs.empty() ? "/etc/xdg" : configDirs, ':'))
        configs.push_back(dir);
    for (const std::string& config : configs) {
        // Both files of one configuration folder are tried before the next folder, so a user's
        // gtk-4.0 setting beats a system gtk-3.0 one. A missing or empty setting lets the search
        // go on.
        for (const char* gtk : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"}) {
            GKeyFile* file = g_key_file_new();
            std::string theme;
            if (g_key_file_load_from_file(file, (config + gtk).c_str(), G_KEY_FILE_NONE, nullptr)) {
                if (gchar* value = g_key_file_get_string(file, "Settings", "gtk-icon-theme-name", nullptr)) {
                    theme = value;
                    g_free(value);
                }
            }
            g_key_file_free(file);
            if (!theme.empty()) return theme;
        }
    }
    return "";
}

// The PNG files of a folder by icon name.
void iconThemeListFolder(const std::string& path, std::unordered_map<std::string, std::string>& files)
{
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test leaves out a file named just ".png", which would give an empty icon
        // name. The ending must be lower case.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
        // emplace keeps an existing entry, so with several roots the file from the first one
        // listed stays.
        files.emplace(name.substr(0, name.size() - 4), path + "/" + name);
    }
    closedir(dir);
}

// GLib returns 0 both for a real 0 and for a missing or malformed value; only the error tells them
// apart, and it must be freed here.
int iconThemeInteger(GKeyFile* file, const char* group, const char* key, int fallback)
{
    GError* error = nullptr;
    const int value = g_key_file_get_integer(file, group, key, &error);
    if (error) {
        g_error_free(error);
        return fallback;
    }
    return value;
}

} // namespace

std::shared_ptr<const YIconThemeLinux> YIconThemeLinux::current()
{
    static std::mutex mutex;
    static std::string currentKey;
    static std::shared_ptr<const YIconThemeLinux> currentChain;
    const std::vector<std::string> bases = iconThemeBaseFolders();
    const std::string userTheme = iconThemeUserTheme();
    // Theme name and base folders joined by line breaks, as in
    // "Testing\n/usr/local/share/icons\n/usr/share/icons". Changes to the files inside a theme do
    // not alter the key, so they do not cause a reload.
    std::string key = userTheme;
    for (const std::string& base : bases) key += "\n" + base;
    // Held while the chain is built, so threads arriving together wait for one chain instead of
    // each building their own. Holders of the previous chain keep it alive through their
    // shared_ptr.
    std::lock_guard<std::mutex> lock(mutex);
    if (!currentChain || key != currentKey) {
        currentChain = std::make_shared<const YIconThemeLinux>(bases, userTheme);
        currentKey = key;
    }
    return currentChain;
}

YIconThemeLinux::YIconThemeLinux(const std::vector<std::string>& baseFolders, const std::string& userTheme)
{
    // Each call adds a theme and then its ancestors, depth first. Adwaita is skipped below if the
    // user's theme already brought it in. hicolor starts at the depth limit, so its own parents
    // are not followed.
    if (!userTheme.empty()) addTheme(baseFolders, userTheme, 0);
    addTheme(baseFolders, kIconThemeFallbackTheme, 0);
    addTheme(baseFolders, kIconThemeLastTheme, kIconThemeMaxInheritDepth);
    // hicolor goes last even when a theme named it among the themes it inherits.
    auto last = std::find_if(chain_.begin(), chain_.end(), [](const Theme& t) { return t.name == kIconThemeLastTheme; });
    // Moves hicolor to the end and keeps the order of the rest: Testing, hicolor, Adwaita becomes
    // Testing, Adwaita, hicolor.
    if (last != chain_.end()) std::rotate(last, last + 1, chain_.end());
}

void YIconThemeLinux::addTheme(const std::vector<std::string>& baseFolders, const std::string& name, int depth)
{
    // The name becomes one step of a path, so names that would lead to another folder are refused.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
    for (const Theme& theme : chain_)
        if (theme.name == name) return;
    // A theme may be spread over several base folders. The first readable index describes it, but
    // the icons of all its roots are collected.
    std::vector<std::string> roots;
    for (const std::string& base : baseFolders)
        if (iconThemeIsFolder(base + "/" + name)) roots.push_back(base + "/" + name);
    GKeyFile* index = g_key_file_new();
    bool loaded = false;
    for (const std::string& root : roots) {
        if (g_key_file_load_from_file(index, (root + "/index.theme").c_str(), G_KEY_FILE_NONE, nullptr)) {
            loaded = true;
            break;
        }
    }
    if (!loaded) {
        g_key_file_free(index);
        return;
    }
    Theme theme;
    theme.name = name;
    gchar* directories = g_key_file_get_string(index, "Icon Theme", "Directories", nullptr);
    for (const std::string& dir : iconThemeSplitList(directories ? directories : "", ',')) {
        const char* group = dir.c_str();
        // Folders drawn for scaled displays are passed over, since look-ups are in plain pixels.
        if (!g_key_file_has_group(index, group) || iconThemeInteger(index, group, "Scale", 1) != 1) continue;
        Folder folder;
        folder.size = iconThemeInteger(index, group, "Size", 0);
        if (folder.size <= 0) continue;
        // MinSize and MaxSize default to the folder's own size, so Size has to be read first.
        folder.minSize = iconThemeInteger(index, group, "MinSize", folder.size);
        folder.maxSize = iconThemeInteger(index, group, "MaxSize", folder.size);
        folder.threshold = iconThemeInteger(index, group, "Threshold", 2);
        gchar* type = g_key_file_get_string(index, group, "Type", nullptr);
        // A missing or unknown type leaves the default, Threshold.
        if (type && std::string(type) == "Fixed") folder.type = Type::Fixed;
        if (type && std::string(type) == "Scalable") folder.type = Type::Scalable;
        g_free(type);
        for (const std::string& root : roots) iconThemeListFolder(root + "/" + dir, folder.files);
        if (!folder.files.empty()) theme.folders.push_back(std::move(folder));
    }
    g_free(directories);
    gchar* inherits = g_key_file_get_string(index, "Icon Theme", "Inherits", nullptr);
    const std::vector<std::string> parents = iconThemeSplitList(inherits ? inherits : "", ',');
    g_free(inherits);
    g_key_file_free(index);
    // Added before the parents are visited: two themes that inherit each other then meet the name
    // check at the top and the recursion ends. A theme without usable folders is added too, so its
    // parents still count.
    chain_.push_back(std::move(theme));
    if (depth >= kIconThemeMaxInheritDepth) return;
    for (const std::string& parent : parents) addTheme(baseFolders, parent, depth + 1);
}

// A Fixed folder of 32 takes only 32; a Threshold folder of 48 with threshold 2 takes 46 to 50.
bool YIconThemeLinux::folderMatchesSize(const Folder& folder, int size)
{
    switch (folder.type) {
    case Type::Fixed: return folder.size == size;
    case Type::Scalable: return folder.minSize <= size && size <= folder.maxSize;
    case Type::Threshold: return folder.size - folder.threshold <= size && size <= folder.size + folder.threshold;
    }
    return false;
}

// How many pixels the size lies outside the folder's range: a Scalable folder for 16 to 256 is 44
// away from 300. lookUpInTheme asks only after folderMatchesSize said no.
int YIconThemeLinux::folderSizeDistance(const Folder& folder, int size)
{
    switch (folder.type) {
    case Type::Fixed: return std::abs(folder.size - size);
    case Type::Scalable:
        if (size < folder.minSize) return folder.minSize - size;
        if (size > folder.maxSize) return size - folder.maxSize;
        return 0;
    case Type::Threshold:
        if (size < folder.size - folder.threshold) return folder.minSize - size;
        if (size > folder.size + folder.threshold) return size - folder.maxSize;
        return 0;
    }
    return 0;
}

// The pointer leads into the theme's own map and lives as long as the chain. Null means that no
// folder of the theme has the name.
const std::string* YIconThemeLinux::lookUpInTheme(const Theme& theme, const std::string& name, int size)
{
    const std::string* nearest = nullptr;
    int nearestDistance = 0;
    for (const Folder& folder : theme.folders) {
        auto found = folder.files.find(name);
        if (found == folder.files.end()) continue;
        if (folderMatchesSize(folder, size)) return &found->second;
        const int distance = folderSizeDistance(folder, size);
        // Strictly less, so a tie stays with the folder listed first: for size 32, Fixed folders
        // of 24 and 40 are both 8 away.
        if (!nearest || distance < nearestDistance) {
            nearest = &found->second;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::vector<std::string> YIconThemeLinux::candidateFiles(const std::vector<std::string>& names, int size) const
{
    std::vector<std::string> files;
    // Themes are the outer loop, so a less specific name in the user's theme comes before the
    // exact name in Adwaita.
    for (const Theme& theme : chain_) {
        for (const std::string& name : names) {
            const std::string* file = lookUpInTheme(theme, name, size);
            if (file && std::find(files.begin(), files.end(), *file) == files.end()) files.push_back(*file);
        }
    }
    return files;
}

std::vector<std::string> YIconThemeLinux::themeNames() const
{
    std::vector<std::string> names;
    for (const Theme& theme : chain_) names.push_back(theme.name);
    return names;
}
