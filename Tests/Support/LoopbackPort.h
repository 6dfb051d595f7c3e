#pragma once
// Ports for servers a test starts on 127.0.0.1.
//
// Test programs run side by side, and every one of them picks ports for the servers it starts.
// A port the kernel handed out for bind(0) and that was closed again is free for anyone: the next
// bind(0) or the next outgoing connection of another test may get it before the server binds it,
// and the test then talks to a stranger. So the ports come from below the kernel's ephemeral
// range, where the kernel hands out nothing by itself, and each one is claimed with a lock file
// held until the test program ends, so no two test programs (and no two servers of one program)
// get the same port.

namespace halvane::test {

// A TCP port on 127.0.0.1 that binds now and that no other test program holds.
int freeLoopbackPort();

} // namespace halvane::test
