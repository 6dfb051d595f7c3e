// The libraries' graph is what their CMakeLists say it is: every header a library's file includes
// belongs to the library itself or to one it depends on (directly or through others), no library
// depends on itself through others, and no lower layer reaches into a higher one (foundation <
// shared modules < engine < RDP < client). Every module exports the tree's top as its include
// path, so the compiler would not notice an include that the graph does not declare; this does.
// It reads includes in quotes and in angle brackets (those that name a file of the tree), classes a
// file as a test exactly as halvane_module does (its rule is read from cmake/Halvane.cmake), and
// fails on a library source that no module builds (a program's entry file aside, which defines main
// and includes nothing of the tree, so that it only calls into a module).

#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// A name's index here is its layer's number, lowest first, and the name is also the top folder
// that ModuleTree scans. Reordering the list changes which dependencies count as pointing upwards.
const std::vector<std::string>& layerNames()
{
    static const std::vector<std::string> names = {"RizuDuvadudova", "ZoduDideruz", "Engine", "RDP", "Client"};
    return names;
}

struct Module {
    std::string name;
    std::string folder; // below the tree's top
    // An index into layerNames(). Dependencies within one layer are allowed, so Proto may depend
    // on Screen, both of them 2 (Engine).
    int layer = 0;
    // Set by the TEST_ONLY word. Other modules may then name this one under TEST_DEPENDS but not
    // under DEPENDS.
    bool testOnly = false;
    std::vector<std::string> depends;
    // These widen what the module's test side may include. The cycle search does not follow them,
    // so a test double may depend on the module whose tests use it.
    std::vector<std::string> testDepends;
};

// What a tree holds: its modules (from the halvane_module calls) and its source files.
class ModuleTree {
public:
    // All folders and CMake files are read here; the methods below only look things up in the
    // result. A layer folder that does not exist is passed over, so a tree need not have all five.
    explicit ModuleTree(fs::path root) : root_(std::move(root))
    {
        readTestRule();
        for (size_t layer = 0; layer < layerNames().size(); ++layer)
            if (fs::exists(root_ / layerNames()[layer])) readFolder(root_ / layerNames()[layer], static_cast<int>(layer));
    }

    const std::map<std::string, Module>& modules() const { return modules_; }
    const std::vector<std::string>& sources() const { return sources_; }
    const fs::path& root() const { return root_; }
    // halvane_module's own test: a source it leaves out of the library (a test or a fuzz target).
    // Headers are never compiled alone; which side they are on follows from who includes them.
    bool isTestFile(const std::string& file) const
    {
        // The patterns are searched in the whole path with forward slashes, not just in the file's
        // name, so a pattern has to carry its own anchors, such as a closing $.
        std::string path = (root_ / file).generic_string();
        for (const std::regex& pattern : testPatterns_)
            if (std::regex_search(path, pattern)) return true;
        return false;
    }
    // Set when cmake/Halvane.cmake has no rule to read: then every file counts as a library source.
    const std::string& ruleFault() const { return ruleFault_; }
    // A folder whose CMakeLists.txt builds nothing without the tests holds a test's helper program.
    bool isTestProgramFolder(const std::string& folder) const { return testPrograms_.count(folder) > 0; }

    // The module whose library or tests a file (below the top) belongs to, or "" for none: the
    // module of the nearest folder above it that has a CMakeLists.txt.
    std::string ownerOf(const std::string& file) const
    {
        // Climbs one folder at a time until the relative path is empty. ZoduDideruz/Mid/YMid.h is
        // found at ZoduDideruz/Mid on the first step.
        for (fs::path folder = fs::path(file).parent_path(); !folder.empty(); folder = folder.parent_path()) {
            auto found = folderModules_.find(folder.string());
            // An entry with an empty name ends the climb as well. Engine/Proto/Tool has a
            // CMakeLists.txt without a module, so Tool.h gets "" and not Proto, the module around
            // it.
            if (found != folderModules_.end()) return found->second;
        }
        return "";
    }

private:
    // The patterns halvane_module matches a source against (`src MATCHES "..."`) before it takes
    // the source into the library.
    void readTestRule()
    {
        std::ifstream in(root_ / "cmake" / "Halvane.cmake");
        std::stringstream text;
        text << in.rdbuf();
        std::string body = text.str();
        size_t start = body.find("function(halvane_module)");
        // Without the function's start, end is npos too and the body is cleared. The lack then
        // shows as ruleFault_ instead of an exception from substr, and patterns in other functions
        // of the file are never taken for the rule.
        size_t end = start == std::string::npos ? start : body.find("endfunction()", start);
        if (end != std::string::npos) body = body.substr(start, end - start);
        else body.clear();
        // Captures the text between the quotes; several MATCHES in the function give several
        // patterns, and a source that fits one of them is a test.
        static const std::regex matches(R"re(src\s+MATCHES\s+"([^"]+)")re");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), matches); it != std::sregex_iterator(); ++it) {
            std::string pattern = (*it)[1];
            // CMake writes a backslash of the pattern as two in a quoted string. Each pair becomes
            // one, so \\.cpp turns into \.cpp. The search goes on after the backslash that was
            // kept, so four of them become two and not one.
            for (size_t at = pattern.find("\\\\"); at != std::string::npos; at = pattern.find("\\\\", at + 1)) pattern.erase(at, 1);
            testPatterns_.emplace_back(pattern);
        }
        if (testPatterns_.empty()) ruleFault_ = "cmake/Halvane.cmake: halvane_module has no rule that tells tests from library sources";
    }

    // Collects the sources and modules below one layer's folder. The walk has no fixed order, so a
    // file may be listed before the CMakeLists.txt that owns it is read; ownerOf gives full
    // answers only after the constructor is done.
    void readFolder(const fs::path& top, int layer)
    {
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path& path = it->path();
            // Relative to the top and with forward slashes, the form in which includes are
            // resolved later. The maps compare these strings exactly.
            std::string rel = fs::relative(path, root_).generic_string();
            if (it->is_directory()) {
                if (fs::exists(path / "CMakeLists.txt")) readModule(path / "CMakeLists.txt", rel, layer);
                continue;
            }
            std::string extension = path.extension().string();
            if (extension == ".h" || extension == ".cpp") sources_.push_back(rel);
        }
        // The iterator yields what is below the folder but not the folder itself, so a module at
        // the layer's top, like Base in RizuDuvadudova, has to be read separately.
        if (fs::exists(top / "CMakeLists.txt")) readModule(top / "CMakeLists.txt", fs::relative(top, root_).generic_string(), layer);
    }

    void readModule(const fs::path& cmake, const std::string& folder, int layer)
    {
        // A folder with a CMakeLists.txt is never part of the module around it, module or not.
        folderModules_.emplace(folder, "");
        std::ifstream in(cmake);
        std::string text, line;
        while (std::getline(in, line)) text += line.substr(0, line.find('#')) + "\n";
        // The text has lost its # comments by now, so a call that is commented out is not found.
        // The line ends were kept, as a call may run over several lines. The first call in the
        // file is the one that is read.
        size_t start = text.find("halvane_module(");
        if (start == std::string::npos) {
            // The \s parts also match line ends, so the usual form with return() on a line of its
            // own is recognised. A folder without this early return is not a test's program, and
            // its sources are then reported as in no module.
            static const std::regex testsOnly(R"re(if\s*\(\s*NOT\s+HALVANE_TESTS\s*\)\s*return\s*\(\s*\))re");
            if (std::regex_search(text, testsOnly)) testPrograms_.insert(folder);
            return;
        }
        size_t end = text.find(')', start);
        // 15 is the length of "halvane_module(". From halvane_module(NAME Mid DEPENDS Low) the
        // words NAME, Mid, DEPENDS and Low are left.
        std::istringstream words(text.substr(start + 15, end - start - 15));
        Module module;
        module.folder = folder;
        module.layer = layer;
        std::string word, keyword;
        while (words >> word) {
            // A keyword stays in force until the next one, so DEPENDS Low Proto gives two
            // dependencies. LIBS is listed although its words are dropped: without it, Threads in
            // "NAME Base LIBS Threads" would replace Base as the name.
            if (word == "NAME" || word == "DEPENDS" || word == "TEST_DEPENDS" || word == "LIBS") {
                keyword = word;
            } else if (word == "TEST_ONLY") {
                // TEST_ONLY takes no words and leaves the keyword as it was.
                module.testOnly = true;
            } else if (keyword == "NAME") {
                module.name = word;
            } else if (keyword == "DEPENDS") {
                module.depends.push_back(word);
            } else if (keyword == "TEST_DEPENDS") {
                module.testDepends.push_back(word);
            }
        }
        // Replaces the empty name entered above, which stays for folders that declare no module.
        folderModules_[folder] = module.name;
        modules_[module.name] = module;
    }

    fs::path root_;
    std::map<std::string, Module> modules_;
    // From a folder to its module's name; "" marks a folder that has a CMakeLists.txt but no
    // module, which is not the same as a folder with no entry.
    std::map<std::string, std::string> folderModules_;
    // The .h and .cpp files of the layer folders, relative to the top. Files elsewhere in the tree
    // are not scanned.
    std::vector<std::string> sources_;
    std::vector<std::regex> testPatterns_;
    std::string ruleFault_;
    std::set<std::string> testPrograms_;
};

struct Include {
    std::string name;  // as written between the delimiters
    bool angle = false; // <...>: found on the include path only, never beside the file
    std::string written() const { return angle ? "<" + name + ">" : "\"" + name + "\""; }
};

std::vector<Include> includesOf(const fs::path& file)
{
    // Nothing but blanks may stand before the #, so an include behind // does not count. There is
    // no preprocessing: an include inside an #if counts whatever its condition.
    static const std::regex pattern(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    // The plain search for "include" spares most lines the much slower regular expression.
    while (std::getline(in, line))
        if (line.find("include") != std::string::npos && std::regex_search(line, match, pattern))
            includes.push_back({match[2], match[1] == "<"});
    return includes;
}

// Splits a table row at its bars. "| a | b |" gives " a " and " b ", blanks included; an empty
// cell between two bars is kept, so that a column has the same index in each row.
std::vector<std::string> tableCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row.substr(row.find('|') + 1));
    while (std::getline(in, cell, '|')) cells.push_back(cell);
    return cells;
}

// The words of the module column of the first table under "## Layout", or nothing when the README
// has no such table or the table no column whose heading says "Module".
std::optional<std::set<std::string>> readmeModules(const fs::path& readme)
{
    std::ifstream in(readme);
    std::string line;
    // rfind with position 0 tests whether the line starts with the text. The loop leaves the
    // reader just behind the heading.
    while (std::getline(in, line) && line.rfind("## Layout", 0) != 0) {
    }
    // Stops at the next "## " heading too, so a table of a later section is not taken for the
    // layout table.
    while (std::getline(in, line) && line.rfind("|", 0) != 0 && line.rfind("## ", 0) != 0) {
    }
    if (line.rfind("|", 0) != 0) return std::nullopt;
    std::vector<std::string> headings = tableCells(line);
    // The heading's index picks the cell in the rows below: with Subsystem, Folder, Module, Tests
    // it is 2, and the words of the Tests column are not read as modules.
    size_t column = 0;
    while (column < headings.size() && headings[column].find("Module") == std::string::npos) ++column;
    if (column == headings.size()) return std::nullopt;
    static const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    std::set<std::string> names;
    // The table ends at the first line that does not start with a bar. The |---| row needs no
    // special case, since dashes hold no word.
    while (std::getline(in, line) && line.rfind("|", 0) == 0) {
        std::vector<std::string> cells = tableCells(line);
        // A row that is too short for the column is skipped, not read out of range.
        if (column >= cells.size()) continue;
        // One cell may name several modules: `Low`, `Mid` gives both, without the backquotes and
        // the comma.
        for (auto it = std::sregex_iterator(cells[column].begin(), cells[column].end(), word); it != std::sregex_iterator(); ++it)
            names.insert(it->str());
    }
    return names;
}

// Every fault of the tree's graph, one line each.
class LayeringCheck {
public:
    // Keeps a reference, so the tree must outlive the check.
    explicit LayeringCheck(const ModuleTree& tree) : tree_(tree) {}

    // Meant for one call per object, since the checks append to faults_ and nothing clears it. A
    // missing test rule comes first, because it makes tests count as library sources and so can
    // cause faults further down the list.
    std::vector<std::string> faults()
    {
        if (!tree_.ruleFault().empty()) faults_.push_back(tree_.ruleFault());
        checkOwners();
        checkReadme();
        checkDeclarations();
        checkCycles();
        checkIncludes();
        return faults_;
    }

private:
    std::string layerOf(const Module& module) const { return layerNames()[module.layer]; }

    // The README's layout table is the newcomer's map: once it has a column of modules, every
    // module is named there.
    void checkReadme()
    {
        std::optional<std::set<std::string>> named = readmeModules(tree_.root() / "README.md");
        // No table or no module column means there is nothing to check, which is not a fault.
        if (!named) return;
        for (const auto& [name, module] : tree_.modules())
            if (!named->count(name)) faults_.push_back("README.md: the layout table does not name module " + name);
    }

    // A program's entry file: it defines main and includes no file of the tree, so that all it
    // does is call a function of a module the program links.
    bool isEntryFile(const std::string& file) const
    {
        if (fs::path(file).extension() != ".cpp") return false;
        // Both places where the compiler would find a file of the tree are tried: the top for both
        // kinds of include, and the file's own folder for those in quotes. System headers such as
        // <cstdio> are found in neither.
        for (const Include& include : includesOf(tree_.root() / file)) {
            if (fs::is_regular_file(tree_.root() / include.name)) return false;
            if (!include.angle && fs::is_regular_file(tree_.root() / fs::path(file).parent_path() / include.name)) return false;
        }
        static const std::regex mainFunction(R"re(\bint\s+main\s*\()re");
        std::ifstream in(tree_.root() / file);
        std::stringstream text;
        text << in.rdbuf();
        return std::regex_search(text.str(), mainFunction);
    }

    // A source no module builds is checked by nothing here and linked by chance.
    void checkOwners()
    {
        for (const std::string& file : tree_.sources()) {
            // isEntryFile comes last as it has to open the file; the other two look at the path
            // alone.
            if (!tree_.ownerOf(file).empty() || tree_.isTestFile(file) || isEntryFile(file)) continue;
            bool testProgram = false;
            // Looks at all folders above the file, since a helper program may keep sources in
            // subfolders. Engine/Proto/Tool/Tool.h passes this way.
            for (fs::path folder = fs::path(file).parent_path(); !folder.empty() && !testProgram; folder = folder.parent_path())
                testProgram = tree_.isTestProgramFolder(folder.generic_string());
            if (!testProgram) faults_.push_back(file + ": in no module");
        }
    }

    void checkDeclarations()
    {
        const auto& modules = tree_.modules();
        for (const auto& entry : modules) {
            const std::string& name = entry.first;
            const Module& module = entry.second;
            // The second argument is both the wording of the message and what tells the two lists
            // apart, so the comparison with "depends on" further down must keep the same text as
            // the call.
            auto check = [&](const std::string& dep, const char* what) {
                auto found = modules.find(dep);
                if (found == modules.end()) {
                    faults_.push_back(name + " " + what + " " + dep + ", which is no module");
                    // Without a module there is no layer or flag to look at.
                    return;
                }
                if (found->second.layer > module.layer)
                    faults_.push_back(name + " (" + layerOf(module) + ") " + what + " " + dep + " (" + layerOf(found->second) +
                                      "), a higher layer");
                // The same dependency is fine under TEST_DEPENDS, which is why the list matters
                // here.
                if (found->second.testOnly && std::string(what) == "depends on")
                    faults_.push_back(name + " depends on " + dep + ", which only tests may link (TEST_DEPENDS)");
            };
            for (const std::string& dep : module.depends) check(dep, "depends on");
            for (const std::string& dep : module.testDepends) check(dep, "test-depends on");
        }
    }

    // A depth-first search along DEPENDS. Meeting a module that is still on the current path
    // closes a ring. If the graph has a cycle at least one is reported, though not necessarily
    // each ring when several overlap.
    void checkCycles()
    {
        // A name not seen yet reads as 0, because operator[] adds it with that value.
        std::map<std::string, int> state; // 1: on the path, 2: done
        std::vector<std::string> path;
        std::set<std::string> reported;
        // A std::function and not auto, because the lambda has to call itself.
        std::function<void(const std::string&)> visit = [&](const std::string& name) {
            state[name] = 1;
            path.push_back(name);
            auto module = tree_.modules().find(name);
            // A dependency that is no module is visited too, as a node without edges;
            // checkDeclarations reports it.
            if (module != tree_.modules().end()) {
                for (const std::string& dep : module->second.depends) {
                    if (state[dep] == 1) {
                        // The ring starts where the dependency stands on the path. What led up to
                        // it is not part of the cycle.
                        auto from = std::find(path.begin(), path.end(), dep);
                        std::vector<std::string> ring(from, path.end());
                        // Starting at the smallest name gives a ring one text wherever the search
                        // enters it. When Low also depends on Mid, the search comes from Fake
                        // through UI, Proto and Screen and finds Mid, Low; rotated, that reads
                        // "Low -> Mid -> Low".
                        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
                        std::string text = "cycle:";
                        for (const std::string& member : ring) text += " " + member + " ->";
                        text += " " + ring.front();
                        if (reported.insert(text).second) faults_.push_back(text);
                    } else if (state[dep] == 0) {
                        visit(dep);
                    }
                }
            }
            path.pop_back();
            // Done means that all below it has been searched, so later paths need not enter it
            // again.
            state[name] = 2;
        };
        for (const auto& [name, module] : tree_.modules())
            if (state[name] == 0) visit(name);
    }

    // The modules reachable over DEPENDS, directly or through others. The name itself is in the
    // set only if it lies on a cycle, so callers treat a module's own files separately. Results
    // are cached, as they are asked for once per file.
    const std::set<std::string>& closure(const std::string& name)
    {
        auto cached = closures_.find(name);
        if (cached != closures_.end()) return cached->second;
        // A std::map does not move its entries when others are added, so this reference and those
        // handed out earlier stay valid while further closures are computed.
        std::set<std::string>& reach = closures_[name];
        std::vector<std::string> stack = {name};
        while (!stack.empty()) {
            std::string next = stack.back();
            stack.pop_back();
            auto module = tree_.modules().find(next);
            if (module == tree_.modules().end()) continue;
            // A name goes on the stack only when it is new to the set, which also ends the loop on
            // a cyclic graph.
            for (const std::string& dep : module->second.depends)
                if (reach.insert(dep).second) stack.push_back(dep);
        }
        return reach;
    }

    // The headers of a module that only its tests reach: they may include what its tests need.
    std::set<std::string> testSide(const std::string& module, const std::vector<std::string>& files,
                                   const std::map<std::string, std::vector<std::string>>& resolved)
    {
        // Follows includes from the module's .cpp files of one side, tests or library, through the
        // module's own headers. Headers are never starting points, since what matters is who
        // includes them.
        auto reachFrom = [&](bool tests) {
            std::set<std::string> reached;
            std::vector<std::string> stack;
            for (const std::string& file : files)
                if (tree_.isTestFile(file) == tests && fs::path(file).extension() == ".cpp") stack.push_back(file);
            while (!stack.empty()) {
                std::string next = stack.back();
                stack.pop_back();
                // Headers may include each other in a circle; each file is expanded once.
                if (!reached.insert(next).second) continue;
                // at() needs an entry for each file, also for one without includes; checkIncludes
                // makes sure of that. The count below leaves out included files that were not
                // scanned, such as those with another extension.
                for (const std::string& header : resolved.at(next))
                    if (tree_.ownerOf(header) == module && resolved.count(header)) stack.push_back(header);
            }
            return reached;
        };
        std::set<std::string> library = reachFrom(false);
        std::set<std::string> tests = reachFrom(true);
        std::set<std::string> side;
        // A header that both sides reach stays with the library, and so does one that neither
        // reaches. ViewTestSupport.h may include the test double as long as ViewTest.cpp alone
        // uses it; once View.cpp includes it, the stricter rule applies.
        for (const std::string& file : files)
            if (tree_.isTestFile(file) || (!library.count(file) && tests.count(file))) side.insert(file);
        return side;
    }

    // First resolves the includes of all owned files, then judges them module by module. The two
    // passes are needed because testSide must know all includes of a module before the first of
    // them can be judged.
    void checkIncludes()
    {
        std::map<std::string, std::vector<std::string>> filesOf;
        std::map<std::string, std::vector<std::string>> resolved;
        std::map<std::string, std::vector<std::string>> written;
        for (const std::string& file : tree_.sources()) {
            std::string owner = tree_.ownerOf(file);
            // Files of no module have no dependencies to be held against; checkOwners decides
            // about them.
            if (owner.empty()) continue;
            filesOf[owner].push_back(file);
            for (const Include& include : includesOf(tree_.root() / file)) {
                fs::path header = include.name;
                // The tree's top is tried first, then, for quotes, the file's own folder. In
                // ZoduDideruz/Mid/YMid.h, "YMidInner.h" becomes ZoduDideruz/Mid/YMidInner.h.
                if (!fs::exists(tree_.root() / header) && !include.angle) header = fs::path(file).parent_path() / include.name;
                // Not in the tree: generated, the system's or a library's outside it.
                if (!fs::is_regular_file(tree_.root() / header)) continue;
                // Normalising removes "." and ".." parts, without which the path would not match
                // the keys of the maps. resolved and written grow together, so an index means the
                // same include in both.
                resolved[file].push_back(header.lexically_normal().generic_string());
                written[file].push_back(include.written());
            }
            // Creates an empty entry for a file without includes of the tree, which testSide looks
            // up with at().
            resolved[file];
        }
        for (const auto& [name, files] : filesOf) {
            const Module& module = tree_.modules().at(name);
            std::set<std::string> tests = testSide(name, files, resolved);
            // A copy, because it is widened below; the cached closure must stay as it is for the
            // module's library files.
            std::set<std::string> testReach = closure(name);
            for (const std::string& dep : module.testDepends) {
                testReach.insert(dep);
                const std::set<std::string>& more = closure(dep);
                // A test dependency brings along what it depends on itself, as the tests link that
                // too.
                testReach.insert(more.begin(), more.end());
            }
            for (const std::string& file : files) {
                // Reach goes through other modules: YMid.cpp may include YBase.h although Mid
                // declares only Low, because Low depends on Base.
                const std::set<std::string>& reach = tests.count(file) ? testReach : closure(name);
                for (size_t i = 0; i < resolved[file].size(); ++i) {
                    std::string owner = tree_.ownerOf(resolved[file][i]);
                    // An include within the module needs no edge, and one of a file that no module
                    // owns cannot be given one.
                    if (owner.empty() || owner == name || !tree_.modules().count(owner)) continue;
                    const Module& target = tree_.modules().at(owner);
                    std::string where = file + ": #include " + written[file][i] + ": ";
                    // Tested before the missing edge, so an include gives one fault at most. For
                    // an upward include the advice to declare the edge would be wrong.
                    if (target.layer > module.layer)
                        faults_.push_back(where + name + " (" + layerOf(module) + ") includes " + owner + " (" + layerOf(target) +
                                          "), a higher layer");
                    else if (!reach.count(owner))
                        faults_.push_back(where + "missing edge " + name + " -> " + owner +
                                          (tests.count(file) ? " (DEPENDS or TEST_DEPENDS)" : " (DEPENDS)"));
                }
            }
        }
    }

    const ModuleTree& tree_;
    std::vector<std::string> faults_;
    std::map<std::string, std::set<std::string>> closures_;
};

fs::path sourceRoot()
{
    fs::path ui = halvane::test::sourceFolder(__FILE__);
    // Five steps up from Client/Desktop/Sources/Models/UI: Models, Sources, Desktop, Client, the
    // top. The count has to follow if this file moves to another depth.
    return ui.parent_path().parent_path().parent_path().parent_path().parent_path();
}

std::vector<std::string> faultsOf(const fs::path& root)
{
    ModuleTree tree(root);
    return LayeringCheck(tree).faults();
}

// A small tree with one of each fault, written to a temporary folder.
class LayeringFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "halvane-layering-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern is the folder's path only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    // The tree's own rule for test files, so that the fixtures class files as the build does.
    void copyBuildRule()
    {
        fs::create_directories(root_ / "cmake");
        fs::copy_file(sourceRoot() / "cmake" / "Halvane.cmake", root_ / "cmake" / "Halvane.cmake");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& file, const std::string& text)
    {
        // Creates the top again as well, after a case has removed it.
        fs::create_directories((root_ / file).parent_path());
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // when the tree is read. An existing file is emptied first, which lets a case replace a
        // file of the sound tree.
        std::ofstream(root_ / file) << text;
    }

    // A sound tree: a foundation, two shared modules, two engine modules, a test double and a
    // client module whose tests use it.
    void writeSoundTree()
    {
        copyBuildRule();
        write("RizuDuvadudova/CMakeLists.txt", "halvane_module(NAME Base LIBS Threads)\n");
        write("RizuDuvadudova/YBase.h", "#pragma once\n");
        write("ZoduDideruz/Low/CMakeLists.txt", "halvane_module(NAME Low DEPENDS Base)\n");
        write("ZoduDideruz/Low/YLow.h", "#include \"RizuDuvadudova/YBase.h\"\n");
        // Has a call in a comment, which must not be read, and a real one spread over two lines.
        write("ZoduDideruz/Mid/CMakeLists.txt", "# a comment: halvane_module(NAME Nothing)\nhalvane_module(NAME Mid\n  DEPENDS Low)\n");
        write("ZoduDideruz/Mid/YMid.cpp", "#include \"ZoduDideruz/Mid/YMid.h\"\n#include \"RizuDuvadudova/YBase.h\"\n");
        // One include of each kind: beside the file, outside the tree, and in angle brackets to a
        // module that Mid reaches through Low.
        write("ZoduDideruz/Mid/YMid.h", "#include \"YMidInner.h\"\n#include <vector>\n#include <RizuDuvadudova/YBase.h>\n");
        write("ZoduDideruz/Mid/YMidInner.h", "#pragma once\n");
        write("Engine/Screen/CMakeLists.txt", "halvane_module(NAME Screen DEPENDS Mid)\n");
        write("Engine/Proto/CMakeLists.txt", "halvane_module(NAME Proto DEPENDS Screen)\n");
        write("Engine/Screen/Frame.h", "#include \"ZoduDideruz/Low/YLow.h\"\n");
        write("Engine/Screen/Frame.cpp", "#include \"Engine/Screen/Frame.h\"\n");
        write("Engine/Proto/Proto.cpp", "#include \"Engine/Screen/Frame.h\"\n#include \"Engine/Proto/Tool/Tool.h\"\n");
        // Gives the Tool folder the early return of a test's program. It is not part of Proto, so
        // Proto.cpp may include Tool.h, and Tool.h may include a client header, without a fault.
        write("Engine/Proto/Tool/CMakeLists.txt", "if(NOT HALVANE_TESTS)\n  return()\nendif()\nadd_executable(Tool Tool.cpp)\n");
        write("Engine/Proto/Tool/Tool.h", "#include \"Client/UI/View.h\"\n");
        // UI and Fake need each other, but one way is a test dependency, so this is no cycle.
        write("Client/UI/CMakeLists.txt", "halvane_module(NAME UI DEPENDS Proto TEST_DEPENDS Fake)\n");
        write("Client/UI/View.h", "#include \"Engine/Screen/Frame.h\"\n");
        write("Client/UI/ViewTest.cpp", "#include \"Client/UI/ViewTestSupport.h\"\n");
        write("Client/UI/ViewTestSupport.h", "#include \"Client/UI/Fake/FakeView.h\"\n");
        // Passes only if the build's rule classes this file as a test, since UI declares Fake for
        // its tests alone.
        write("Client/UI/ViewFuzz.cpp", "#include <Client/UI/Fake/FakeView.h>\n");
        write("Client/UI/Fake/CMakeLists.txt", "halvane_module(NAME Fake DEPENDS UI TEST_ONLY)\n");
        write("Client/UI/Fake/FakeView.h", "#include \"Client/UI/View.h\"\n");
        // The one source outside any module that is allowed: it defines main and includes nothing
        // of the tree.
        write("Client/App/main.cpp", "#include <cstdio>\nint runTree(int argc, char** argv);\n\nint main(int argc, char** argv) { return runTree(argc, argv); }\n");
        // The Tests column and the table under "## Next" hold names that are no modules of the
        // tree. Were Other read from there, the case of the module missing from the README would
        // find no fault.
        write("README.md", "# Tree\n## Layout\n\n| Subsystem | Folder | Module | Tests |\n|---|---|---|---|\n"
                           "| foundation | `RizuDuvadudova` | `Base` | |\n| shared | `ZoduDideruz/Low`, `ZoduDideruz/Mid` | `Low`, `Mid` | `MidTests` |\n"
                           "| engine | `Engine/Screen`, `Engine/Proto` | `Screen`, `Proto` | |\n| user interface | `Client/UI` | `UI`, `Fake` | `UITests` |\n\n"
                           "## Next\n| Module |\n|---|\n| `Other` |\n");
    }

    fs::path root_;
};

::testing::AssertionResult holdsFault(const std::vector<std::string>& faults, const std::string& expected)
{
    // Asks for the exact line but allows others beside it, because one change can cause several.
    // When Mid depends on Proto, the cycle Mid, Proto, Screen is reported along with the higher
    // layer.
    if (std::find(faults.begin(), faults.end(), expected) != faults.end()) return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& fault : faults) all += "\n  " + fault;
    return ::testing::AssertionFailure() << "no fault \"" << expected << "\" among:" << (all.empty() ? " none" : all);
}

} // namespace

TEST_F(LayeringFixture, SoundTreeHasNoFault)
{
    writeSoundTree();
    std::vector<std::string> faults = faultsOf(root_);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(LayeringFixture, SeesEachFault)
{
    struct Case {
        const char* what;
        // Paths and texts written over the sound tree; a path that exists there is replaced.
        std::vector<std::pair<std::string, std::string>> files;
        // The whole line as LayeringCheck words it, so a change to a message has to be made here
        // too.
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"an include of an undeclared module",
         {{"ZoduDideruz/Mid/YMidMore.cpp", "#include \"ZoduDideruz/Mid/YMid.h\"\n#include \"Engine/Screen/Frame.h\"\n"},
          {"Engine/Screen/Frame.h", "#include \"ZoduDideruz/Low/YLow.h\"\n#include \"ZoduDideruz/Other/YOther.h\"\n"},
          {"ZoduDideruz/Other/CMakeLists.txt", "halvane_module(NAME Other DEPENDS Base)\n"},
          {"ZoduDideruz/Other/YOther.h", "#pragma once\n"}},
         "Engine/Screen/Frame.h: #include \"ZoduDideruz/Other/YOther.h\": missing edge Screen -> Other (DEPENDS)"},
        {"a test's include of a module the tests do not declare",
         {{"ZoduDideruz/Mid/YMidTest.cpp", "#include \"ZoduDideruz/Mid/YMidTestServer.h\"\n"},
          {"ZoduDideruz/Mid/YMidTestServer.h", "#include \"ZoduDideruz/Other/YOther.h\"\n"},
          {"ZoduDideruz/Other/CMakeLists.txt", "halvane_module(NAME Other DEPENDS Base)\n"},
          {"ZoduDideruz/Other/YOther.h", "#pragma once\n"}},
         "ZoduDideruz/Mid/YMidTestServer.h: #include \"ZoduDideruz/Other/YOther.h\": missing edge Mid -> Other (DEPENDS or TEST_DEPENDS)"},
        {"a library file's include of a test dependency",
         {{"Client/UI/View.cpp", "#include \"Client/UI/Fake/FakeView.h\"\n"}},
         "Client/UI/View.cpp: #include \"Client/UI/Fake/FakeView.h\": missing edge UI -> Fake (DEPENDS)"},
        {"an include of a higher layer",
         {{"ZoduDideruz/Mid/YMidUp.cpp", "#include \"Engine/Screen/Frame.h\"\n"}},
         "ZoduDideruz/Mid/YMidUp.cpp: #include \"Engine/Screen/Frame.h\": Mid (ZoduDideruz) includes Screen (Engine), a higher layer"},
        {"a dependency on a higher layer",
         {{"ZoduDideruz/Mid/CMakeLists.txt", "halvane_module(NAME Mid DEPENDS Low Proto)\n"}},
         "Mid (ZoduDideruz) depends on Proto (Engine), a higher layer"},
        {"a cycle",
         {{"ZoduDideruz/Low/CMakeLists.txt", "halvane_module(NAME Low DEPENDS Base Mid)\n"}},
         "cycle: Low -> Mid -> Low"},
        {"a longer cycle",
         {{"RizuDuvadudova/CMakeLists.txt", "halvane_module(NAME Base DEPENDS Mid)\n"}},
         "cycle: Base -> Mid -> Low -> Base"},
        {"a library that depends on a test double",
         {{"Client/UI/CMakeLists.txt", "halvane_module(NAME UI DEPENDS Proto Fake)\n"}},
         "UI depends on Fake, which only tests may link (TEST_DEPENDS)"},
        {"an include in angle brackets of a higher layer",
         {{"ZoduDideruz/Mid/YMidAngle.cpp", "#include <zlib.h>\n#include <Engine/Screen/Frame.h>\n"}},
         "ZoduDideruz/Mid/YMidAngle.cpp: #include <Engine/Screen/Frame.h>: Mid (ZoduDideruz) includes Screen (Engine), a higher layer"},
        {"a library source whose name holds \"Test\" but does not end in it",
         {{"Client/UI/ViewTestHooks.cpp", "#include \"Client/UI/Fake/FakeView.h\"\n"}},
         "Client/UI/ViewTestHooks.cpp: #include \"Client/UI/Fake/FakeView.h\": missing edge UI -> Fake (DEPENDS)"},
        {"a test-named header that a library source includes",
         {{"Client/UI/View.cpp", "#include \"Client/UI/ViewTestSupport.h\"\n"}},
         "Client/UI/ViewTestSupport.h: #include \"Client/UI/Fake/FakeView.h\": missing edge UI -> Fake (DEPENDS)"},
        {"a source in no module",
         {{"Client/App/main.cpp", "#include \"Client/UI/View.h\"\n"}},
         "Client/App/main.cpp: in no module"},
        {"an entry file that includes a file of the tree",
         {{"Client/App/main.cpp", "#include <Client/UI/View.h>\nint main() { return 0; }\n"}},
         "Client/App/main.cpp: in no module"},
        {"a source in no module that is no entry file",
         {{"Client/App/Run.cpp", "int runTree(int argc, char** argv) { return argc; }\n"}},
         "Client/App/Run.cpp: in no module"},
        {"a source in a folder that builds a program, not only for the tests",
         {{"Engine/Proto/Tool/CMakeLists.txt", "add_executable(Tool Tool.cpp)\n"}},
         "Engine/Proto/Tool/Tool.h: in no module"},
        {"a build without the rule for test files",
         {{"cmake/Halvane.cmake", "function(halvane_module)\nendfunction()\n"}},
         "cmake/Halvane.cmake: halvane_module has no rule that tells tests from library sources"},
        {"a README layout table that misses a module",
         {{"ZoduDideruz/Other/CMakeLists.txt", "halvane_module(NAME Other DEPENDS Base)\n"},
          {"ZoduDideruz/Other/YOther.h", "#pragma once\n"}},
         "README.md: the layout table does not name module Other"},
        {"an unknown module",
         {{"Engine/Proto/CMakeLists.txt", "halvane_module(NAME Proto DEPENDS Screen Nowhere)\n"}},
         "Proto depends on Nowhere, which is no module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from nothing, as files added by the case before would otherwise remain
        // and add their own faults.
        fs::remove_all(root_);
        writeSoundTree();
        for (const auto& [file, text] : c.files) write(file, text);
        EXPECT_TRUE(holdsFault(faultsOf(root_), c.fault));
    }
}

TEST(Layering, TreeGraphIsTrue)
{
    fs::path root = sourceRoot();
    // Stops here if sourceRoot() points to the wrong place, since a tree without folders would
    // have no modules to check.
    ASSERT_TRUE(fs::exists(root / "RizuDuvadudova" / "CMakeLists.txt"));
    ModuleTree tree(root);
    // Guards against a pass on an almost empty tree: if the module calls were no longer
    // recognised, few faults could be found.
    EXPECT_GT(tree.modules().size(), 50u);
    EXPECT_TRUE(tree.modules().count("RFB") && tree.modules().count("UI"));
    std::vector<std::string> faults = LayeringCheck(tree).faults();
    std::string all;
    for (const std::string& fault : faults) all += "\n  " + fault;
    EXPECT_TRUE(all.empty()) << "faults:" << all;
    // Says in the output that the README was not compared, since faults() passes over this without
    // a word.
    if (!readmeModules(root / "README.md")) std::cout << "README.md: the layout table has no module column yet, so it is not checked\n";
}
