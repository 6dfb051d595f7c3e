// The table's life: one build, however many threads ask for it first, and the CPU flags.

#include "RDP/codec/Primitives.h"
#include "RDP/codec/PrimitivesGeneric.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// The mutex serialises building and freeing. The pointer is atomic so that primitives_get can read
// it without the lock once the table exists.
std::mutex tableMutex;
std::atomic<primitives_table*> sharedTable{nullptr};

uint32_t detectX86Flags()
{
    uint32_t flags = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // When the processor does not offer leaf 1 there is nothing to read, and no flag is set.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    const struct {
        unsigned word;
        unsigned bit;
        uint32_t flag;
    } bits[] = {
        {edx, 23, PRIM_X86_MMX_AVAILABLE},   {edx, 30, PRIM_X86_3DNOW_AVAILABLE},
        {ecx, 8, PRIM_X86_3DNOW_PREFETCH_AVAILABLE}, {edx, 25, PRIM_X86_SSE_AVAILABLE},
        {edx, 26, PRIM_X86_SSE2_AVAILABLE},  {ecx, 0, PRIM_X86_SSE3_AVAILABLE},
        {ecx, 9, PRIM_X86_SSSE3_AVAILABLE},  {ecx, 19, PRIM_X86_SSE41_AVAILABLE},
        {ecx, 20, PRIM_X86_SSE42_AVAILABLE},
    };
    for (const auto& b : bits)
        if (b.word & (1u << b.bit)) flags |= b.flag;
    // AVX and later stay clear: no routine of the table uses them.
#endif
    return flags;
}

// Returns null when memory runs out, with nothing left allocated; std::free accepts the null one
// of the two. calloc leaves the Arm word 0 and any routine the three init functions do not set
// null.
primitives_table* buildTable()
{
    auto* table = static_cast<primitives_table*>(std::calloc(1, sizeof(primitives_table)));
    auto* flags = static_cast<uint32_t*>(std::calloc(2, sizeof(uint32_t)));
    if (!table || !flags) {
        std::free(table);
        std::free(flags);
        return nullptr;
    }
    flags[0] = detectX86Flags();
    table->cpu_flags = flags;
    primitives_init_general(table);
    primitives_init_colors(table);
    primitives_init_yuv(table);
    return table;
}

// The position of a name is the bit it stands for: "AVX2" is at index 12, the bit of 0x1000. New
// names must keep to that order.
const char* const x86Names[] = {"MMX",  "3DNow",  "3DNow-PF", "SSE", "SSE2", "SSE3",    "SSSE3",
                                "SSE4.1", "SSE4.2", "AVX",    "FMA", "AVX-AES", "AVX2"};
const char* const armNames[] = {"VFP1", "VFP2", "VFP3", "VFP4", "FPA", "FPE", "IWMMXT", "NEON"};

// Appends the set names of one word; false when a name did not fit.
bool appendNames(uint32_t word, const char* const* names, size_t count, char* buffer, size_t size, size_t& used)
{
    for (size_t i = 0; i < count; i++) {
        if (!(word & (1u << i))) continue;
        size_t sep = used ? 1 : 0;
        size_t len = std::strlen(names[i]);
        // Counts the separator and the terminator before anything is written, so the buffer always
        // ends after a whole name. With size 8, "MMX SSE" just fits: 3 + 1 + 3 + 1 = 8.
        if (used + sep + len + 1 > size) return false;
        if (sep) buffer[used++] = ' ';
        std::memcpy(buffer + used, names[i], len);
        used += len;
        buffer[used] = '\0';
    }
    return true;
}

} // namespace

void primitives_init()
{
    std::lock_guard<std::mutex> lock(tableMutex);
    // Another thread may have built the table while this one waited for the lock, so the pointer
    // is looked at again. A failed build stores null, and the next call tries once more.
    if (sharedTable.load(std::memory_order_relaxed)) return;
    sharedTable.store(buildTable(), std::memory_order_release);
}

primitives_table* primitives_get()
{
    primitives_table* table = sharedTable.load(std::memory_order_acquire);
    // The acquire load pairs with the release store in primitives_init, so a thread that sees the
    // pointer also sees the filled table. The result is null only if the build failed or the table
    // was freed meanwhile.
    if (table) return table;
    primitives_init();
    return sharedTable.load(std::memory_order_acquire);
}

uint32_t primitives_get_flags(const primitives_table* table)
{
    return table && table->cpu_flags ? table->cpu_flags[0] : 0;
}

void primitives_flags_str(const primitives_table* table, char* buffer, size_t size)
{
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    if (!table || !table->cpu_flags) return;
    size_t used = 0;
    appendNames(table->cpu_flags[0], x86Names, std::size(x86Names), buffer, size, used);
    appendNames(table->cpu_flags[1], armNames, std::size(armNames), buffer, size, used);
}

void primitives_deinit()
{
    std::lock_guard<std::mutex> lock(tableMutex);
    // The pointer is taken out before the memory is freed, so a second call finds null and does
    // nothing.
    primitives_table* table = sharedTable.exchange(nullptr, std::memory_order_acq_rel);
    if (!table) return;
    std::free(table->cpu_flags);
    std::free(table);
}
