/*
 * Reads the processor's feature bits through CPUID when the object is built and keeps them as
 * plain flags, so later queries cost only a field read. The constructor gathers the registers and
 * a separate static function decodes them, which lets the decoding run on any given register
 * values.
 */
#include "RizuDuvadudova/Platform/Linux/YCPUInfoPosix.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YCPUInfoPosix::kClassName = "YCPUInfoPosix";

namespace {

constexpr uint32_t kExtendedLeafBase = 0x80000000u;
constexpr uint32_t kExtendedLeaf1 = 0x80000001u;

bool bit(uint32_t value, int index) { return (value >> index) & 1u; }

} // namespace

YCPUInfoPosix::YCPUInfoPosix()
{
    // Without CPUID each flag keeps its default of false.
    if (!YCPUInfoHasCPUID()) return;
    // The zeros stand in for a leaf that is not queried, so its feature bits read as clear.
    uint32_t leaf0[4], leaf1[4] = {0, 0, 0, 0}, extended0[4], extended1[4] = {0, 0, 0, 0};
    YCPUID(0, 0, leaf0);
    if (leaf0[0] != 0) YCPUID(1, 0, leaf1);
    YCPUID(kExtendedLeafBase, 0, extended0);
    // EAX of the base extended leaf gives the highest extended leaf; a smaller answer means that
    // leaf 0x80000001 does not exist.
    if (extended0[0] >= kExtendedLeaf1) YCPUID(kExtendedLeaf1, 0, extended1);
    flags_ = flagsFromRegisters(leaf0[0], leaf1[3], extended0[0], extended1[3]);
}

void YCPUInfoPosix::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YCPUInfo::kClassName, create, 1);
}

YObject* YCPUInfoPosix::create() { return new YCPUInfoPosix(); }

// For example, highestLeaf 1, leaf1EDX 0x07800000 and highestExtendedLeaf 0 set bits 23, 25 and
// 26: MMX, SSE and SSE2 are true, the MMX extensions follow SSE, and both 3DNow flags stay false.
YCPUInfoPosix::Flags YCPUInfoPosix::flagsFromRegisters(uint32_t highestLeaf, uint32_t leaf1EDX,
                                                       uint32_t highestExtendedLeaf, uint32_t extendedLeaf1EDX)
{
    Flags flags;
    if (highestLeaf != 0) {
        flags.mmx = bit(leaf1EDX, 23);
        flags.sse = bit(leaf1EDX, 25);
        flags.sse2 = bit(leaf1EDX, 26);
        flags.mmxExtensions = flags.sse;
    }
    if (highestExtendedLeaf >= kExtendedLeaf1) {
        // Intel leaves the extended MMX bit clear while its basic bit is set: either one means MMX.
        flags.mmx = flags.mmx || bit(extendedLeaf1EDX, 23);
        flags.mmxExtensions = bit(extendedLeaf1EDX, 22);
        flags.threeDNow = bit(extendedLeaf1EDX, 31);
        flags.threeDNowExtensions = bit(extendedLeaf1EDX, 30);
    }
    return flags;
}

void* YCPUInfoPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YCPUInfo::cast(name);
}

// Chosen when the code is built, not when it runs: a 32-bit x86 build answers X86 on a 64-bit
// processor too. Other targets answer 0.
int32_t YCPUInfoPosix::architecture() const
{
#if defined(__x86_64__)
    return kYCPUArchitectureX86_64;
#elif defined(__i386__)
    return kYCPUArchitectureX86;
#elif defined(__aarch64__)
    return kYCPUArchitectureARM64;
#elif defined(__arm__)
    return kYCPUArchitectureARM;
#else
    return 0;
#endif
}
