#pragma once
// The processor information of this machine, read once through CPUID.

#include "RizuDuvadudova/YCPUInfo.h"

class YCPUInfoPosix : public YCPUInfo {
    Y_DECLARE_CLASS_NAME()
public:
    struct Flags {
        bool mmx = false;
        bool sse = false;
        bool sse2 = false;
        bool mmxExtensions = false;
        bool threeDNow = false;
        bool threeDNowExtensions = false;
    };

    YCPUInfoPosix();

    // Registers this class as the "YCPUInfo" implementation of the shared factory.
    static void registerClass();
    static YObject* create();
    // The flags from the CPUID answers: the highest basic leaf, EDX of leaf 1, the highest
    // extended leaf and EDX of leaf 0x80000001 (the last two ignored when the extended leaf is
    // missing).
    static Flags flagsFromRegisters(uint32_t highestLeaf, uint32_t leaf1EDX, uint32_t highestExtendedLeaf,
                                    uint32_t extendedLeaf1EDX);

    void* cast(YClassName name) const override;

    int32_t architecture() const override;
    bool hasMMX() const override { return flags_.mmx; }
    bool hasSSE() const override { return flags_.sse; }
    bool hasSSE2() const override { return flags_.sse2; }
    bool hasMMXExtensions() const override { return flags_.mmxExtensions; }
    bool has3DNow() const override { return flags_.threeDNow; }
    bool has3DNowExtensions() const override { return flags_.threeDNowExtensions; }

private:
    Flags flags_;
};
