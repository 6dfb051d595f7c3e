#pragma once
// Makes the kernel's random generator fail for the calling thread, so that a test can show what
// code does without random bytes: a seccomp filter answers every getrandom() of this thread (and
// of any thread or process it starts afterwards) with EIO, for the rest of the thread's life.
// Other threads of the program are not touched.

namespace halvane::test {

// False when seccomp filters are not available here.
bool failGetrandomOnThisThread();

} // namespace halvane::test
