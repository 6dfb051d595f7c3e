// The exported computers' file names: safe for a file of their own, and numbered when they repeat.

#include "Client/Desktop/Sources/Windows/MainWindow/HVExportFileNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ExportFileNames, NamesAreMadeSafeAndRepeatsNumbered)
{
    struct Row {
        std::string entry, file;
    };
    const std::vector<Row> rows = {
        {"Design Mac", "Design Mac.hvserver"},
        {"design mac", "design mac 2.hvserver"},
        {"Design Mac", "Design Mac 3.hvserver"},
        {"../../etc/passwd", "-..-etc-passwd.hvserver"},
        {".hidden", "hidden.hvserver"},
        {"a\\b\nc\x7f", "a-b-c-.hvserver"},
        {"", "Computer.hvserver"},
        {"...", "Computer 2.hvserver"},
        {"Lab. ", "Lab.hvserver"},
        {"Büro", "Büro.hvserver"},
    };
    HVExportFileNames names;
    for (const Row& row : rows) EXPECT_EQ(names.nameFor(row.entry), row.file) << row.entry;

    // A long name keeps 200 bytes of whole characters: after the "x" each "ä" takes two bytes,
    // and the 201st byte would have split one.
    std::string longName = "x";
    for (int i = 0; i < 150; ++i) longName += "ä";
    EXPECT_EQ(HVExportFileNames().nameFor(longName), longName.substr(0, 199) + ".hvserver");
}
