// After every linked library's registration function ran, no text names two distinct class-name
// pointers in the class factory. The factory matches names by pointer; an optimizing linker
// folds equal literals into one, so two constants with one text would be one name only in the
// program users run. The sanitized build keeps them apart, which lets this walk see them.

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

TEST(AppShellRegistration, EveryRegisteredTextHasOnePointer)
{
    halvane::test::ConsoleCapture console;
    YClassFactory::sharedFactory()->dumpRegistry();
    const std::vector<std::string> lines = console.lines();
    static const std::regex entry(R"(mod\[\d+\] (\S+) \(([^)]*)\) (\S+) \(([^)]*)\) -?\d+$)");
    std::map<std::string, std::set<std::string>> pointersByText;
    size_t entries = 0;
    for (const std::string& line : lines) {
        std::smatch match;
        if (!std::regex_search(line, match, entry)) continue;
        ++entries;
        pointersByText[match[1].str()].insert(match[2].str());
        pointersByText[match[3].str()].insert(match[4].str());
    }
    // The walk saw the registrations of the libraries this program links.
    EXPECT_GT(entries, 100u) << console.text();
    std::string faults;
    for (const auto& [text, pointers] : pointersByText)
        if (pointers.size() > 1) faults += "\n  \"" + text + "\": " + std::to_string(pointers.size()) + " pointers";
    EXPECT_TRUE(faults.empty()) << "texts registered under more than one pointer:" << faults;
}
