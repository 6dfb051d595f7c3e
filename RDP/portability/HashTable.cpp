#include "RDP/portability/HashTable.h"

#include "RDP/portability/CollectionHold.h"
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

BOOL identity(void* a, void* b) { return a == b; }

// Probable prime: no odd divisor from 3 to 49 other than the number itself divides it.
bool probablePrime(int32_t number)
{
    for (int32_t divisor = 3; divisor < 51; divisor += 2) {
        if (divisor != number && number % divisor == 0) return false;
    }
    return true;
}

int32_t targetBuckets(const wHashTable* table)
{
    int32_t target = int32_t(float(table->numOfElements) / table->idealRatio);
    if (target < 5) return 5;
    target |= 1;
    while (!probablePrime(target)) target += 2;
    return target;
}

// The default functions are called directly rather than through their pointers.
uint32_t hashOf(const wHashTable* table, void* key)
{
    return table->hash == HashTable_PointerHash ? HashTable_PointerHash(key) : table->hash(key);
}

bool keysEqual(const wHashTable* table, void* a, void* b)
{
    return table->keyCompare == identity ? a == b : table->keyCompare(a, b) != 0;
}

// A key's hash with its bits mixed (the high half of a Fibonacci product), so that keys sharing
// their low bits, as heap addresses of one record size do, still spread over the buckets.
uint32_t mixedHash(const wHashTable* table, void* key)
{
    return uint32_t((uint64_t(hashOf(table, key)) * 0x9E3779B97F4A7C15ull) >> 32);
}

// The bucket of a key: its mixed hash modulo the bucket count (such as 64).
uint32_t bucketOf(const wHashTable* table, void* key, int32_t buckets)
{
    return mixedHash(table, key) % uint32_t(buckets);
}

} // namespace

// The chains hold up to 15 entries a bucket before the table grows, a long walk of dependent
// loads; the index answers a lookup in about one probe without touching a node. Linear probing
// over a power-of-two array kept at most half full; each slot holds a node's key and value (a
// null key marks a free slot: the table takes no null key), kept equal to the node's.
struct wHashTableIndex {
    struct Slot {
        void* key;
        void* value;
    };
    uint32_t mask = 0;
    uint32_t used = 0;
    Slot* slots = nullptr;
};

namespace {

void dropIndex(wHashTable* table)
{
    if (!table->index) return;
    free(table->index->slots);
    delete table->index;
    table->index = nullptr;
}

void placeInIndex(const wHashTable* table, wHashTableIndex* index, void* key, void* value)
{
    uint32_t at = mixedHash(table, key) & index->mask;
    while (index->slots[at].key) at = (at + 1) & index->mask;
    index->slots[at] = {key, value};
    index->used++;
}

// The slot of a key, or null.
inline wHashTableIndex::Slot* slotOf(const wHashTable* table, void* key)
{
    const wHashTableIndex* index = table->index;
    const bool identical = table->keyCompare == identity;
    for (uint32_t at = mixedHash(table, key) & index->mask;; at = (at + 1) & index->mask) {
        wHashTableIndex::Slot& slot = index->slots[at];
        if (!slot.key) return nullptr;
        if (identical ? slot.key == key : table->keyCompare(key, slot.key) != 0) return &slot;
    }
}

// The slot of a key stored in the table (the very pointer): found by identity, whatever the
// table's comparison.
wHashTableIndex::Slot* slotHolding(const wHashTable* table, void* storedKey)
{
    const wHashTableIndex* index = table->index;
    if (!index) return nullptr;
    for (uint32_t at = mixedHash(table, storedKey) & index->mask;; at = (at + 1) & index->mask) {
        wHashTableIndex::Slot& slot = index->slots[at];
        if (!slot.key || slot.key == storedKey) return slot.key ? &slot : nullptr;
    }
}

// An index of every node, with room for `entries`; null when it cannot be had.
wHashTableIndex* buildIndex(const wHashTable* table, uint32_t entries)
{
    uint32_t capacity = 16;
    while (capacity < entries * 2) capacity *= 2;
    auto* index = new (std::nothrow) wHashTableIndex;
    if (!index) return nullptr;
    index->slots = static_cast<wHashTableIndex::Slot*>(calloc(capacity, sizeof(wHashTableIndex::Slot)));
    if (!index->slots) {
        delete index;
        return nullptr;
    }
    index->mask = capacity - 1;
    for (int32_t i = 0; i < table->numOfBuckets; i++)
        for (wKeyValuePair* node = table->bucketArray[i]; node; node = node->next)
            placeInIndex(table, index, node->key, node->value);
    return index;
}

// After a node was put at the front of its chain: the index takes it too, grown (or made) when
// it would be more than half full. Without memory for it the table goes on by its chains alone.
void indexAdded(wHashTable* table, wKeyValuePair* node)
{
    wHashTableIndex* index = table->index;
    if (index && (index->used + 1) * 2 <= index->mask + 1) {
        placeInIndex(table, index, node->key, node->value);
        return;
    }
    wHashTableIndex* grown = buildIndex(table, uint32_t(table->numOfElements) * 2);
    dropIndex(table);
    table->index = grown;
}


// Before a node is freed: its slot is emptied and the slots after it in its run moved back, so
// every probe still reaches its key.
void indexRemoved(wHashTable* table, wKeyValuePair* node)
{
    wHashTableIndex* index = table->index;
    wHashTableIndex::Slot* slot = slotHolding(table, node->key);
    if (!slot) return;
    uint32_t at = uint32_t(slot - index->slots);
    index->slots[at] = {};
    index->used--;
    for (uint32_t next = (at + 1) & index->mask; index->slots[next].key; next = (next + 1) & index->mask) {
        const uint32_t home = mixedHash(table, index->slots[next].key) & index->mask;
        // The slot moves into the hole when its home is not between the hole and it (cyclically).
        const bool reachable = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (reachable) continue;
        index->slots[at] = index->slots[next];
        index->slots[next] = {};
        at = next;
    }
}

// Moves every node to the front of its chain in a new array of `buckets`; on failure to allocate
// the table keeps its buckets.
void rehash(wHashTable* table, int32_t buckets)
{
    if (buckets == table->numOfBuckets) return;
    auto* array = static_cast<wKeyValuePair**>(calloc(size_t(buckets), sizeof(wKeyValuePair*)));
    if (!array) return;
    for (int32_t i = 0; i < table->numOfBuckets; i++) {
        wKeyValuePair* node = table->bucketArray[i];
        while (node) {
            wKeyValuePair* next = node->next;
            const uint32_t index = bucketOf(table, node->key, buckets);
            node->next = array[index];
            array[index] = node;
            node = next;
        }
    }
    free(table->bucketArray);
    table->bucketArray = array;
    table->numOfBuckets = buckets;
}

inline wKeyValuePair* find(wHashTable* table, void* key)
{
    wKeyValuePair* node = table->bucketArray[bucketOf(table, key, table->numOfBuckets)];
    while (node && !keysEqual(table, key, node->key)) node = node->next;
    return node;
}

// What a lookup reads: the index's slot when there is an index, else the chain.
inline void* valueOf(wHashTable* table, void* key)
{
    if (table->index) {
        const wHashTableIndex::Slot* slot = slotOf(table, key);
        return slot ? slot->value : nullptr;
    }
    wKeyValuePair* node = find(table, key);
    return node ? node->value : nullptr;
}

void freeNode(wHashTable* table, wKeyValuePair* node)
{
    if (table->keyFree) table->keyFree(node->key);
    if (table->valueFree) table->valueFree(node->value);
    free(node);
}

void freeAllNodes(wHashTable* table)
{
    for (int32_t i = 0; i < table->numOfBuckets; i++) {
        wKeyValuePair* node = table->bucketArray[i];
        while (node) {
            wKeyValuePair* next = node->next;
            freeNode(table, node);
            node = next;
        }
        table->bucketArray[i] = nullptr;
    }
    table->numOfElements = 0;
    dropIndex(table);
}

void replaceEntry(wHashTable* table, wKeyValuePair* node, void* key, void* value)
{
    // Found while the stored key can still be hashed: it may be freed below.
    wHashTableIndex::Slot* slot = slotHolding(table, node->key);
    if (node->key != key) {
        if (table->keyFree) table->keyFree(node->key);
        node->key = key;
    }
    if (node->value != value) {
        if (table->valueFree) table->valueFree(node->value);
        node->value = value;
    }
    if (slot) *slot = {node->key, node->value};
}

} // namespace

wHashTable* HashTable_New(BOOL synchronized)
{
    auto* table = static_cast<wHashTable*>(calloc(1, sizeof(wHashTable)));
    if (!table) return nullptr;
    table->synchronized = synchronized;
    table->numOfBuckets = 64;
    table->bucketArray = static_cast<wKeyValuePair**>(calloc(size_t(table->numOfBuckets), sizeof(wKeyValuePair*)));
    if (!table->bucketArray || !InitializeCriticalSectionAndSpinCount(&table->lock, 4000)) {
        free(table->bucketArray);
        free(table);
        return nullptr;
    }
    table->idealRatio = 3.0f;
    table->lowerRehashThreshold = 0.0f;
    table->upperRehashThreshold = 15.0f;
    table->hash = HashTable_PointerHash;
    table->keyCompare = identity;
    table->valueCompare = identity;
    return table;
}

void HashTable_Free(wHashTable* table)
{
    if (!table) return;
    freeAllNodes(table);
    DeleteCriticalSection(&table->lock);
    free(table->bucketArray);
    free(table);
}

int HashTable_Add(wHashTable* table, void* key, void* value)
{
    if (!key || !value) return -1;
    if (table->keyClone && !(key = table->keyClone(key))) return -1;
    if (table->valueClone && !(value = table->valueClone(value))) {
        if (table->keyClone && table->keyFree) table->keyFree(key);
        return -1;
    }
    CollectionHold hold(&table->lock, table->synchronized);
    // A new key, the common case, is told by the index without a walk of its chain.
    if (!table->index || slotOf(table, key)) {
        if (wKeyValuePair* node = find(table, key)) {
            replaceEntry(table, node, key, value);
            return 0;
        }
    }
    auto* node = static_cast<wKeyValuePair*>(malloc(sizeof(wKeyValuePair)));
    if (!node) {
        if (table->keyClone && table->keyFree) table->keyFree(key);
        if (table->valueClone && table->valueFree) table->valueFree(value);
        return -1;
    }
    const uint32_t index = bucketOf(table, key, table->numOfBuckets);
    *node = {key, value, table->bucketArray[index]};
    table->bucketArray[index] = node;
    table->numOfElements++;
    indexAdded(table, node);
    if (table->upperRehashThreshold > table->idealRatio &&
        float(table->numOfElements) / float(table->numOfBuckets) > table->upperRehashThreshold) {
        rehash(table, targetBuckets(table));
    }
    return 0;
}

BOOL HashTable_Remove(wHashTable* table, void* key)
{
    CollectionHold hold(&table->lock, table->synchronized);
    wKeyValuePair** link = &table->bucketArray[bucketOf(table, key, table->numOfBuckets)];
    while (*link && !keysEqual(table, key, (*link)->key)) link = &(*link)->next;
    wKeyValuePair* node = *link;
    if (!node) return FALSE;
    *link = node->next;
    indexRemoved(table, node);
    freeNode(table, node);
    table->numOfElements--;
    if (table->lowerRehashThreshold > 0.0f &&
        float(table->numOfElements) / float(table->numOfBuckets) < table->lowerRehashThreshold) {
        rehash(table, targetBuckets(table));
    }
    return TRUE;
}

void* HashTable_GetItemValue(wHashTable* table, void* key)
{
    // The lookup of the codecs' per-frame tables: no lock, and the default functions inline.
    if (!table->synchronized) return valueOf(table, key);
    CollectionHold hold(&table->lock, TRUE);
    return valueOf(table, key);
}

BOOL HashTable_SetItemValue(wHashTable* table, void* key, void* value)
{
    if (table->valueClone && !(value = table->valueClone(value))) return FALSE;
    CollectionHold hold(&table->lock, table->synchronized);
    wKeyValuePair* node = find(table, key);
    if (!node) {
        if (table->valueClone && table->valueFree) table->valueFree(value);
        return FALSE;
    }
    node->value = value;
    if (wHashTableIndex::Slot* slot = slotHolding(table, node->key)) slot->value = value;
    return TRUE;
}

BOOL HashTable_Contains(wHashTable* table, void* key) { return HashTable_ContainsKey(table, key); }

BOOL HashTable_ContainsKey(wHashTable* table, void* key)
{
    CollectionHold hold(&table->lock, table->synchronized);
    return table->index ? slotOf(table, key) != nullptr : find(table, key) != nullptr;
}

BOOL HashTable_ContainsValue(wHashTable* table, void* value)
{
    CollectionHold hold(&table->lock, table->synchronized);
    for (int32_t i = 0; i < table->numOfBuckets; i++) {
        for (wKeyValuePair* node = table->bucketArray[i]; node; node = node->next) {
            if (table->valueCompare(value, node->value)) return TRUE;
        }
    }
    return FALSE;
}

int HashTable_GetKeys(wHashTable* table, ULONG_PTR** keys_out)
{
    CollectionHold hold(&table->lock, table->synchronized);
    if (table->numOfElements == 0) return 0;
    auto* keys = static_cast<ULONG_PTR*>(calloc(size_t(table->numOfElements), sizeof(ULONG_PTR)));
    if (!keys) return -1;
    int count = 0;
    for (int32_t i = 0; i < table->numOfBuckets; i++) {
        for (wKeyValuePair* node = table->bucketArray[i]; node; node = node->next) {
            keys[count++] = ULONG_PTR(node->key);
        }
    }
    *keys_out = keys;
    return count;
}

void HashTable_Clear(wHashTable* table)
{
    CollectionHold hold(&table->lock, table->synchronized);
    freeAllNodes(table);
    rehash(table, 5);
}

int32_t HashTable_Count(wHashTable* table) { return table->numOfElements; }
int32_t HashTable_BucketCount(wHashTable* table) { return table->numOfBuckets; }

uint32_t HashTable_PointerHash(void* pointer) { return uint32_t(uintptr_t(pointer)) >> 4; }
BOOL HashTable_PointerCompare(void* pointer1, void* pointer2) { return pointer1 == pointer2; }

uint32_t HashTable_StringHash(void* key)
{
    uint32_t hash = 5381;
    for (auto* byte = static_cast<const unsigned char*>(key); *byte; byte++) hash = hash * 33 + *byte;
    return hash;
}

BOOL HashTable_StringCompare(void* string1, void* string2)
{
    if (!string1 || !string2) return string1 == string2;
    return strcmp(static_cast<const char*>(string1), static_cast<const char*>(string2)) == 0;
}

void* HashTable_StringClone(void* string) { return string ? strdup(static_cast<const char*>(string)) : nullptr; }
void HashTable_StringFree(void* string) { free(string); }
