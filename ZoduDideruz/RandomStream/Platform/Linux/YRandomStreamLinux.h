#pragma once
// The random stream over the kernel's generator (getrandom): every read fills the whole length
// asked for, or fails; there is no fallback to a weaker source.

#include "ZoduDideruz/RandomStream/YRandomStream.h"

class YRandomStreamLinux : public YRandomStream {
    Y_DECLARE_CLASS_NAME()
public:
    YRandomStreamLinux();
    ~YRandomStreamLinux() override;
    void* cast(YClassName name) const override;

    static void registerClass();

    // Always ready: the kernel's generator never blocks once the system has started.
    YResult waitForBytes(double seconds) override;
    // 0 with the whole length filled, -1 when the generator fails (logged).
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
};
