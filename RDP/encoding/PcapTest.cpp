/*
 * Checks the capture code from two sides. The first test writes a file through the queue, has
 * capinfos and tcpdump interpret it, then plays it back; the second builds damaged files byte by
 * byte and expects reading to stop. The helpers below assemble those files without using the
 * writer, so that they can hold lengths the writer would not produce.
 */
#include "RDP/encoding/Pcap.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <sys/stat.h>
#include <vector>
#include <memory>

namespace {

namespace fs = std::filesystem;

std::string path(const char* name) { return (fs::path(halvane::test::testHome()) / name).string(); }

void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Only the magic number is filled in, in the machine's byte order; the other 20 bytes stay zero,
// which is enough because openForPlayback checks nothing but the size and the magic.
std::vector<uint8_t> header()
{
    std::vector<uint8_t> bytes(24);
    const uint32_t magic = 0xA1B2C3D4;
    memcpy(bytes.data(), &magic, 4);
    return bytes;
}

// inclLen is what the record header claims and dataBytes is what really follows it; passing
// different values makes a truncated or overlong record. The 1 and 2 are the timestamp's seconds
// and microseconds.
void appendRecord(std::vector<uint8_t>* bytes, uint32_t inclLen, size_t dataBytes)
{
    const uint32_t fields[4] = {1, 2, inclLen, inclLen};
    const auto* raw = reinterpret_cast<const uint8_t*>(fields);
    bytes->insert(bytes->end(), raw, raw + 16);
    bytes->insert(bytes->end(), dataBytes, 0x42);
}

} // namespace

TEST(Pcap, RecordsAreReadByCapinfosAndTcpdumpInOrder)
{
    HALVANE_REQUIRE_TOOL("capinfos");
    HALVANE_REQUIRE_TOOL("tcpdump");
    const std::string file = path("surface.pcap");
    rdp_pcap* pcap = pcap_open(file.c_str(), TRUE);
    ASSERT_NE(pcap, nullptr);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The queue holds pointers into these vectors, so they have to outlive the flush that writes
    // them.
    std::vector<std::vector<uint8_t>> records = {halvane::test::patternBytes(40, 1), halvane::test::patternBytes(7, 2),
                                                 halvane::test::patternBytes(300, 3)};
    pcap_add_record(pcap, records[0].data(), 40);
    pcap_add_record(pcap, records[1].data(), 7);
    EXPECT_EQ(fs::file_size(file), 24u); // nothing but the header until the flush
    pcap_flush(pcap);
    // The header's 24 bytes, then 56 for the first record and 23 for the second: 103 in total.
    EXPECT_EQ(fs::file_size(file), 24u + 16 + 40 + 16 + 7);
    // Added after a flush, this record checks that the emptied queue starts afresh and that
    // earlier records are not written twice.
    pcap_add_record(pcap, records[2].data(), 300);
    pcap_close(pcap); // flushes

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string capinfos = halvane::test::runOnBytes("capinfos -c -M", written);
    EXPECT_NE(capinfos.find("Number of packets:   3"), std::string::npos) << capinfos;

    // tcpdump prints each record's bytes in hex, in file order.
    const std::string dump = halvane::test::runOnBytes("tcpdump -nn -xx -tt -r", written);
    std::vector<std::string> packets;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        // A hex line looks like a tab, an offset such as 0x0010, a colon and two spaces, then
        // groups of digits. Skipping the three separator characters and dropping the spaces leaves
        // pure hex to append.
        const size_t colon = line.find(":  ");
        if (line.rfind("\t0x", 0) == 0 && colon != std::string::npos) {
            std::string hex = line.substr(colon + 3);
            hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
            // Relies on a summary line, which starts without a tab, having opened the packet
            // before its hex lines arrive.
            packets.back() += hex;
        } else if (!line.empty() && line[0] != '\t') {
            packets.emplace_back();
        }
    }
    ASSERT_EQ(packets.size(), 3u) << dump;
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(packets[i], halvane::test::hex(records[i].data(), records[i].size()));

    // Read back for playback, in the same order.
    pcap = pcap_open(file.c_str(), FALSE);
    ASSERT_NE(pcap, nullptr);
    EXPECT_EQ(pcap->header.version_major, 2);
    EXPECT_EQ(pcap->header.snaplen, 0xFFFFFFFFu);
    for (const auto& expected : records) {
        ASSERT_TRUE(pcap_has_next_record(pcap));
        pcap_record record{};
        ASSERT_TRUE(pcap_get_next_record(pcap, &record));
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(record.data),
                                       static_cast<uint8_t*>(record.data) + record.length),
                  expected);
        EXPECT_EQ(record.header.orig_len, record.header.incl_len);
        // pcap_get_next_record allocated this buffer and left it to the caller.
        free(record.data);
    }
    // The last record ends exactly at the file's end, so zero bytes remain.
    EXPECT_FALSE(pcap_has_next_record(pcap));
    pcap_close(pcap);
}

TEST(Pcap, TruncatedOrOverlongFilesEndTheReading)
{
    const std::string file = path("bad.pcap");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // opens tells whether pcap_open accepts the file; hasNext tells whether more than 16 bytes
        // follow the file header, which says nothing yet about whether the record is whole.
        bool opens, hasNext;
    };
    std::vector<uint8_t> headerOnly = header();
    const std::vector<uint8_t> cutHeader(headerOnly.begin(), headerOnly.begin() + 10);
    std::vector<uint8_t> emptyRecord = header();
    appendRecord(&emptyRecord, 0, 0); // 24 + 16: nothing more than a header remains
    std::vector<uint8_t> cutRecord = header();
    // 16 + 5 = 21 bytes follow the file header, enough for pcap_has_next_record, but the claimed
    // 10 exceed the 5 present.
    appendRecord(&cutRecord, 10, 5);
    std::vector<uint8_t> hugeLength = header();
    // Claims almost 4 GiB with 8 bytes present; the length has to be refused before a buffer of
    // that size is requested.
    appendRecord(&hugeLength, 0xFFFFFFF0, 8);
    std::vector<uint8_t> notCapture = header();
    // Flipping one byte of the magic keeps the size valid, so the refusal comes from the magic
    // comparison alone.
    notCapture[0] ^= 0xFF;
    const Case cases[] = {
        {"truncated header", cutHeader, false, false},
        {"no capture file", notCapture, false, false},
        {"header only", headerOnly, true, false},
        {"24 + 16 bytes", emptyRecord, true, false},
        {"record cut short", cutRecord, true, true},
        {"length beyond the file", hugeLength, true, true},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.bytes);
        rdp_pcap* pcap = pcap_open(file.c_str(), FALSE);
        ASSERT_EQ(pcap != nullptr, c.opens) << c.what;
        if (!pcap) continue;
        EXPECT_EQ(bool(pcap_has_next_record(pcap)), c.hasNext) << c.what;
        pcap_record record{};
        EXPECT_FALSE(pcap_get_next_record(pcap, &record)) << c.what;
        // The refusal comes from the header step, before the allocation, so data keeps its initial
        // null and there is nothing to free.
        EXPECT_EQ(record.data, nullptr) << c.what;
        pcap_close(pcap);
    }
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // With its directory absent the file cannot be opened at all, which is the one failure that
    // pcap_open logs; the refusals above return null silently.
    EXPECT_EQ(pcap_open(path("missing/x.pcap").c_str(), FALSE), nullptr);
    EXPECT_NE(diagnostics->messagesOf("hrdp.encoding").find("opening pcap dump"), std::string::npos);
}
