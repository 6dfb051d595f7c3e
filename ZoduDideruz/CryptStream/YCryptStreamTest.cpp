// The crypt streams against each other and against independent readers and writers of the wire
// format (Python's cryptography, openssl enc).

#include "ZoduDideruz/CryptStream/YCryptInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/MSubstreamInfo.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using crypto_test::hex;
using crypto_test::patternBytes;

// The Python scripts spell out the same key, so both must change together.
const std::vector<uint8_t> kKey = crypto_test::fromHex("000102030405060708090a0b0c0d0e0f");

YSmartPtr<YData> keyData(const std::vector<uint8_t>& key)
{
    return YData::dataWithBytes(key.data(), key.size());
}

// Keeps every write separately.
class RecordingStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YOutputStream::cast(name);
    }
    // The crypt stream hands over each packet with one call, so writes holds one entry per packet
    // and all the ciphertext as a reader would receive it.
    YResult write(const void* bytes, uint64_t length) override
    {
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        writes.emplace_back(b, b + length);
        all.insert(all.end(), b, b + length);
        return 0;
    }
    std::vector<std::vector<uint8_t>> writes;
    std::vector<uint8_t> all;
};
const YClassName RecordingStream::kClassName = "RecordingStream";

// Hands out the bytes made available so far, split by the given piece sizes (cycled); -102 when
// none are available, -103 once everything was handed out and the end is set.
class ScriptedSource : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YInputStream::cast(name);
    }
    // Never sleeps, whatever the time allowed; the count lets a test prove that a wait was
    // answered without the source.
    YResult waitForBytes(double) override
    {
        ++waits;
        return position < limit ? 0 : ended ? kYResultEOF : kYResultSocketEmpty;
    }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        ++reads;
        // The end is reported only when limit covers all of bytes. With a lower limit the source
        // merely looks dry, and a test can raise limit later to let more arrive.
        if (position >= limit) return ended && limit == bytes.size() ? kYResultEOF : kYResultSocketEmpty;
        size_t n = pieces.empty() ? limit - position : pieces[piece++ % pieces.size()];
        // A piece is an upper bound: with pieces of 7, 16 and 3 and reads of 10 bytes, the first
        // answer has 7 bytes and the second 10. The rest of a cut piece is not carried over.
        n = std::min({n, size_t(length), limit - position});
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        *count = n;
        return 0;
    }
    std::vector<uint8_t> bytes;
    std::vector<size_t> pieces;
    size_t limit = 0;
    size_t position = 0;
    size_t piece = 0;
    bool ended = true;
    int waits = 0;
    int reads = 0;
};
const YClassName ScriptedSource::kClassName = "ScriptedSource";

// A random source that answers with short reads, or fails after a number of bytes.
class StingyRandom : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit StingyRandom(uint64_t budget) : budget_(budget) {}
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YInputStream::cast(name);
    }
    YResult waitForBytes(double) override { return 0; }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        if (budget_ == 0) return kYResultFail;
        // At most 3 bytes a call, so the 45 random bytes of one packet take 15 reads.
        const uint64_t n = std::min<uint64_t>({length, 3, budget_});
        std::memset(buffer, 0x5A, n);
        budget_ -= n;
        *count = n;
        return 0;
    }

private:
    uint64_t budget_;
};
const YClassName StingyRandom::kClassName = "StingyRandom";

// Queues a copy of every asynchronous write (as a socket stream does) and notes what came with
// it; the write numbered failAt (from 0) fails with -3. Blocking writes are refused.
class AsyncRecorder : public YOutputStream, public MOutputStreamAsyncWrite {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (void* found = YOutputStream::cast(name)) return found;
        if (name == MOutputStreamAsyncWrite::kClassName)
            return const_cast<MOutputStreamAsyncWrite*>(static_cast<const MOutputStreamAsyncWrite*>(this));
        return nullptr;
    }
    // Refusing here shows that writeAsync does not fall back on a blocking write.
    YResult write(const void*, uint64_t) override { return kYResultFail; }
    YResult writeAsync(YRunLoop* loop, const void* bytes, uint64_t length, Completion* completion) override
    {
        // sizes grows by one with each accepted write, so its length is the number of the current
        // one. The default failAt of -1 never matches, and a refused write leaves no trace in the
        // lists.
        if (int(sizes.size()) == failAt) return kYResultCancelled;
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        all.insert(all.end(), b, b + length);
        sizes.push_back(length);
        loops.push_back(loop);
        completions.push_back(completion);
        return 0;
    }
    void cancelAsyncWrite() override { ++cancels; }
    void done(YOutputStream*, YResult) {}
    int failAt = -1;
    int cancels = 0;
    std::vector<uint8_t> all;
    std::vector<uint64_t> sizes;
    // Loops and completions are kept as bare pointers and are only compared, never followed.
    std::vector<YRunLoop*> loops;
    std::vector<MOutputStreamAsyncWrite::Completion*> completions;
};
const YClassName AsyncRecorder::kClassName = "AsyncRecorder";

std::vector<uint8_t> encrypt(const std::vector<std::vector<uint8_t>>& writes,
                             RecordingStream** recorder = nullptr)
{
    // Static, so the recorder outlives the call and the pointer given out through recorder stays
    // good until the next encrypt, which replaces it.
    static YSmartPtr<RecordingStream> keep;
    keep = YMake<RecordingStream>();
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(keep.get());
    EXPECT_EQ(out->setKey(keyData(kKey)), 0);
    for (const std::vector<uint8_t>& w : writes)
        EXPECT_EQ(out->write(w.data(), w.size()), 0);
    if (recorder) *recorder = keep;
    return keep->all;
}

// Reads the stream with reads of the given sizes (cycled) until it gives no more.
std::vector<uint8_t> decrypt(YCryptInputStream* in, const std::vector<size_t>& readSizes, YResult* last)
{
    std::vector<uint8_t> out;
    // Must be at least as large as the largest read size a test passes; 70000 is the largest used.
    std::vector<uint8_t> buffer(70000);
    for (size_t i = 0; i < 1000000; ++i) {
        const size_t n = readSizes[i % readSizes.size()];
        uint64_t count = 0;
        *last = in->read(buffer.data(), n, &count);
        EXPECT_LE(count, n);
        // Taken over before the result is looked at, because read may deliver bytes and the
        // source's end in the same call.
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(count));
        if (*last < 0) break;
    }
    return out;
}

// Shared start of both scripts: AES in CBC mode with a vector of 16 zero bytes, and the input read
// from the file named by the first argument.
const char* kPythonHeader = "import os, sys\n"
                            "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
                            "key = bytes.fromhex(\"000102030405060708090a0b0c0d0e0f\")\n"
                            "cipher = Cipher(algorithms.AES(key), modes.CBC(bytes(16)))\n"
                            "data = open(sys.argv[1], \"rb\").read()\n";

// Drops the first block, then prints the packet lengths on a line and the payloads.
const char* kPythonReader =
    "d = cipher.decryptor(); p = d.update(data) + d.finalize()\n"
    "p = p[16:]; out = b\"\"; sizes = []\n"
    "while p:\n"
    "    n = p[0] * 256 + p[1]; blocks = (n + 2 + 15) // 16\n"
    "    out += p[2:2 + n]; sizes.append(n); p = p[blocks * 16:]\n"
    "sys.stdout.buffer.write((\",\".join(map(str, sizes)) + \"\\n\").encode() + out)\n";

// Writes the data in packets of 0, 1, 14, 15, 16, 17, 31 and 32766 bytes, cycled.
const char* kPythonWriter = "e = cipher.encryptor(); out = os.urandom(16); pos = 0; i = 0\n"
                            "sizes = [0, 1, 14, 15, 16, 17, 31, 32766]\n"
                            "while pos < len(data):\n"
                            "    n = min(sizes[i % len(sizes)], len(data) - pos); i += 1\n"
                            "    packet = bytes([n >> 8, n & 255]) + data[pos:pos + n]; pos += n\n"
                            "    out += packet + os.urandom(-len(packet) % 16)\n"
                            "sys.stdout.buffer.write(e.update(out) + e.finalize())\n";

TEST(YCryptOutputStream, PacketsAndBlocksAsSent)
{
    RecordingStream* recorder = nullptr;
    encrypt({{}, {0x41}, std::vector<uint8_t>(14, 1), std::vector<uint8_t>(15, 2), patternBytes(70000)},
            &recorder);
    // Five writes give six packets: the empty one sends nothing, and 70000 bytes split into 32766,
    // 32766 and 4468.
    ASSERT_EQ(recorder->writes.size(), 6u);
    EXPECT_EQ(recorder->writes[0].size(), 32u); // the random first block and one packet block
    EXPECT_EQ(recorder->writes[1].size(), 16u);
    // 2 + 15 is 17, one byte over, which costs a second block.
    EXPECT_EQ(recorder->writes[2].size(), 32u);
    EXPECT_EQ(recorder->writes[3].size(), 32768u); // 32766 bytes
    EXPECT_EQ(recorder->writes[4].size(), 32768u); // 32766 bytes
    // 2 + 4468 is 4470, rounded up to 280 blocks.
    EXPECT_EQ(recorder->writes[5].size(), 4480u);  // 4468 bytes
}

// Decodes with a Python reader that shares no code with the streams, so an error made alike on
// both sides cannot hide.
TEST(YCryptOutputStream, IndependentReaderGetsThePayloads)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> big = patternBytes(70000, 3);
    const std::vector<uint8_t> cipher =
        encrypt({{0x41}, std::vector<uint8_t>(14, 1), std::vector<uint8_t>(15, 2), big});
    const std::string out = crypto_test::runPython(std::string(kPythonHeader) + kPythonReader, cipher);
    // The line of lengths holds just digits and commas, so the first newline ends it even if the
    // payload contains newlines.
    const size_t newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, newline), "1,14,15,32766,32766,4468");
    std::vector<uint8_t> expected = {0x41};
    expected.insert(expected.end(), 14, 1);
    expected.insert(expected.end(), 15, 2);
    expected.insert(expected.end(), big.begin(), big.end());
    EXPECT_TRUE(std::vector<uint8_t>(out.begin() + long(newline) + 1, out.end()) == expected);
}

// Shows that the vector is zero and that a second write goes on with the chain of the first.
TEST(YCryptOutputStream, OneCBCChainFromAZeroVector)
{
    HALVANE_REQUIRE_TOOL("openssl");
    const std::vector<uint8_t> a = patternBytes(20, 1), b = patternBytes(40, 2);
    const std::vector<uint8_t> cipher = encrypt({a, b});
    // The random block, then 2 + 20 rounded up to 32 and 2 + 40 rounded up to 48.
    ASSERT_EQ(cipher.size(), 16u + 32u + 48u);
    // The -nopad option is needed because the filler is random and is no padding that openssl
    // could check and strip.
    const std::string plain =
        crypto_test::runOnBytes("openssl enc -d -aes-128-cbc -nopad -K " + hex(kKey.data(), 16) +
                                    " -iv 00000000000000000000000000000000 -in",
                                cipher);
    ASSERT_EQ(plain.size(), cipher.size());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(plain.data()) + 16;
    EXPECT_EQ((p[0] << 8) | p[1], 20);
    EXPECT_EQ(std::memcmp(p + 2, a.data(), 20), 0);
    // The second packet starts 32 bytes after the first. Had the chain begun anew there, this
    // block would decrypt wrongly and the length would almost surely not come out as 40.
    EXPECT_EQ((p[32] << 8) | p[33], 40);
    EXPECT_EQ(std::memcmp(p + 34, b.data(), 40), 0);
}

TEST(YCryptOutputStream, FailingRandomSourceSendsNothing)
{
    // One packet needs 45 random bytes. The budgets run out at once, after the 16 of the first
    // block are covered, and one byte short of the total.
    for (uint64_t budget : {uint64_t(0), uint64_t(20), uint64_t(44)}) {
        YSmartPtr<RecordingStream> recorder = YMake<RecordingStream>();
        YSmartPtr<StingyRandom> random = YMake<StingyRandom>(budget);
        YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(recorder.get(), random.get());
        ASSERT_EQ(out->setKey(keyData(kKey)), 0);
        EXPECT_EQ(out->write("hello", 5), kYResultFail) << budget;
        EXPECT_TRUE(recorder->all.empty());
    }
    // Short reads of a working source are collected.
    YSmartPtr<RecordingStream> recorder = YMake<RecordingStream>();
    YSmartPtr<StingyRandom> random = YMake<StingyRandom>(1000);
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(recorder.get(), random.get());
    ASSERT_EQ(out->setKey(keyData(kKey)), 0);
    EXPECT_EQ(out->write("hello", 5), 0);
    EXPECT_EQ(recorder->all.size(), 32u);
}

TEST(YCryptOutputStream, RefusesKeysOfOtherLengthsAndWritesWithoutAKey)
{
    YSmartPtr<RecordingStream> recorder = YMake<RecordingStream>();
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(recorder.get());
    YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(YMake<ScriptedSource>().get());
    EXPECT_EQ(out->write("x", 1), kYResultFail);
    // 24 and 32 are valid AES key lengths, yet the format is fixed to 16.
    for (size_t length : {0, 1, 15, 17, 24, 32}) {
        EXPECT_EQ(out->setKey(keyData(patternBytes(length))), kYResultInvalidArguments) << length;
        EXPECT_EQ(in->setKey(keyData(patternBytes(length))), kYResultInvalidArguments) << length;
    }
    EXPECT_EQ(out->setKey(nullptr), kYResultInvalidArguments);
    uint8_t buffer[4];
    uint64_t count = 0;
    EXPECT_EQ(in->read(buffer, 4, &count), kYResultFail);
    EXPECT_TRUE(recorder->all.empty());
}

// Runs each way of splitting the ciphertext against each pattern of read sizes, 20 combinations,
// so that pieces, reads and blocks end at different places.
TEST(YCryptInputStream, GivesBackTheWrittenBytesForAnyReadsAndSplits)
{
    std::vector<std::vector<uint8_t>> writes;
    std::vector<uint8_t> expected;
    // The sizes sit at the edges: 14 and 15 around the header block, 16, 17, 31, 32 and 33 around
    // further blocks, 32766 and 32767 around the packet limit.
    for (size_t n : {1, 14, 15, 16, 17, 31, 32, 33, 1000, 32766, 32767, 70000, 3}) {
        writes.push_back(patternBytes(n, uint32_t(n)));
        expected.insert(expected.end(), writes.back().begin(), writes.back().end());
    }
    const std::vector<uint8_t> cipher = encrypt(writes);
    // No pieces means all that is asked for at once; 1 makes each block arrive bytewise, and 40000
    // exceeds the 32768 bytes of the stream's buffer.
    const std::vector<std::vector<size_t>> splits = {{}, {1}, {7, 16, 3}, {4096}, {40000}};
    // Reads of 1 byte never have room for a whole block and so go through block_ alone, while
    // 70000 lets decryptDirect take long stretches.
    const std::vector<std::vector<size_t>> readSizes = {{1}, {5, 64, 13}, {16}, {70000}};
    for (const auto& split : splits) {
        for (const auto& reads : readSizes) {
            YSmartPtr<ScriptedSource> source = YMake<ScriptedSource>();
            source->bytes = cipher;
            source->limit = cipher.size();
            source->pieces = split;
            YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(source.get());
            ASSERT_EQ(in->setKey(keyData(kKey)), 0);
            YResult last = 0;
            const std::vector<uint8_t> out = decrypt(in, reads, &last);
            EXPECT_EQ(last, kYResultEOF);
            ASSERT_EQ(out.size(), expected.size()) << split.size() << " " << reads[0];
            EXPECT_TRUE(out == expected);
        }
    }
}

TEST(YCryptOutputStream, TwoWritersOnTwoThreadsKeepEveryWriteWhole)
{
    // Each writer writes blocks of its own byte, larger than a packet, so a write is several
    // packets; the reader must see every block whole and in one CBC chain.
    constexpr size_t kBlock = 40000;
    constexpr int kWrites = 20;
    // The recorder has no lock of its own; it relies on write letting one thread at a time through
    // to the destination.
    YSmartPtr<RecordingStream> recorder = YMake<RecordingStream>();
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(recorder.get());
    ASSERT_EQ(out->setKey(keyData(kKey)), 0);
    auto writer = [&](uint8_t mark) {
        const std::vector<uint8_t> block(kBlock, mark);
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(out->write(block.data(), block.size()), 0);
    };
    std::thread first(writer, uint8_t('a'));
    std::thread second(writer, uint8_t('b'));
    first.join();
    second.join();
    // Counts payload only: 2 writers, 20 writes, 40000 bytes each, so 1600000 without headers and
    // filler.
    EXPECT_EQ(out->bytesWritten(), 2 * kWrites * kBlock);

    YSmartPtr<ScriptedSource> source = YMake<ScriptedSource>();
    source->bytes = recorder->all;
    source->limit = recorder->all.size();
    YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(source.get());
    ASSERT_EQ(in->setKey(keyData(kKey)), 0);
    YResult last = 0;
    const std::vector<uint8_t> plain = decrypt(in, {65536}, &last);
    EXPECT_EQ(last, kYResultEOF);
    // The size must fit first, or the loop below would step past the end of plain.
    ASSERT_EQ(plain.size(), 2 * kWrites * kBlock);
    int blocks[2] = {0, 0};
    for (size_t at = 0; at < plain.size(); at += kBlock) {
        const uint8_t mark = plain[at];
        ASSERT_TRUE(mark == 'a' || mark == 'b') << at;
        // A foreign byte would mean that a packet of the other writer slipped in between the two
        // packets of this block, 32766 and 7234 bytes long.
        EXPECT_EQ(std::count(plain.begin() + long(at), plain.begin() + long(at + kBlock), mark), long(kBlock)) << at;
        ++blocks[mark - 'a'];
    }
    EXPECT_EQ(blocks[0], kWrites);
    EXPECT_EQ(blocks[1], kWrites);
}

// Covers packet shapes the output stream does not send itself, such as a packet of 0 bytes, which
// read must pass over without ending.
TEST(YCryptInputStream, ReadsAnIndependentWriter)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> plain = patternBytes(100000, 9);
    const std::string cipher = crypto_test::runPython(std::string(kPythonHeader) + kPythonWriter, plain);
    YSmartPtr<ScriptedSource> source = YMake<ScriptedSource>();
    source->bytes.assign(cipher.begin(), cipher.end());
    source->limit = cipher.size();
    source->pieces = {1000, 5, 17};
    YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(source.get());
    ASSERT_EQ(in->setKey(keyData(kKey)), 0);
    YResult last = 0;
    EXPECT_TRUE(decrypt(in, {333, 1}, &last) == plain);
    EXPECT_EQ(last, kYResultEOF);
}

// Follows one 40-byte packet, 64 bytes of ciphertext with the random block, through a source that
// runs dry in the middle.
TEST(YCryptInputStream, PartialBlockWaitsAndPendingBytesNeedNoSource)
{
    const std::vector<uint8_t> payload = patternBytes(40, 4);
    const std::vector<uint8_t> cipher = encrypt({payload});
    YSmartPtr<ScriptedSource> source = YMake<ScriptedSource>();
    source->bytes = cipher;
    source->ended = false;
    source->limit = 16 + 9; // the first block and part of the header block
    YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(source.get());
    ASSERT_EQ(in->setKey(keyData(kKey)), 0);
    uint8_t buffer[64];
    // A value other than 0, to show that read clears the count even when it delivers nothing.
    uint64_t count = 7;
    // The 9 header bytes cannot be decrypted yet; they wait in the stream and are not lost.
    EXPECT_EQ(in->read(buffer, sizeof buffer, &count), kYResultSocketEmpty);
    EXPECT_EQ(count, 0u);
    source->limit = cipher.size();
    // The header block completes and gives 14 payload bytes, of which 5 are taken and 9 stay
    // decrypted.
    EXPECT_EQ(in->read(buffer, 5, &count), 0);
    EXPECT_EQ(count, 5u);
    const int waits = source->waits, reads = source->reads;
    EXPECT_EQ(in->waitForBytes(0), 0);
    EXPECT_EQ(source->waits, waits);
    EXPECT_EQ(source->reads, reads);
    EXPECT_EQ(in->read(buffer + 5, sizeof buffer - 5, &count), 0);
    // 9 waiting bytes, a full block of 16 and 10 from the last block, whose other 6 are filler.
    EXPECT_EQ(count, 35u);
    EXPECT_EQ(std::memcmp(buffer, payload.data(), 40), 0);
    EXPECT_EQ(in->read(buffer, sizeof buffer, &count), kYResultSocketEmpty);
    // With nothing buffered the wait goes to the source, whose answer comes back unchanged.
    EXPECT_EQ(in->waitForBytes(0), kYResultSocketEmpty);
}

TEST(YCryptInputStream, WrongKeyNeverCrashesAndOftenFails)
{
    const std::vector<uint8_t> plain = patternBytes(5000, 5);
    const std::vector<uint8_t> cipher = encrypt({plain, plain, plain});
    // The seed fixes the keys; the ciphertext still differs from run to run through the random
    // blocks, so the number of failures can vary.
    std::mt19937 random(3);
    int failed = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::vector<uint8_t> key(16);
        for (uint8_t& b : key)
            b = uint8_t(random());
        YSmartPtr<ScriptedSource> source = YMake<ScriptedSource>();
        source->bytes = cipher;
        source->limit = cipher.size();
        YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(source.get());
        ASSERT_EQ(in->setKey(keyData(key)), 0);
        YResult last = 0;
        const std::vector<uint8_t> out = decrypt(in, {4096}, &last);
        // A garbage length may be small enough to pass, so reaching the end of the source is
        // allowed too.
        EXPECT_TRUE(last == kYResultFail || last == kYResultEOF);
        // Whatever came out must not be the start of the true plaintext; no output at all says
        // nothing and is let through.
        EXPECT_FALSE(out == std::vector<uint8_t>(plain.begin(),
                                                 plain.begin() + long(std::min(out.size(), plain.size()))) &&
                     !out.empty());
        if (last == kYResultFail) {
            ++failed;
            uint64_t count = 0;
            // The failure lasts: a later read fails as well. key merely lends its memory as a
            // buffer.
            EXPECT_EQ(in->read(key.data(), 1, &count), kYResultFail);
        }
    }
    // A wrong key makes lengths close to random, and 32767 of the 65536 values pass, so about half
    // the streams fail at the first header already. More than 10 of 40 leaves a wide margin.
    EXPECT_GT(failed, 10);
}

} // namespace

namespace {

TEST(YCryptOutputStream, AsyncWriteQueuesEachPacketWithTheCallersLoopAndCompletion)
{
    YSmartPtr<AsyncRecorder> recorder = YMake<AsyncRecorder>();
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(recorder.get());
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<MOutputStreamAsyncWrite::Completion> completion =
        YMakeSelectorMethod(recorder.get(), &AsyncRecorder::done);
    EXPECT_EQ(out->writeAsync(loop.get(), "x", 1, completion.get()), kYResultFail); // no key yet
    ASSERT_EQ(out->setKey(keyData(kKey)), 0);

    // The interface part found by cast is the stream's own.
    auto* async = static_cast<MOutputStreamAsyncWrite*>(out->cast(MOutputStreamAsyncWrite::kClassName));
    ASSERT_NE(async, nullptr);
    const std::vector<uint8_t> big = patternBytes(70000, 5);
    ASSERT_EQ(async->writeAsync(loop.get(), big.data(), big.size(), completion.get()), 0);
    ASSERT_EQ(out->writeAsync(loop.get(), "tail", 4, completion.get()), 0);
    // 70000 bytes make three packets, the first with the random block in front; the 4 bytes of the
    // second write fit one block with their length.
    EXPECT_EQ(recorder->sizes, (std::vector<uint64_t>{32768 + 16, 32768, 4480, 16}));
    for (size_t i = 0; i < recorder->sizes.size(); ++i) {
        EXPECT_EQ(recorder->loops[i], loop.get());
        EXPECT_EQ(recorder->completions[i], completion.get());
    }
    // Nothing for no bytes, but the destination still gets the completion to report.
    ASSERT_EQ(out->writeAsync(loop.get(), nullptr, 0, completion.get()), 0);
    EXPECT_EQ(recorder->sizes.back(), 0u);

    // The queued ciphertext reads back as what was written, in one chain.
    YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(
        YDataInputStream::inputStreamWithBytes(recorder->all.data(), recorder->all.size()).get());
    ASSERT_EQ(in->setKey(keyData(kKey)), 0);
    YResult last = 0;
    std::vector<uint8_t> expected = big;
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    // One reader under one key gets both writes, so the second did not start a new chain.
    EXPECT_TRUE(decrypt(in.get(), {4096}, &last) == expected);

    out->cancelAsyncWrite();
    EXPECT_EQ(recorder->cancels, 1);
}

TEST(YCryptOutputStream, AsyncWriteStopsAtTheDestinationsFailure)
{
    YSmartPtr<AsyncRecorder> recorder = YMake<AsyncRecorder>();
    recorder->failAt = 1;
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(recorder.get());
    ASSERT_EQ(out->setKey(keyData(kKey)), 0);
    const std::vector<uint8_t> big = patternBytes(70000);
    // The destination's own code comes back, and the third packet is never offered.
    EXPECT_EQ(out->writeAsync(nullptr, big.data(), big.size(), nullptr), kYResultCancelled);
    EXPECT_EQ(recorder->sizes, std::vector<uint64_t>{32768 + 16});

    // A destination without asynchronous writes is refused, and nothing is sent to it.
    YSmartPtr<RecordingStream> plain = YMake<RecordingStream>();
    YSmartPtr<YCryptOutputStream> overPlain = YMake<YCryptOutputStream>(plain.get());
    ASSERT_EQ(overPlain->setKey(keyData(kKey)), 0);
    // RecordingStream finds no asynchronous part in its cast, so the stream holds none and fails
    // before it encrypts.
    EXPECT_EQ(overPlain->writeAsync(nullptr, "x", 1, nullptr), kYResultFail);
    EXPECT_TRUE(plain->all.empty());
    overPlain->cancelAsyncWrite(); // nothing to cancel
}

TEST(YCryptStreams, NameTheStreamBeneath)
{
    YSmartPtr<RecordingStream> destination = YMake<RecordingStream>();
    YSmartPtr<YCryptOutputStream> out = YMake<YCryptOutputStream>(destination.get());
    YSmartPtr<YInputStream> source = YDataInputStream::inputStreamWithBytes("abc", 3);
    YSmartPtr<YCryptInputStream> in = YMake<YCryptInputStream>(source.get());
    for (YStream* stream : {static_cast<YStream*>(out.get()), static_cast<YStream*>(in.get())}) {
        // cast returns void*, so this conversion is right only because cast had already adjusted
        // the pointer to the MSubstreamInfo part.
        auto* info = static_cast<MSubstreamInfo*>(stream->cast(MSubstreamInfo::kClassName));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->object(), static_cast<YObject*>(stream));
        // The temporary reference is gone after this line; destination and source keep the streams
        // alive.
        const YStream* beneath = info->substream().get();
        EXPECT_EQ(beneath, stream == out.get() ? static_cast<YStream*>(destination.get())
                                               : static_cast<YStream*>(source.get()));
    }
    EXPECT_EQ(in->cast(MOutputStreamAsyncWrite::kClassName), nullptr);
    EXPECT_EQ(out->cast(YOutputStream::kClassName), static_cast<void*>(out.get()));
}

} // namespace
