#pragma once
// Socket helpers of the stack's exported interface: a local-domain connection and plain
// non-blocking reads and writes. System errors are printed through the system error printer.

#include "RDP/portability/WinTypes.h"

#include <cstddef>

// A stream socket connected to the path; -1 when it fails or the path does not fit the address
// (it is never cut).
int hrdp_uds_connect(const char* path);
// Bytes read; 0 when the call would block; -1 at the end of the stream or on an error.
int hrdp_tcp_read(int socket, BYTE* buffer, size_t size);
// Bytes sent; 0 when it would block; -1 on an error.
int hrdp_tcp_write(int socket, const BYTE* buffer, size_t size);
// Waits until the socket is readable; false for a socket number not above 0 or a failed wait.
BOOL hrdp_tcp_wait_read(int socket);
// Shuts both directions and closes, unless the socket is -1.
BOOL hrdp_tcp_disconnect(int socket);
BOOL hrdp_tcp_set_no_delay(int socket, BOOL flag);
int hrdp_wsa_startup();
int hrdp_wsa_cleanup();
