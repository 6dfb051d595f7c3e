// The record of local changes: its state file read back by Python's plistlib, the paths in
// flight first, and files that hold no usable state.

#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalState.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;

YSmartPtr<YString> statePath(const char* path)
{
    return YString::stringWithUTF8String(path);
}

// Copies the bytes out, so the vector stays valid after the temporary data object returned by
// exportData is gone.
std::vector<uint8_t> stateBytes(const YData* data)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(bytes, bytes + data->length());
}

std::string joinedPaths(const YArray* list)
{
    std::string text;
    for (uint64_t i = 0; i < list->count(); ++i) text += std::string(i ? "," : "") + list->stringAtIndex(i)->UTF8String();
    return text;
}

TEST(YDropboxLocalState, ExportPutsThePathsInFlightFirst)
{
    // The exported bytes are checked by an independent reader, so a mistake shared by the
    // project's own writer and reader cannot go unnoticed.
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YDropboxLocalState> state = YMake<YDropboxLocalState>();
    YDropboxLocalState::addPath(state->modified(), statePath("b.txt"));
    YDropboxLocalState::addPath(state->modified(), statePath("c.txt"));
    // The repeated add must change nothing: b.txt keeps its place ahead of c.txt and appears once
    // in the output.
    YDropboxLocalState::addPath(state->modified(), statePath("b.txt"));
    YDropboxLocalState::addPath(state->deleted(), statePath("gone/x"));
    state->setUploadInFlight(statePath("a.txt"));
    state->setDeleteInFlight(statePath("gone/w"));
    // Naming the binary format makes the load fail on any other kind of property list. The keys
    // are sorted so that this check does not depend on their order in the file.
    const std::string read = trimmed(runPython(
        "import plistlib, sys\n"
        "root = plistlib.load(open(sys.argv[1], \"rb\"), fmt=plistlib.FMT_BINARY)\n"
        "print(sorted(root.keys()), \",\".join(root[\"modified\"]), \",\".join(root[\"deleted\"]))\n",
        stateBytes(state->exportData())));
    EXPECT_EQ(read, "['deleted', 'modified'] a.txt,b.txt,c.txt gone/w,gone/x");

    // Nothing in flight: both keys are still written.
    YSmartPtr<YDropboxLocalState> empty = YMake<YDropboxLocalState>();
    // The dictionary is printed unsorted here, so the expected text also fixes the order in which
    // the keys are written: "modified", then "deleted".
    EXPECT_EQ(trimmed(runPython("import plistlib, sys\nprint(plistlib.load(open(sys.argv[1], \"rb\")))\n",
                                stateBytes(empty->exportData()))),
              "{'modified': [], 'deleted': []}");

    // Restoring after a stop puts them back in the same places and forgets them.
    state->restoreInFlight();
    // The lists match what Python read from the file, so resuming in the same process and resuming
    // from the saved state continue with the same path.
    EXPECT_EQ(joinedPaths(state->modified()), "a.txt,b.txt,c.txt");
    EXPECT_EQ(joinedPaths(state->deleted()), "gone/w,gone/x");
    EXPECT_FALSE(state->uploadInFlight());
    EXPECT_FALSE(state->deleteInFlight());
}

TEST(YDropboxLocalState, ImportReadsTheListsBack)
{
    YSmartPtr<YDropboxLocalState> written = YMake<YDropboxLocalState>();
    YDropboxLocalState::addPath(written->modified(), statePath("m1"));
    YDropboxLocalState::addPath(written->deleted(), statePath("d1"));
    written->setUploadInFlight(statePath("m0"));
    YSmartPtr<YDropboxLocalState> read = YMake<YDropboxLocalState>();
    // Set on the reading side only, to show that an import replaces the lists but leaves a path in
    // flight untouched.
    read->setDeleteInFlight(statePath("kept"));
    read->importData(written->exportData());
    // m0 was in flight when written and comes back as an ordinary first entry: the file does not
    // record which path was being sent.
    EXPECT_EQ(joinedPaths(read->modified()), "m0,m1");
    EXPECT_EQ(joinedPaths(read->deleted()), "d1");
    EXPECT_EQ(std::string(read->deleteInFlight()->UTF8String()), "kept");
}

TEST(YDropboxLocalState, UnusableFilesGiveEmptyLists)
{
    YSmartPtr<YMutableDictionary> stringModified = YMutableDictionary::dictionary();
    // A string where an array is expected; it must not be taken as a list of one path.
    stringModified->setObjectForKey(statePath("a.txt"), statePath("modified"));
    YSmartPtr<YMutableArray> deleted = YMutableArray::array();
    deleted->addObject(statePath("d"));
    // An entry of the wrong type inside a valid array: it is dropped while its neighbour "d" is
    // kept.
    deleted->addObject(YMutableDictionary::dictionary());
    stringModified->setObjectForKey(deleted, statePath("deleted"));
    const std::vector<std::pair<const char*, YSmartPtr<YData>>> cases = {
        {"not a property list", YData::dataWithBytes("modified", 8)},
        {"array root", YPropertyListWriter::binaryDataWithObject(YMutableArray::arrayWithObject(statePath("x")))},
        {"modified holds a string", YPropertyListWriter::binaryDataWithObject(stringModified)},
        {"no data", nullptr},
    };
    for (const auto& [name, data] : cases) {
        YSmartPtr<YDropboxLocalState> state = YMake<YDropboxLocalState>();
        // Old entries go in first, so an import that returned early without clearing would be
        // caught in each of these cases.
        YDropboxLocalState::addPath(state->modified(), statePath("old"));
        YDropboxLocalState::addPath(state->deleted(), statePath("old"));
        state->importData(data);
        EXPECT_EQ(state->modified()->count(), 0u) << name;
        // Only the strings of an array are paths.
        EXPECT_EQ(joinedPaths(state->deleted()), std::string(name) == "modified holds a string" ? "d" : "") << name;
    }
}

} // namespace
