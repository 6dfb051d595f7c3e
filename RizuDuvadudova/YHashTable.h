#pragma once
// The chained hash table under dictionaries and sets.
//
// A power-of-two array of chain heads (8 at start) holds cells that remember the hash of their
// key, so a rebuild never asks for a hash again and `isEqual` is only asked when the stored hash
// matches. A new cell goes to the tail of its chain; when the count passes 75 percent of the
// buckets the table doubles, pushing every cell onto the head of its new chain while walking the
// old buckets upwards. The order of a walk, bucket by bucket and then along each chain, is the
// order in which containers hand out and write their entries, so it must stay exactly this.
//
// `YTDictionary` keeps a key and a value per cell (an equal key keeps the first key object and
// takes the new value); `YTSet` keeps one object per cell (an equal object replaces the member).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

// Spreads a hash over all 64 bits (the splitmix64 finaliser). Container hashes add up their
// mixed entries, so they do not depend on table order.
inline uint64_t YHashMix(uint64_t h)
{
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// Position of a walk: the cell handed out last and the index of its bucket (-1 before the start,
// the bucket count once the walk has ended).
template <class Cell> struct YTHashCursor {
    Cell* cell = nullptr;
    int64_t bucket = -1;
};

// Chains of cells; `Cell` has `next`, `hash` and `keyObject()`.
template <class Cell> class YTHashTable {
public:
    static constexpr int64_t kLoadFactor = 75;
    static constexpr uint64_t kInitialBuckets = 8;

    YTHashTable() { init(); }
    ~YTHashTable() { destroyCells(); }
    YTHashTable(const YTHashTable&) = delete;
    YTHashTable& operator=(const YTHashTable&) = delete;

    int64_t count() const { return count_; }
    uint64_t bucketCount() const { return buckets_.count; }
    int64_t loadFactor() const { return loadFactor_; }

    // The cell whose key equals `key`, or null.
    Cell* find(const YObject* key) const
    {
        if (!key || buckets_.count == 0) return nullptr;
        Cell** link;
        return search(key, key->hash(), link);
    }

    // Destroys every cell and goes back to 8 empty buckets.
    void removeAll()
    {
        destroyCells();
        loadFactor_ = kLoadFactor;
        count_ = 0;
        buckets_.resize(kInitialBuckets);
        clearHeads();
    }

    // Unlinks and destroys the cell whose key equals `key`; nothing when absent.
    void remove(const YObject* key)
    {
        if (!key || buckets_.count == 0) return;
        Cell** link;
        Cell* cell = search(key, key->hash(), link);
        if (!cell) return;
        *link = cell->next;
        delete cell;
        count_ -= 1;
    }

    // Rebuilds the chains over n buckets (a power of two); hashes are not recomputed. When memory
    // runs out the table stays as it was (longer chains, nothing lost).
    void rehash(uint64_t n)
    {
        YTRawArray<Cell*> heads; // exact size: only the n heads
        if (n == 0 || !heads.resize(n)) return;
        const uint64_t old = buckets_.count;
        if (n > old && !buckets_.resize(n)) return;
        for (uint64_t i = 0; i < n; ++i)
            heads.data[i] = nullptr;
        for (uint64_t b = 0; b < old; ++b) {
            Cell* cell = buckets_.data[b];
            while (cell) {
                Cell* next = cell->next;
                Cell*& head = heads.data[cell->hash % n];
                cell->next = head;
                head = cell;
                cell = next;
            }
        }
        if (n < old) buckets_.resize(n);
        for (uint64_t i = 0; i < n; ++i)
            buckets_.data[i] = heads.data[i];
    }

    // The next cell in table order, or null at the end (and on every later call).
    Cell* next(YTHashCursor<Cell>& cursor) const
    {
        if (cursor.cell && cursor.cell->next) return cursor.cell = cursor.cell->next;
        const int64_t buckets = static_cast<int64_t>(buckets_.count);
        for (int64_t b = cursor.bucket + 1; b < buckets; ++b) {
            if (Cell* head = buckets_.data[b]) {
                cursor.bucket = b;
                return cursor.cell = head;
            }
        }
        cursor.bucket = buckets;
        return cursor.cell = nullptr;
    }

    // Calls f(cell) for every cell in table order.
    template <class F> void forEach(F&& f) const
    {
        for (uint64_t b = 0; b < buckets_.count; ++b)
            for (const Cell* cell = buckets_.data[b]; cell; cell = cell->next)
                f(*cell);
    }

protected:
    // The cell with hash h whose stored key isEqual `key`, or null; `link` then points at the
    // null link at the tail of the chain, where a new cell belongs. On a match, `link` is the
    // link that points at the cell.
    Cell* search(const YObject* key, uint64_t h, Cell**& link) const
    {
        link = &buckets_.data[h % buckets_.count];
        for (Cell* cell = *link; cell; cell = *link) {
            if (cell->hash == h && cell->keyObject()->isEqual(key)) return cell;
            link = &cell->next;
        }
        return nullptr;
    }

    // Buckets to search and insert into; only missing when memory ran out at creation.
    bool hasBuckets()
    {
        if (buckets_.count == 0 && buckets_.resize(kInitialBuckets)) clearHeads();
        return buckets_.count != 0;
    }

    // Links a new cell at `link` (found by search), counts it, then applies the load test.
    void insertAt(Cell** link, Cell* cell)
    {
        *link = cell;
        count_ += 1;
        growIfNeeded();
    }

    void growIfNeeded()
    {
        const uint64_t limit = buckets_.count * static_cast<uint64_t>(loadFactor_) / 100;
        if (limit < static_cast<uint64_t>(count_)) rehash(buckets_.count * 2);
    }

private:
    void init()
    {
        buckets_.resize(kInitialBuckets);
        clearHeads();
    }

    void clearHeads()
    {
        for (uint64_t i = 0; i < buckets_.count; ++i)
            buckets_.data[i] = nullptr;
    }

    // Chains are destroyed one cell at a time, not recursively: a long chain (many keys with one
    // hash) must not exhaust the stack.
    void destroyCells()
    {
        for (uint64_t b = 0; b < buckets_.count; ++b) {
            Cell* cell = buckets_.data[b];
            buckets_.data[b] = nullptr;
            while (cell) {
                Cell* next = cell->next;
                delete cell;
                cell = next;
            }
        }
    }

    YTRawArray<Cell*> buckets_{YTRawArray<Cell*>::kGrowable};
    int64_t count_ = 0;
    int64_t loadFactor_ = kLoadFactor;
};

// One dictionary entry; destroying it releases the value, then the key.
template <class K, class V> struct YTDictionaryCons {
    YTDictionaryCons* next;
    uint64_t hash;
    K key;
    V value;

    YTDictionaryCons(uint64_t h, const K& k, const V& v) : next(nullptr), hash(h), key(k), value(v) {}
    const YObject* keyObject() const { return key; }
};

// Keys are objects (a YSmartPtr or a plain object pointer); values any copyable type.
template <class K, class V> class YTDictionary : public YTHashTable<YTDictionaryCons<K, V>> {
    using Base = YTHashTable<YTDictionaryCons<K, V>>;

public:
    using Cell = YTDictionaryCons<K, V>;
    using Cursor = YTHashCursor<Cell>;

    // Inserts, or gives an equal key's entry the new value (the stored key object stays).
    void setValueForKey(const V& value, const K& key)
    {
        const YObject* keyObject = key;
        if (!keyObject) return;
        if (!Base::hasBuckets()) return;
        const uint64_t h = keyObject->hash();
        Cell** link;
        if (Cell* cell = Base::search(keyObject, h, link)) {
            cell->value = value;
            Base::growIfNeeded();
            return;
        }
        Base::insertAt(link, new Cell(h, key, value));
    }

    // True and the value copied out when an equal key is present; `value` untouched otherwise.
    bool lookup(const YObject* key, V& value) const
    {
        const Cell* cell = Base::find(key);
        if (!cell) return false;
        value = cell->value;
        return true;
    }

    // The next entry in table order: its key, and its value into `value` when given; a null
    // key at the end.
    K nextEntry(Cursor& cursor, V* value = nullptr) const
    {
        const Cell* cell = Base::next(cursor);
        if (!cell) return K();
        if (value) *value = cell->value;
        return cell->key;
    }
};

// One set member.
struct YTSetCons {
    YTSetCons* next;
    uint64_t hash;
    YSmartPtr<YObject> object;

    YTSetCons(uint64_t h, YObject* o) : next(nullptr), hash(h), object(o) {}
    const YObject* keyObject() const { return object; }
};

class YTSet : public YTHashTable<YTSetCons> {
    using Base = YTHashTable<YTSetCons>;

public:
    using Cell = YTSetCons;
    using Cursor = YTHashCursor<Cell>;

    // Inserts; an equal member is replaced by the new object, so the newest one is kept.
    void addObject(YObject* object)
    {
        if (!object || !Base::hasBuckets()) return;
        const uint64_t h = object->hash();
        Cell** link;
        if (Cell* cell = Base::search(object, h, link)) {
            cell->object = object;
            Base::growIfNeeded();
            return;
        }
        Base::insertAt(link, new Cell(h, object));
    }

    // The stored member equal to `object`, borrowed, or null.
    YObject* member(const YObject* object) const
    {
        const Cell* cell = Base::find(object);
        return cell ? cell->object.get() : nullptr;
    }

    // The next member in table order, or null at the end.
    YObject* nextMember(Cursor& cursor) const
    {
        const Cell* cell = Base::next(cursor);
        return cell ? cell->object.get() : nullptr;
    }
};
