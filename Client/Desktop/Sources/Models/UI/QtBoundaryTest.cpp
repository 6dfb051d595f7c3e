// Nothing outside the Qt folder of the user-interface layer includes a Qt header: the rest of
// the program names only the layer's roles.

#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A Qt module header (<QWidget>, <QtCore/QTimer>, "qpa/...") in an include line.
bool includesQt(const std::string& line)
{
    // The leading ^\s*# demands that the directive open the line, which is why a commented-out
    // include does not count. The name must then follow the quote or bracket directly: "qwidget.h"
    // matches through q[a-z]+\.h, while "RizuDuvadudova/YString.h" starts with neither Q nor q and
    // fails. Being static, the pattern is compiled once and not for every scanned line.
    static const std::regex pattern(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/[^>"]+|qpa/[^>"]+|q[a-z]+\.h)[>"])");
    return std::regex_search(line, pattern);
}

} // namespace

TEST(QtBoundary, PatternSeesQtIncludes)
{
    EXPECT_TRUE(includesQt("#include <QWidget>"));
    EXPECT_TRUE(includesQt("  #  include <QtCore/QTimer>"));
    EXPECT_TRUE(includesQt("#include \"qwidget.h\""));
    EXPECT_FALSE(includesQt("#include \"RizuDuvadudova/YString.h\""));
    EXPECT_FALSE(includesQt("// #include <QWidget> in a comment"));
}

TEST(QtBoundary, OnlyTheQtFolderIncludesQt)
{
    fs::path ui = halvane::test::sourceFolder(__FILE__);
    // Five steps up undo Client/Desktop/Sources/Models/UI, so the count has to change if this test
    // moves to another depth. The assertion below stops the test when the result is not the source
    // root.
    fs::path root = ui.parent_path().parent_path().parent_path().parent_path().parent_path();
    fs::path allowed = root / "Client" / "Desktop" / "Sources" / "Qt";
    ASSERT_TRUE(fs::exists(root / "RizuDuvadudova"));
    std::vector<std::string> offenders;
    size_t files = 0;
    for (const char* top : {"RizuDuvadudova", "ZoduDideruz", "Engine", "RDP", "Client", "Tests", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path& path = it->path();
            if (it->is_directory() && path == allowed) {
                // Skips the whole subtree; a plain continue would still descend into it.
                it.disable_recursion_pending();
                continue;
            }
            std::string extension = path.extension().string();
            if (!it->is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".hpp")) continue;
            ++files;
            std::ifstream in(path);
            std::string line;
            // The cheap substring search spares the regex on lines that cannot match.
            while (std::getline(in, line))
                if (line.find("include") != std::string::npos && includesQt(line)) offenders.push_back(path.string() + ": " + line);
        }
    }
    // Guards against a pass that scanned next to nothing.
    EXPECT_GT(files, 100u);
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(offenders.empty()) << offenders.front();
}
