/*
 * Turns entry names into distinct file names: each is cleaned to a stem, given the suffix, and
 * numbered until its lower-case form is not in the set of names already given out. That set
 * belongs to the object, so names are kept apart only among calls on one instance.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVExportFileNames.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t kHVExportFileNameBytes = 200;
const char* const kHVExportFileSuffix = ".hvserver";

// The name without what a file name cannot or should not hold.
std::string HVExportFileNameStem(const std::string& name)
{
    std::string stem;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of multi-byte UTF-8 characters are 0x80 or more, so none of them is replaced.
        stem += byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7f ? '-' : c;
    }
    const size_t first = stem.find_first_not_of(". \t");
    stem = first == std::string::npos ? std::string() : stem.substr(first);
    if (stem.size() > kHVExportFileNameBytes) {
        size_t cut = kHVExportFileNameBytes;
        // Never half a character: back to the start of the one that would be cut.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
    return stem.empty() ? "Computer" : stem;
}

std::string HVExportFileNameFolded(std::string name)
{
    // Folds byte by byte; in the default "C" locale only A to Z change.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

} // namespace

std::string HVExportFileNames::nameFor(const std::string& entryName)
{
    const std::string stem = HVExportFileNameStem(entryName);
    std::string name = stem + kHVExportFileSuffix;
    for (int number = 2; taken_.count(HVExportFileNameFolded(name)); ++number)
        name = stem + " " + std::to_string(number) + kHVExportFileSuffix;
    // Stored folded, as the lookup is: after "Design Mac", "design mac" becomes "design mac 2".
    taken_.insert(HVExportFileNameFolded(name));
    return name;
}
