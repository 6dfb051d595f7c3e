/*
 * Checks the drag payloads from three sides: a round trip through the archive, the same bytes read
 * by Python's plistlib, and a table of malformed inputs. Small helpers build the strings, server
 * records and property lists that the cases share. The malformed inputs are written with the plain
 * property list writer, because the archiver always wraps its records in an array and could not
 * produce them all. Each table entry is put to both readers and to the validity test, which must
 * agree.
 */
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// Mixes strings, an integer and a boolean, so a round trip covers several kinds of value in one
// record.
YSmartPtr<YMutableDictionary> record(const char* uid, const char* name, int64_t port, bool online)
{
    YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
    row->setObjectForKey(text(uid).get(), text("serveruid").get());
    row->setObjectForKey(text(name).get(), text("normalname").get());
    row->setObjectForKey(YNumber::numberWithLongLong(port).get(), text("port").get());
    row->setBoolForKey(online, text("isonline").get());
    return row;
}

std::vector<uint8_t> bytesOf(const YData* data)
{
    auto* bytes = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(bytes, bytes + data->length());
}

YSmartPtr<YData> plist(const YObject* object) { return YPropertyListWriter::binaryDataWithObject(object); }

} // namespace

TEST(HVDragPayloads, ServersComeBackExactlyAndPythonReadsTheSameDictionary)
{
    YSmartPtr<YMutableArray> servers = YMutableArray::array();
    // The name with an umlaut shows that text beyond ASCII survives the encoding too.
    servers->addObject(record("A-1", "Büro", 5900, true).get());
    servers->addObject(record("B-2", "lab", 3389, false).get());
    YSmartPtr<YData> archive = HVDragPayloads::archiveServers(text("group-7").get(), servers.get());
    // The reader and the Python check below both use these bytes, so a failed archive has to end
    // the test here.
    ASSERT_TRUE(archive);

    YSmartPtr<YDictionary> payload = HVDragPayloads::unarchiveServers(archive.get());
    ASSERT_TRUE(payload);
    EXPECT_TRUE(YObject::equalObjects(payload->stringForKey(text("categoryUID").get()).get(), text("group-7").get()));
    EXPECT_TRUE(YObject::equalObjects(payload->arrayForKey(text("servers").get()).get(), servers.get()));
    EXPECT_FALSE(HVDragPayloads::isInvalidPayload(text(HVDragPayloads::kServersType).get(), archive.get()));

    // A second opinion on the encoding: a standard binary property list of that dictionary.
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    // Python prints a plist boolean as True or False and a number as digits, so the expected line
    // also proves that "isonline" was not stored as 1 or 0.
    std::string seen = halvane::test::runPython(
        "import plistlib, sys; d = plistlib.loads(open(sys.argv[1], \"rb\").read()); "
        "print(d[\"categoryUID\"], [(s[\"serveruid\"], s[\"normalname\"], s[\"port\"], s[\"isonline\"]) for s in d[\"servers\"]])",
        bytesOf(archive.get()));
    EXPECT_EQ(halvane::test::trimmed(seen), "group-7 [('A-1', 'Büro', 5900, True), ('B-2', 'lab', 3389, False)]");
}

TEST(HVDragPayloads, AScannerRowComesBackEqualToTheRowOfTheTree)
{
    YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
    row->setObjectForKey(text("S-9").get(), text("scanneruid").get());
    row->setObjectForKey(text("C-9").get(), text("categoryuid").get());
    row->setObjectForKey(YNumber::numberWithLongLong(12).get(), text("serverscount").get());
    row->setBoolForKey(true, text("canberenamed").get());
    YSmartPtr<YDictionary> back = HVDragPayloads::unarchiveScanner(HVDragPayloads::archiveScanner(row.get()).get());
    ASSERT_TRUE(back);
    // Compares whole dictionaries, so a key lost, added or changed in kind on the way would fail
    // the test.
    EXPECT_TRUE(back->isEqual(row.get()));
}

TEST(HVDragPayloads, BytesThatAreNoPayloadOfTheirTypeAreRefused)
{
    YSmartPtr<YMutableDictionary> noServers = YMutableDictionary::dictionary();
    noServers->setObjectForKey(text("G").get(), text("categoryUID").get());
    YSmartPtr<YMutableDictionary> numberCategory = YMutableDictionary::dictionary();
    numberCategory->setObjectForKey(YNumber::numberWithLongLong(3).get(), text("categoryUID").get());
    YSmartPtr<YMutableDictionary> serversNoArray = YMutableDictionary::dictionary();
    serversNoArray->setObjectForKey(text("x").get(), text("servers").get());
    YSmartPtr<YMutableDictionary> serverNoDictionary = YMutableDictionary::dictionary();
    // The first record is good and only the second is a string: the reader has to look past index
    // 0, and one bad record refuses the whole list.
    serverNoDictionary->setObjectForKey(YArray::arrayWithObjects({record("A", "a", 1, true).get(), text("B").get()}).get(),
                                        text("servers").get());
    YSmartPtr<YData> valid = HVDragPayloads::archiveServers(nullptr, YArray::array().get());
    // A binary property list ends in a trailer that locates its contents, so cutting a single byte
    // off the end is enough to make it unreadable.
    YSmartPtr<YData> truncated = YData::dataWithBytes(valid->bytes(), valid->length() - 1);

    // The two verdicts are separate because the readers differ in strictness: a dictionary with a
    // wrong "servers" value fails as a server payload but still passes as a scanner row, where
    // only the root counts.
    struct Case {
        const char* what;
        YSmartPtr<YData> bytes;
        bool serversValid;
        bool scannerValid;
    };
    const Case cases[] = {
        {"no servers: an empty list", plist(noServers.get()), true, true},
        {"a category that is no string", plist(numberCategory.get()), false, true},
        {"servers that are no array", plist(serversNoArray.get()), false, true},
        {"a server that is no dictionary", plist(serverNoDictionary.get()), false, true},
        {"an array at the root", plist(YArray::array().get()), false, false},
        {"a truncated archive", truncated, false, false},
        {"text", YData::dataWithBytes("servers", 7), false, false},
        {"nothing", YData::dataWithBytes("", 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The readers also answer null for null data, so without this check a property list that
        // could not be written would pass as a correctly refused one.
        ASSERT_TRUE(c.bytes);
        EXPECT_EQ(static_cast<bool>(HVDragPayloads::unarchiveServers(c.bytes.get())), c.serversValid);
        EXPECT_EQ(static_cast<bool>(HVDragPayloads::unarchiveScanner(c.bytes.get())), c.scannerValid);
        EXPECT_EQ(HVDragPayloads::isInvalidPayload(text(HVDragPayloads::kServersType).get(), c.bytes.get()), !c.serversValid);
        EXPECT_EQ(HVDragPayloads::isInvalidPayload(text(HVDragPayloads::kScannersType).get(), c.bytes.get()), !c.scannerValid);
        // Other types are their readers' to judge.
        EXPECT_FALSE(HVDragPayloads::isInvalidPayload(text("public.utf8-plain-text").get(), c.bytes.get()));
    }
    // The table only shows that a payload without "servers" is accepted; this shows that the
    // result really holds an empty array under that key.
    YSmartPtr<YDictionary> empty = HVDragPayloads::unarchiveServers(plist(noServers.get()).get());
    EXPECT_EQ(empty->arrayForKey(text("servers").get())->count(), 0u);
}
