#pragma once
// The processor architecture and its multimedia instruction sets, for picking code paths and
// reporting the machine. A class-factory service: the platform back end registers under
// "YCPUInfo"; code asks for the shared instance.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YClassFactory;

inline constexpr int32_t kYCPUArchitectureX86 = 1;
inline constexpr int32_t kYCPUArchitectureX86_64 = 2;
inline constexpr int32_t kYCPUArchitectureARM = 3;
inline constexpr int32_t kYCPUArchitectureARM64 = 4;
inline constexpr int32_t kYCPUArchitecture68k = 5;

class YCPUInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The shared instance of the shared factory; null when no back end is registered.
    static YSmartPtr<YCPUInfo> sharedInfo();
    static YSmartPtr<YCPUInfo> sharedInfoWithFactory(YClassFactory* factory);
    // "x86", "x86_64", "ARM", "ARM64", "68k"; "Unknown" for any other code.
    static const char* nameOfArchitecture(int32_t code);

    void* cast(YClassName name) const override;

    virtual int32_t architecture() const = 0;
    virtual YSmartPtr<YString> architectureName() const;
    // Without a back end that knows better, no instruction set is claimed.
    virtual bool hasMMX() const { return false; }
    virtual bool hasSSE() const { return false; }
    virtual bool hasSSE2() const { return false; }
    virtual bool hasMMXExtensions() const { return false; }
    virtual bool has3DNow() const { return false; }
    virtual bool has3DNowExtensions() const { return false; }
};

// True when the processor has the CPUID instruction (never on a processor that is not x86).
bool YCPUInfoHasCPUID();
// Runs CPUID and stores EAX, EBX, ECX, EDX; false (registers zeroed) where there is no CPUID.
bool YCPUID(uint32_t leaf, uint32_t subLeaf, uint32_t registers[4]);
