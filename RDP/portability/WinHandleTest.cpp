/*
 * Tests the handle table, the heap functions, the interlocked operations with their lists, and
 * library loading. The table tests register a record that counts its own destruction, which shows
 * whether CloseHandle released it. The table is shared by the whole process, so the growth test
 * allows for handles that other code holds open.
 */
#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinHeap.h"
#include "RDP/portability/WinInterlocked.h"
#include "RDP/portability/WinLibrary.h"
#include "RDP/portability/WinSynch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Adds one to the test's counter on destruction; the counter must outlive the record.
class Record : public WinHandleObject {
public:
    explicit Record(int* destroyed) : destroyed(destroyed) {}
    ~Record() override { ++*destroyed; }
    int* destroyed;
};

} // namespace

TEST(WinHandle, TableGrowsAndKeepsEveryEntryFindable)
{
    size_t before = wpl_Handle_Capacity();
    int destroyed = 0;
    std::vector<HANDLE> handles;
    // One more than 64, so a table at its first size has to grow on the way.
    for (int i = 0; i < 65; ++i) handles.push_back(wpl_Handle_Insert(HANDLE_TYPE_EVENT, new Record(&destroyed)));
    size_t after = wpl_Handle_Capacity();
    EXPECT_GE(after, 128u);
    if (before <= 64) {
        EXPECT_EQ(after, 128u); // no other handles were open: exactly one doubling
    }
    // Growth may move the entries, but a handle is the record's own address and stays valid.
    for (HANDLE handle : handles) {
        ULONG kind = 0;
        WinHandleObject* object = nullptr;
        ASSERT_TRUE(wpl_Handle_GetInfo(handle, &kind, &object));
        EXPECT_EQ(kind, HANDLE_TYPE_EVENT);
        EXPECT_EQ(static_cast<void*>(object), handle);
        EXPECT_EQ(wpl_Handle_GetType(handle), HANDLE_TYPE_EVENT);
    }
    for (HANDLE handle : handles) EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(destroyed, 65);
}

TEST(WinHandle, UnknownClosedAndForeignHandlesFail)
{
    int local = 0;
    // An address that was never registered is only compared with the entries, so a plain int will
    // do.
    EXPECT_FALSE(CloseHandle(&local));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(wpl_Handle_GetType(&local), HANDLE_TYPE_NONE);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);

    int destroyed = 0;
    HANDLE other = wpl_Handle_Insert(9, new Record(&destroyed)); // a kind CloseHandle does not know
    EXPECT_FALSE(CloseHandle(other));
    // The refused close left the entry in place, so this removal succeeds once and the next one
    // fails.
    EXPECT_TRUE(wpl_Handle_Remove(other));
    EXPECT_FALSE(wpl_Handle_Remove(other));
    // Removal frees the entry alone; the record still belongs to the test.
    delete static_cast<Record*>(other);
    EXPECT_FALSE(DuplicateHandle(nullptr, nullptr, nullptr, nullptr, 0, FALSE, 0));
}

TEST(WinHeap, ZeroedAndAlignedMemory)
{
    auto* zeroed = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 256));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(zeroed[i], 0);
    zeroed = static_cast<uint8_t*>(HeapReAlloc(GetProcessHeap(), 0, zeroed, 512));
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, zeroed));

    EXPECT_EQ(_aligned_malloc(100, 3), nullptr);
    EXPECT_EQ(_aligned_malloc(100, 24), nullptr);
    // The offset must be below the size: 100 of 100 is refused, while 99 passes further down.
    EXPECT_EQ(_aligned_offset_malloc(100, 16, 100), nullptr);
    EXPECT_EQ(_aligned_offset_malloc(100, 3, 10), nullptr);
    // 2 is less than posix_memalign accepts and is raised to the size of a pointer, which is still
    // a multiple of 2.
    for (size_t alignment : {2u, 16u, 64u, 4096u}) {
        void* memory = _aligned_malloc(100, alignment);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(uintptr_t(memory) % alignment, 0u) << alignment;
        _aligned_free(memory);
    }
    void* offset = _aligned_offset_malloc(100, 4, 99);
    ASSERT_NE(offset, nullptr);
    // The requested alignment of 4 is raised to 8.
    EXPECT_EQ(uintptr_t(offset) % 8, 0u);
    _aligned_free(offset);

    auto* grown = static_cast<uint8_t*>(_aligned_malloc(64, 64));
    for (int i = 0; i < 64; ++i) grown[i] = uint8_t(i);
    // 64 exceeds the C allocator's own alignment, so this takes the route of allocating, copying
    // and freeing.
    grown = static_cast<uint8_t*>(_aligned_realloc(grown, 10000, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(uintptr_t(grown) % 64, 0u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(grown[i], i);
    // The allocator may round a block up, so only a lower bound holds.
    EXPECT_GE(_aligned_msize(grown, 64, 0), 10000u);
    _aligned_free(grown);
}

TEST(WinInterlocked, ArithmeticAndExchange)
{
    LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    // Increment and decrement return the new value, the exchange calls the old one: 5 comes back
    // here while the variable becomes 15.
    EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 5);
    EXPECT_EQ(InterlockedExchange(&value, 1), 15);
    EXPECT_EQ(InterlockedCompareExchange(&value, 7, 2), 1); // no match: unchanged
    EXPECT_EQ(value, 1);
    EXPECT_EQ(InterlockedCompareExchange(&value, 7, 1), 1);
    EXPECT_EQ(value, 7);
    // Needs more than 32 bits, so a result cut to 32 bits would show up as 0.
    LONG64 wide = 1ll << 40;
    EXPECT_EQ(InterlockedCompareExchange64(&wide, 3, 1ll << 40), 1ll << 40);
    EXPECT_EQ(wide, 3);
}

TEST(WinInterlocked, SinglyLinkedListAndListHelpers)
{
    SLIST_HEADER header;
    InitializeSListHead(&header);
    EXPECT_EQ(InterlockedPopEntrySList(&header), nullptr);
    // The low four bits of the header's pointer word hold flags, so entries must sit on 16-byte
    // boundaries.
    struct alignas(16) Node {
        SLIST_ENTRY entry;
    } nodes[3];
    EXPECT_EQ(InterlockedPushEntrySList(&header, &nodes[0].entry), nullptr);
    EXPECT_EQ(InterlockedPushEntrySList(&header, &nodes[1].entry), &nodes[0].entry);
    EXPECT_EQ(InterlockedPushEntrySList(&header, &nodes[2].entry), &nodes[1].entry);
    EXPECT_EQ(QueryDepthSList(&header), 3);
    EXPECT_EQ(InterlockedPopEntrySList(&header), &nodes[2].entry);
    // The flush hands over the remaining entries still linked, newest first.
    SLIST_ENTRY* chain = InterlockedFlushSList(&header);
    EXPECT_EQ(chain, &nodes[1].entry);
    EXPECT_EQ(chain->Next, &nodes[0].entry);
    EXPECT_EQ(QueryDepthSList(&header), 0);
    EXPECT_EQ(InterlockedFlushSList(&header), nullptr);

    LIST_ENTRY head, a, b, c, d;
    InitializeListHead(&head);
    EXPECT_TRUE(IsListEmpty(&head));
    InsertTailList(&head, &b);
    InsertHeadList(&head, &a);
    // A list without a head: c and d linked in a ring of their own.
    c.Flink = c.Blink = &d;
    d.Flink = d.Blink = &c;
    AppendTailList(&head, &c); // splices c and d behind a and b
    EXPECT_EQ(head.Flink, &a);
    EXPECT_EQ(a.Flink, &b);
    EXPECT_EQ(b.Flink, &c);
    EXPECT_EQ(head.Blink, &d);
    EXPECT_EQ(RemoveTailList(&head), &d);
    EXPECT_EQ(RemoveHeadList(&head), &a);
    // False while c is still in the list, true once only the head is left.
    EXPECT_FALSE(RemoveEntryList(&b));
    EXPECT_TRUE(RemoveEntryList(&c));
    EXPECT_TRUE(IsListEmpty(&head));

    SINGLE_LIST_ENTRY top{nullptr}, one, two;
    EXPECT_EQ(PopEntryList(&top), nullptr);
    PushEntryList(&top, &one);
    PushEntryList(&top, &two);
    EXPECT_EQ(PopEntryList(&top), &two);
    EXPECT_EQ(PopEntryList(&top), &one);
}

TEST(WinLibrary, LoadsAndResolvesASystemLibrary)
{
    HMODULE library = LoadLibraryA("libm.so.6");
    ASSERT_NE(library, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(library, "no_such_symbol_here"), nullptr);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadLibraryA("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(LoadLibraryExA("/nonexistent/libnothing.so", nullptr, 0), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
    // The same name loaded above through LoadLibraryA; the wide variant is expected to give null
    // for it.
    EXPECT_EQ(LoadLibraryW(u"libm.so.6"), nullptr);
}
