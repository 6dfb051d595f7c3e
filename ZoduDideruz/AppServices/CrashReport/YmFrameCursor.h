#pragma once
// Walks one thread's stack by frame pointer (x86-64), from a machine context's registers. Stack
// words are read with process_vm_readv, so a frame pointer into unmapped memory gives an error
// result instead of a second fault.

#include <cstddef>
#include <cstdint>
#include <sys/ucontext.h>

enum : int {
    kYmFrameOK = 0,
    kYmFrameEnd = 2,          // the next frame pointer is zero
    kYmFrameBad = 3,          // the stack can't be read, or the next frame pointer is not above
    kYmFrameNoRegister = 4,   // that register is not known on this frame
    kYmFrameNoThread = 6,     // the thread's state could not be fetched
};

// The registers of the dump, in its order.
inline constexpr int kYmCrashRegisterCount = 19;
inline constexpr int kYmCrashRegisterRIP = 14;
extern const char* const kYmCrashRegisterNames[kYmCrashRegisterCount];

class YmFrameCursor {
public:
    // Takes a copy of the registers; always kYmFrameOK.
    int initWithRegisters(const greg_t (&registers)[NGREG]);
    // The first call makes the context's own rip the frame; each later one steps to the caller.
    int next();
    // Index in the dump's order. The first frame knows every register, later ones only rip.
    int getRegister(int index, uint64_t* value) const;

private:
    greg_t registers_[NGREG] = {};
    bool firstPending_ = true;
    bool stepped_ = false;
    uint64_t frame_[2] = {};   // saved frame pointer, return address
};

// Reads bytes of this process's memory without faulting; false when any of them can't be read.
bool ymReadOwnMemory(uint64_t address, void* out, size_t length);
