// The RDP portability layer's hot paths against the plain code they stand for.
//   wStream reads and writes of a 16 KB PDU of mixed fields   target: >= 0.9x a raw pointer loop
//   MultiByteToWideChar of ASCII and of mixed text            target: >= 0.5x ICU's u_strFromUTF8
//   Enter/LeaveCriticalSection uncontended                    target: >= 0.6x pthread_mutex_lock/unlock

#include "RDP/portability/WinConversion.h"
#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/wStream.h"

#include <benchmark/benchmark.h>

#include <unicode/ustring.h>

#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kPduBytes = 16 * 1024;
constexpr size_t kGroupBytes = 1 + 2 + 4 + 1 + 4 + 2 + 2; // a mixed field group of 16 bytes
// 16384 / 16 = 1024 groups fill the PDU exactly, with no bytes left over.
constexpr size_t kGroups = kPduBytes / kGroupBytes;

// The fields are packed, so the first u16 sits at offset 1 and the first u32 at offset 3, both
// unaligned. For i = 0x0123 the group is 23, 23 01, 23 01 00 00, 01, 69 03 00 00, 12 00, 01 23;
// only the last field has its high byte first.
void writeGroupStream(wStream* s, uint32_t i)
{
    ws_put_u8(s, uint8_t(i));
    ws_put_u16(s, uint16_t(i));
    ws_put_u32(s, i);
    ws_put_u8(s, uint8_t(i >> 8));
    ws_put_u32(s, i * 3);
    ws_put_u16(s, uint16_t(i >> 4));
    ws_put_u16_be(s, uint16_t(i));
}

// Reads must mirror the writer field by field. Each has its own statement because C++ doesn't fix
// the order in which the operands of one long sum are evaluated, and every read moves the
// position.
uint64_t readGroupStream(wStream* s)
{
    uint64_t sum = ws_get_u8(s);
    sum += ws_get_u16(s);
    sum += ws_get_u32(s);
    sum += ws_get_u8(s);
    sum += ws_get_u32(s);
    sum += ws_get_u16(s);
    sum += ws_get_u16_be(s);
    return sum;
}

// The same fields through a bare pointer, the way hand-written code would move them.
uint8_t* writeGroupRaw(uint8_t* p, uint32_t i)
{
    *p++ = uint8_t(i);
    uint16_t v16 = uint16_t(i);
    // Copied with memcpy because p may be unaligned, where a store through a uint16_t pointer
    // would be undefined; compilers turn it into a plain store.
    std::memcpy(p, &v16, 2), p += 2;
    std::memcpy(p, &i, 4), p += 4;
    *p++ = uint8_t(i >> 8);
    uint32_t v32 = i * 3;
    std::memcpy(p, &v32, 4), p += 4;
    v16 = uint16_t(i >> 4);
    std::memcpy(p, &v16, 2), p += 2;
    *p++ = uint8_t(i >> 8);
    *p++ = uint8_t(i);
    return p;
}

// Adds one group to sum and returns the pointer just past it, so the caller can chain calls.
const uint8_t* readGroupRaw(const uint8_t* p, uint64_t& sum)
{
    uint16_t v16;
    uint32_t v32;
    sum += *p++;
    std::memcpy(&v16, p, 2), p += 2, sum += v16;
    std::memcpy(&v32, p, 4), p += 4, sum += v32;
    sum += *p++;
    std::memcpy(&v32, p, 4), p += 4, sum += v32;
    std::memcpy(&v16, p, 2), p += 2, sum += v16;
    // Builds the big-endian field by hand: bytes 01 23 give 0x0123 on any host.
    sum += uint16_t((p[0] << 8) | p[1]), p += 2;
    return p;
}

void BM_wStreamMixedPdu(benchmark::State& state)
{
    wStream s;
    s.initWithCapacity(kPduBytes);
    for (auto _ : state) {
        ws_to_start(&s);
        for (uint32_t i = 0; i < kGroups; ++i) writeGroupStream(&s, i);
        // Closes the PDU while the position still marks the end of what was written; only then is
        // the stream rewound for reading.
        ws_close_pdu(&s);
        ws_to_start(&s);
        uint64_t sum = 0;
        while (ws_has(&s, kGroupBytes)) sum += readGroupStream(&s);
        // The sum depends on every field, so using it keeps all the reads alive.
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    // Each byte counts twice, once written and once read; the raw loop counts the same way.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kGroups * kGroupBytes) * 2);
}
BENCHMARK(BM_wStreamMixedPdu);

void BM_RawPointerMixedPdu(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kPduBytes);
    for (auto _ : state) {
        uint8_t* w = buffer.data();
        for (uint32_t i = 0; i < kGroups; ++i) w = writeGroupRaw(w, i);
        // Taken from the write pointer, so the read loop checks its bounds against a length known
        // only at run time, like a reader of a real PDU.
        size_t used = size_t(w - buffer.data());
        const uint8_t* r = buffer.data();
        uint64_t sum = 0;
        while (size_t(buffer.data() + used - r) >= kGroupBytes) r = readGroupRaw(r, sum);
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kGroups * kGroupBytes) * 2);
}
BENCHMARK(BM_RawPointerMixedPdu);

std::string sampleText(bool mixed)
{
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the letter e is one. The mixed unit holds UTF-8 sequences of one to four bytes.
    std::string unit = mixed ? "Gr\xC3\xBC\xC3\x9F" "e \xE6\xBC\xA2\xE5\xAD\x97 caf\xC3\xA9 \xF0\x9F\x98\x80 text " : "plain ASCII text of a host name, ";
    std::string text;
    while (text.size() < 4096) text += unit;
    return text;
}

void convertWithLayer(benchmark::State& state, bool mixed)
{
    std::string text = sampleText(mixed);
    // One unit per input byte always suffices: sequences of one to three bytes become one UTF-16
    // unit and those of four bytes become two. The length is passed explicitly, so no room for a
    // terminator is needed.
    std::vector<char16_t> out(text.size());
    for (auto _ : state) {
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Rates are in bytes of UTF-8 input, the same text for both converters.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void convertWithICU(benchmark::State& state, bool mixed)
{
    std::string text = sampleText(mixed);
    std::vector<UChar> out(text.size());
    for (auto _ : state) {
        int32_t n = 0;
        // Set afresh for every call, because ICU functions return at once when they are handed a
        // failure code.
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(out.data(), int32_t(out.size()), &n, text.data(), int32_t(text.size()), &status);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_MultiByteToWideCharASCII(benchmark::State& state) { convertWithLayer(state, false); }
void BM_ICUFromUTF8ASCII(benchmark::State& state) { convertWithICU(state, false); }
void BM_MultiByteToWideCharMixed(benchmark::State& state) { convertWithLayer(state, true); }
void BM_ICUFromUTF8Mixed(benchmark::State& state) { convertWithICU(state, true); }
BENCHMARK(BM_MultiByteToWideCharASCII);
BENCHMARK(BM_ICUFromUTF8ASCII);
BENCHMARK(BM_MultiByteToWideCharMixed);
BENCHMARK(BM_ICUFromUTF8Mixed);

// The C library skips the atomic instructions of its mutexes while a process has only one thread;
// the stack always runs beside other threads, so both lock benchmarks run with a second one parked.
void ensureSecondThread()
{
    // The static initialiser runs once however many benchmarks call this, so just one extra thread
    // is started.
    static bool started = [] {
        // Detached because the thread never ends; the loop around pause puts it back to sleep
        // after a signal.
        std::thread([] {
            for (;;) pause();
        }).detach();
        return true;
    }();
    (void)started;
}

void BM_CriticalSectionEnterLeave(benchmark::State& state)
{
    ensureSecondThread();
    CRITICAL_SECTION section;
    // The spin count matters only when the section is taken, which doesn't happen here with a
    // single user.
    InitializeCriticalSectionAndSpinCount(&section, 4000);
    for (auto _ : state) {
        EnterCriticalSection(&section);
        // Keeps the compiler from moving memory accesses across the empty section; the mutex loop
        // has the same barrier.
        benchmark::ClobberMemory();
        LeaveCriticalSection(&section);
    }
    DeleteCriticalSection(&section);
}
BENCHMARK(BM_CriticalSectionEnterLeave);

void BM_PthreadMutexLockUnlock(benchmark::State& state)
{
    ensureSecondThread();
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    for (auto _ : state) {
        pthread_mutex_lock(&mutex);
        benchmark::ClobberMemory();
        pthread_mutex_unlock(&mutex);
    }
}
BENCHMARK(BM_PthreadMutexLockUnlock);

} // namespace
