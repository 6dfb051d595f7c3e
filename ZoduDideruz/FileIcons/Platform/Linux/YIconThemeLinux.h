#pragma once
// The desktop's icon themes as a chain to look names up in: the user's theme (GTK's
// "gtk-icon-theme-name" in gtk-3.0 or gtk-4.0 "settings.ini", user folder first), then Adwaita,
// each followed by the themes it inherits, and hicolor last. Themes are searched in ~/.icons,
// $XDG_DATA_HOME/icons and the "icons" folder of each $XDG_DATA_DIRS entry; their folders and
// sizes come from "index.theme". Only PNG files are offered (the themes ship PNG sizes, so no SVG
// renderer is needed). A theme is read once: its folders are listed when it is loaded.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class YIconThemeLinux {
public:
    // The chain for the current environment; the same object until the variables or the user's
    // theme setting change.
    static std::shared_ptr<const YIconThemeLinux> current();

    // The chain of the user's theme (may be empty) over the given base folders.
    YIconThemeLinux(const std::vector<std::string>& baseFolders, const std::string& userTheme);

    // The PNG files for the names at the size (pixels), best first: for each theme of the chain,
    // for each name in order, the file of the folder whose size matches, else of the nearest.
    std::vector<std::string> candidateFiles(const std::vector<std::string>& names, int size) const;
    // The themes of the chain that were found, in lookup order.
    std::vector<std::string> themeNames() const;

private:
    enum class Type { Fixed, Scalable, Threshold };
    struct Folder {
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        Type type = Type::Threshold;
        // Icon name (the PNG file's name without ".png") to its path.
        std::unordered_map<std::string, std::string> files;
    };
    struct Theme {
        std::string name;
        std::vector<Folder> folders;
    };

    void addTheme(const std::vector<std::string>& baseFolders, const std::string& name, int depth);
    static bool folderMatchesSize(const Folder& folder, int size);
    static int folderSizeDistance(const Folder& folder, int size);
    static const std::string* lookUpInTheme(const Theme& theme, const std::string& name, int size);

    std::vector<Theme> chain_;
};
