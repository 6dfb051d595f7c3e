#pragma once
// A chained hash table of pointer-width keys and values. New tables hash pointers and compare
// keys and values by identity; callers set the function pointers directly (the string functions
// below, for instance) before the first add. A synchronised table holds its critical section
// around every operation but HashTable_Count; clone and free functions run under it and must not
// call back into the table.
//
// A key's bucket is its hash, mixed, modulo the bucket count; HashTable_GetKeys lists the keys in
// that bucket order. The bucket count starts at 64 and grows to about entries / 3 (a probable prime) once the
// entries exceed 15 per bucket; it never shrinks but on HashTable_Clear, which makes it 5.

#include "RDP/portability/WinCriticalSection.h"
#include "RDP/portability/WinTypes.h"

struct wKeyValuePair {
    void* key;
    void* value;
    wKeyValuePair* next;
};

struct wHashTableIndex;

struct wHashTable {
    BOOL synchronized;
    CRITICAL_SECTION lock;
    int32_t numOfBuckets;
    int32_t numOfElements;
    float idealRatio;
    float lowerRehashThreshold;
    float upperRehashThreshold;
    wKeyValuePair** bucketArray;
    uint32_t (*hash)(void* key);
    BOOL (*keyCompare)(void* key1, void* key2);
    BOOL (*valueCompare)(void* value1, void* value2);
    void* (*keyClone)(void* key);
    void* (*valueClone)(void* value);
    void (*keyFree)(void* key);
    void (*valueFree)(void* value);
    // The nodes again, open-addressed by hash (null until the first add, or when it could not be
    // had): a lookup reads about one slot however long its key's chain is.
    wHashTableIndex* index;
};

wHashTable* HashTable_New(BOOL synchronized); // null when out of memory
void HashTable_Free(wHashTable* table);

// An equal key already present has its key and value replaced (the old ones passed to the free
// functions when they differ). 0, or -1 for a null key or value, a null clone, or no memory.
int HashTable_Add(wHashTable* table, void* key, void* value);
BOOL HashTable_Remove(wHashTable* table, void* key);
void* HashTable_GetItemValue(wHashTable* table, void* key); // null when absent
// Stores into the existing entry without freeing the old value; false when absent.
BOOL HashTable_SetItemValue(wHashTable* table, void* key, void* value);
BOOL HashTable_Contains(wHashTable* table, void* key);
BOOL HashTable_ContainsKey(wHashTable* table, void* key);
BOOL HashTable_ContainsValue(wHashTable* table, void* value);
// A new array of the keys in bucket order (the caller frees it) and their count; 0 (keys_out
// untouched) when empty; -1 when the array cannot be had.
int HashTable_GetKeys(wHashTable* table, ULONG_PTR** keys_out);
void HashTable_Clear(wHashTable* table);
int32_t HashTable_Count(wHashTable* table); // no lock
int32_t HashTable_BucketCount(wHashTable* table);

uint32_t HashTable_PointerHash(void* pointer); // the low 32 bits shifted right by 4
BOOL HashTable_PointerCompare(void* pointer1, void* pointer2);
uint32_t HashTable_StringHash(void* key); // djb2 over the bytes of a zero-terminated text
BOOL HashTable_StringCompare(void* string1, void* string2);
void* HashTable_StringClone(void* string);
void HashTable_StringFree(void* string);
