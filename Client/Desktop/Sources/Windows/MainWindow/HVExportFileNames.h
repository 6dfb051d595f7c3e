#pragma once
// The file names of exported computers: each entry's name made safe for a file of its own (no
// slash or control character, no leading dot or space, at most 200 bytes of whole characters,
// "Computer" for a name left empty) with the ".hvserver" suffix, a later name that would repeat
// an earlier one numbered "Name 2", "Name 3", ... (letter case aside, so the files stay apart on
// a case-blind disk too).

#include <set>
#include <string>

class HVExportFileNames {
public:
    // The next file's name for an entry named so (UTF-8).
    std::string nameFor(const std::string& entryName);

private:
    std::set<std::string> taken_;
};
