#pragma once
// The views (or items) a list has given up, kept by their reuse identifier until the list's data
// source asks for one of that identifier again. Ones without an identifier are not kept.

#include "RizuDuvadudova/YString.h"

#include <map>
#include <string>
#include <vector>

template <typename T>
class HVReusePool {
public:
    void put(YSmartPtr<T> object, const YString* identifier)
    {
        if (!object || !identifier || !identifier->UTF8String()) return;
        pool_[identifier->UTF8String()].push_back(std::move(object));
    }
    // One given up under the identifier, or null.
    YSmartPtr<T> take(const YString* identifier)
    {
        if (!identifier || !identifier->UTF8String()) return nullptr;
        auto found = pool_.find(identifier->UTF8String());
        if (found == pool_.end() || found->second.empty()) return nullptr;
        YSmartPtr<T> object = std::move(found->second.back());
        found->second.pop_back();
        return object;
    }
    size_t size() const
    {
        size_t count = 0;
        for (const auto& entry : pool_) count += entry.second.size();
        return count;
    }

private:
    std::map<std::string, std::vector<YSmartPtr<T>>> pool_;
};
