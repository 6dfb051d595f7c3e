#pragma once
// A pointer that owns one reference of what it holds.

#include <cstddef>
#include <type_traits>
#include <utility>

class YObject;

// Retain and release through whatever the pointee is (defined in YObject.h, which always comes
// with this header).
template <class T> void YRetainAny(T* p);
template <class T> void YReleaseAny(T* p);

template <class T> class YSmartPtr {
public:
    YSmartPtr() noexcept = default;
    YSmartPtr(std::nullptr_t) noexcept {}
    YSmartPtr(T* p) : p_(p)
    {
        if (p_) YRetainAny(p_);
    }
    YSmartPtr(const YSmartPtr& other) : YSmartPtr(other.p_) {}
    YSmartPtr(YSmartPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    YSmartPtr(const YSmartPtr<U>& other) : YSmartPtr(static_cast<T*>(other.get()))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    YSmartPtr(YSmartPtr<U>&& other) noexcept : p_(other.detach())
    {
    }
    ~YSmartPtr()
    {
        if (p_) YReleaseAny(p_);
    }

    // The new pointee is retained before the old one is released, so assigning an object to the
    // pointer that already holds its last reference is safe.
    YSmartPtr& operator=(T* p)
    {
        if (p) YRetainAny(p);
        T* old = std::exchange(p_, p);
        if (old) YReleaseAny(old);
        return *this;
    }
    YSmartPtr& operator=(const YSmartPtr& other) { return *this = other.p_; }
    YSmartPtr& operator=(YSmartPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            if (old) YReleaseAny(old);
        }
        return *this;
    }
    YSmartPtr& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
    // From a pointer to a derived class (or a class to one of its interfaces).
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    YSmartPtr& operator=(const YSmartPtr<U>& other)
    {
        return *this = static_cast<T*>(other.get());
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    YSmartPtr& operator=(YSmartPtr<U>&& other) noexcept
    {
        T* old = std::exchange(p_, other.detach());
        if (old) YReleaseAny(old);
        return *this;
    }

    // Takes over a reference the caller already owns, without retaining again.
    static YSmartPtr adopt(T* p) noexcept
    {
        YSmartPtr s;
        s.p_ = p;
        return s;
    }
    // Gives up the reference without releasing it; the caller now owns it.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    operator T*() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
