#include "ZoduDideruz/AppServices/CrashReport/YmFrameCursor.h"

#include <sys/uio.h>
#include <unistd.h>

const char* const kYmCrashRegisterNames[kYmCrashRegisterCount] = {
    "rax", "rbx", "rcx", "rdx", "rdi", "rsi", "rbp", "rsp", "r10", "r11",
    "r12", "r13", "r14", "r15", "rip", "rflags", "cs", "fs", "gs",
};

namespace {

// The machine context's slot of each general register of the dump (cs, fs and gs share one).
const int kGeneralSlots[16] = {
    REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RDI, REG_RSI, REG_RBP, REG_RSP,
    REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP, REG_EFL,
};

} // namespace

bool ymReadOwnMemory(uint64_t address, void* out, size_t length)
{
    iovec local{out, length};
    iovec remote{reinterpret_cast<void*>(address), length};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(length);
}

int YmFrameCursor::initWithRegisters(const greg_t (&registers)[NGREG])
{
    for (int i = 0; i < NGREG; ++i)
        registers_[i] = registers[i];
    firstPending_ = true;
    stepped_ = false;
    frame_[0] = frame_[1] = 0;
    return kYmFrameOK;
}

int YmFrameCursor::next()
{
    if (firstPending_) {
        firstPending_ = false;
        return kYmFrameOK;
    }
    uint64_t current = stepped_ ? frame_[0] : static_cast<uint64_t>(registers_[REG_RBP]);
    uint64_t words[2];
    if (!ymReadOwnMemory(current, words, sizeof words))
        return kYmFrameBad;
    if (words[0] == 0)
        return kYmFrameEnd;
    if (words[0] <= current)
        return kYmFrameBad;
    frame_[0] = words[0];
    frame_[1] = words[1];
    stepped_ = true;
    return kYmFrameOK;
}

int YmFrameCursor::getRegister(int index, uint64_t* value) const
{
    if (index < 0 || index >= kYmCrashRegisterCount)
        return kYmFrameNoRegister;
    if (stepped_) {
        if (index != kYmCrashRegisterRIP)
            return kYmFrameNoRegister;
        *value = frame_[1];
        return kYmFrameOK;
    }
    if (index < 16) {
        *value = static_cast<uint64_t>(registers_[kGeneralSlots[index]]);
        return kYmFrameOK;
    }
    // cs, gs and fs are packed in one slot, 16 bits each from the low end.
    uint64_t packed = static_cast<uint64_t>(registers_[REG_CSGSFS]);
    int shift = index == 16 ? 0 : index == 17 ? 32 : 16;
    *value = (packed >> shift) & 0xffff;
    return kYmFrameOK;
}
