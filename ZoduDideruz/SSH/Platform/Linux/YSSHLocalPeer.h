#pragma once
// Whether the client end of an accepted TCP connection on this machine is a socket of this very
// process: the kernel's connection tables (/proc/net/tcp and tcp6) give the inode of the socket
// whose local end is the accepted socket's peer and whose remote end is its local end, and that
// inode must be among this process's open descriptors. A client that already closed its socket
// can no longer be told apart and counts as foreign.

#include "ZoduDideruz/Sockets/YSocket.h"

#include <cstdint>
#include <string>

bool YSSHLocalPeerIsThisProcess(const YSocket* accepted);

// The inode of the table row (a /proc/net/tcp or tcp6 text) with these two ends, each written as
// the table writes it ("0100007F:1F90"), compared without regard to case; 0 when no row has them.
uint64_t YSSHLocalPeerInodeInTable(const std::string& table, const std::string& localEnd,
                                   const std::string& remoteEnd);
