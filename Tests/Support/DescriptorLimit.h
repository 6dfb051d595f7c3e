#pragma once
// The process's soft limit of open descriptors lowered for a scope (a desktop session's usual
// 1024, or fewer) and put back after; `set` tells whether the system took it.

#include <sys/resource.h>

namespace halvane::test {

class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool set = false;

private:
    rlimit saved_{};
};

} // namespace halvane::test
