/*
 * Finds the shared processor-info service, names architecture codes and wraps the CPUID
 * instruction. The service comes from a class factory under this class's name; its back end
 * supplies the architecture code, from which the base class derives the name. The CPUID functions
 * need no service, and on processors other than x86 they are compiled to answer false.
 */
#include "RizuDuvadudova/YCPUInfo.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

const YClassName YCPUInfo::kClassName = "YCPUInfo";

YSmartPtr<YCPUInfo> YCPUInfo::sharedInfo() { return sharedInfoWithFactory(YClassFactory::sharedFactory()); }

YSmartPtr<YCPUInfo> YCPUInfo::sharedInfoWithFactory(YClassFactory* factory)
{
    if (!factory) return nullptr;
    return YCast<YCPUInfo>(factory->sharedInstance(true, kClassName));
}

const char* YCPUInfo::nameOfArchitecture(int32_t code)
{
    switch (code) {
    case kYCPUArchitectureX86: return "x86";
    case kYCPUArchitectureX86_64: return "x86_64";
    case kYCPUArchitectureARM: return "ARM";
    case kYCPUArchitectureARM64: return "ARM64";
    case kYCPUArchitecture68k: return "68k";
    default: return "Unknown";
    }
}

void* YCPUInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YCPUInfo::architectureName() const
{
    return YString::stringWithUTF8String(nameOfArchitecture(architecture()));
}

bool YCPUInfoHasCPUID()
{
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's helper tests the ID flag where that is needed (32-bit processors) and
    // answers the highest basic leaf, which is never 0 on a processor that has CPUID.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

bool YCPUID(uint32_t leaf, uint32_t subLeaf, uint32_t registers[4])
{
    // Cleared before any return, so a caller that ignores the result reads zeros rather than
    // leftover values.
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (!YCPUInfoHasCPUID()) return false;
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // The leaf isn't compared with the highest one here: true means that the instruction ran, not
    // that the processor knows the leaf.
    __cpuid_count(leaf, subLeaf, a, b, c, d);
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
    return true;
#else
    (void)leaf;
    (void)subLeaf;
    return false;
#endif
}
