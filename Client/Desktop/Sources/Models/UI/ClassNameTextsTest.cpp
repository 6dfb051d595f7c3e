// Every class-name and factory-key constant of the tree has a text of its own. The class factory
// tells names apart by pointer, and an optimizing linker folds equal string literals into one
// address while the sanitized build keeps them apart: two constants with one text are then one
// name in the program users run only (a key taken for the class itself, an interface cast that
// answers for its implementation). The tree is read from its sources, so that key constants no
// class registers under, and classes of libraries no single test program links together, are
// seen too; it sits with the layering test, which reads the whole tree as well.

#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace halvane_class_name_texts {

struct Definition {
    std::string place; // file:line
    std::string name;  // the constant as written
};

// The text of a file without its line comments, so that a definition quoted in a comment does
// not count; the line numbers stay.
std::string withoutLineComments(const fs::path& file)
{
    std::ifstream in(file);
    std::string line, text;
    while (std::getline(in, line)) {
        const size_t comment = line.find("//");
        text += (comment == std::string::npos ? line : line.substr(0, comment)) + "\n";
    }
    return text;
}

// Reads `<name> = "<text>";` from `at` on (white space, line breaks included, between the parts);
// false when the words there are no such definition.
bool readDefinition(const std::string& text, size_t at, std::string* name, std::string* value)
{
    auto skipSpace = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; };
    skipSpace();
    if (text.compare(at, 5, "const") == 0 && at + 5 < text.size() && !isWord(text[at + 5])) {
        at += 5;
        skipSpace();
    }
    const size_t nameStart = at;
    while (at < text.size() && isWord(text[at]))
        ++at;
    if (at == nameStart) return false;
    *name = text.substr(nameStart, at - nameStart);
    skipSpace();
    if (at >= text.size() || text[at] != '=') return false;
    ++at;
    skipSpace();
    if (at >= text.size() || text[at] != '"') return false;
    const size_t valueStart = ++at;
    while (at < text.size() && text[at] != '"' && text[at] != '\n')
        at += text[at] == '\\' ? 2 : 1;
    if (at >= text.size() || text[at] != '"') return false;
    *value = text.substr(valueStart, at - valueStart);
    ++at;
    skipSpace();
    return at < text.size() && text[at] == ';';
}

// Every `YClassName <name> = "<text>";` of the tree's sources, by text.
std::map<std::string, std::vector<Definition>> definitionsByText(const fs::path& root)
{
    static const char* const tops[] = {"RizuDuvadudova", "ZoduDideruz", "Engine", "RDP", "Client", "Tests", "bench"};
    static const std::string kType = "YClassName";
    std::map<std::string, std::vector<Definition>> byText;
    for (const char* top : tops) {
        if (!fs::exists(root / top)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            const std::string text = withoutLineComments(entry.path());
            const std::string file = fs::relative(entry.path(), root).string();
            size_t line = 1, counted = 0;
            for (size_t at = text.find(kType); at != std::string::npos; at = text.find(kType, at + kType.size())) {
                const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
                std::string name, value;
                if (!wordStart || !readDefinition(text, at + kType.size(), &name, &value)) continue;
                line += static_cast<size_t>(std::count(text.begin() + static_cast<long>(counted), text.begin() + static_cast<long>(at), '\n'));
                counted = at;
                byText[value].push_back(Definition{file + ":" + std::to_string(line), name});
            }
        }
    }
    return byText;
}

// One line per text that two or more constants share, naming each of them by place.
std::vector<std::string> sharedTexts(const std::map<std::string, std::vector<Definition>>& byText)
{
    std::vector<std::string> faults;
    for (const auto& [text, found] : byText) {
        if (found.size() < 2) continue;
        std::vector<Definition> definitions = found;
        std::sort(definitions.begin(), definitions.end(),
                  [](const Definition& a, const Definition& b) { return a.place < b.place; });
        std::string fault = "\"" + text + "\":";
        for (const Definition& d : definitions)
            fault += " " + d.name + " (" + d.place + ")";
        faults.push_back(fault);
    }
    return faults;
}

class ClassNameTextsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "halvane-class-names-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& file, const std::string& text)
    {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }

    fs::path root_;
};

} // namespace halvane_class_name_texts

using halvane_class_name_texts::ClassNameTextsFixture;
using halvane_class_name_texts::definitionsByText;
using halvane_class_name_texts::sharedTexts;

TEST_F(ClassNameTextsFixture, SharedTextIsNamedWithEachPlace)
{
    // An interface and its implementation with one text, one definition split over two lines;
    // a declaration, a comment and a distinct text do not count.
    write("Client/View/MView.cpp", "#include \"MView.h\"\n\nconst YClassName MView::kClassName = \"View\";\n");
    write("Client/View/View.h", "class View {\n    static const YClassName kClassName; // \"View\"\n};\n");
    write("Client/View/View.cpp",
          "// const YClassName View::kOld = \"Old\";\nconst YClassName View::kClassName =\n    \"View\";\n"
          "const YClassName View::kOldClassName = \"Old\";\n");
    write("RDP/core/Keys.cpp", "const YClassName kManagerKey = \"Manager\";\nstatic YClassName const kOther = \"Other\";\n");
    write("Tests/Peer/Manager.cpp", "const YClassName Manager::kClassName = \"Manager\";\n");
    const std::vector<std::string> faults = sharedTexts(definitionsByText(root_));
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "\"Manager\": kManagerKey (RDP/core/Keys.cpp:1) Manager::kClassName (Tests/Peer/Manager.cpp:1)");
    EXPECT_EQ(faults[1], "\"View\": MView::kClassName (Client/View/MView.cpp:3) View::kClassName (Client/View/View.cpp:2)");
}

TEST(ClassNameTexts, EveryConstantOfTheTreeHasItsOwnText)
{
    fs::path ui = halvane::test::sourceFolder(__FILE__);
    fs::path root = ui.parent_path().parent_path().parent_path().parent_path().parent_path();
    ASSERT_TRUE(fs::exists(root / "RizuDuvadudova" / "YClassFactory.cpp"));
    const auto byText = definitionsByText(root);
    // The scan sees the tree: the factory's own name among more than a thousand.
    ASSERT_TRUE(byText.count("YClassFactory"));
    EXPECT_EQ(byText.at("YClassFactory").front().name, "YClassFactory::kClassName");
    EXPECT_GT(byText.size(), 1000u);
    const std::vector<std::string> faults = sharedTexts(byText);
    std::string all;
    for (const std::string& fault : faults)
        all += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts shared by several constants:" << all;
}
