#pragma once
// Root of the object model: an atomic reference count and the operations every object answers.
//
// Classes identify themselves by a class-name constant (one pointer per class, compared by
// identity); "is this object an X?" is answered by the virtual cast, never by compiler type
// information. Interfaces are abstract M classes rooted in MObject that a class mixes in.

#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class YString;

class YObject {
public:
    static const YClassName kClassName;  // "YObject"
    static const YClassName kMObjectName; // "MObject"

    YObject(const YObject&) = delete;
    YObject& operator=(const YObject&) = delete;
    virtual ~YObject();

    // Every object's storage comes from the library's allocator.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    virtual YClassName className() const;
    // The implementing object; interface parts answer their owner.
    virtual YObject* object() const;
    virtual bool isEqual(const YObject* other) const;
    virtual uint64_t hash() const;
    virtual YSmartPtr<YString> description() const;
    virtual YSmartPtr<YObject> copy() const;
    virtual YSmartPtr<YObject> mutableCopy() const;
    // This object (or one of its interface parts) when it is of the named class, else null.
    virtual void* cast(YClassName name) const;
    // The equivalent platform object; there is none on this platform.
    virtual void* nativeObject() const;

    void retain() const noexcept { refCount_.fetch_add(1, std::memory_order_seq_cst); }
    void release() const noexcept
    {
        if (refCount_.fetch_sub(1, std::memory_order_seq_cst) == 1) deletingDestructor();
    }
    int32_t retainCount() const noexcept { return refCount_.load(std::memory_order_relaxed); }
    // Takes a reference only while the object is alive (count above 0): false once its count has
    // reached 0, so a deferred call can never revive an object that is being destroyed.
    bool retainIfAlive() const noexcept
    {
        int32_t count = refCount_.load(std::memory_order_relaxed);
        while (count > 0)
            if (refCount_.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst)) return true;
        return false;
    }

    // Both null: true; one null: false; else a's isEqual with b.
    static bool equalObjects(const YObject* a, const YObject* b);

protected:
    YObject() = default;
    // Called once the count has reached 0: runs the destructor chain and frees the storage. A
    // class whose objects are kept for reuse (a buffer pool) takes the object back here instead;
    // it then waits with count 0 until it is handed out (retained) again.
    virtual void deletingDestructor() const { delete this; }

    // For casts: this object as the untyped pointer a cast answers.
    void* self() const { return const_cast<YObject*>(this); }

private:
    mutable std::atomic<int32_t> refCount_{0};
};

bool YEqualObjects(const YObject* a, const YObject* b);

// A YObject directly, an interface (an M class) through the object behind it.
template <class T> inline void YRetainAny(T* p)
{
    if constexpr (std::is_base_of_v<YObject, T>)
        static_cast<const YObject*>(p)->retain();
    else
        p->object()->retain();
}

template <class T> inline void YReleaseAny(T* p)
{
    if constexpr (std::is_base_of_v<YObject, T>)
        static_cast<const YObject*>(p)->release();
    else
        p->object()->release();
}

// Makes a new object and hands it out retained once (count 1).
template <class T, class... Args> YSmartPtr<T> YMake(Args&&... args)
{
    return YSmartPtr<T>(new T(std::forward<Args>(args)...));
}

// The object as a T, retained, or null when it is none or of another class.
template <class T> YSmartPtr<T> YCast(const YObject* object)
{
    if (!object) return nullptr;
    return YSmartPtr<T>(static_cast<T*>(object->cast(T::kClassName)));
}

// The same without taking a reference, for borrowed use.
template <class T> T* YCastPtr(const YObject* object)
{
    if (!object) return nullptr;
    return static_cast<T*>(object->cast(T::kClassName));
}

// Declares the name constant and the class-name answer of a class.
#define Y_DECLARE_CLASS_NAME()                                                                               \
public:                                                                                                      \
    static const YClassName kClassName;                                                                      \
    YClassName className() const override { return kClassName; }
