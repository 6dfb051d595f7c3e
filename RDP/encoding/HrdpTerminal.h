#pragma once
// Reading a passphrase from the terminal without echo, and the signal handlers that put the
// terminal back when the program is stopped or killed while echo is off. Both share the process's
// saved terminal settings.

#include "RDP/portability/WinTypes.h"

#include <cstddef>

// Reads up to a newline or the end of input, keeping at most size - 1 characters, from the
// controlling terminal (or, without one, standard input with the prompt on standard error; from
// standard input when fromStdin is set). Null with errno set on failure (EINVAL for size 0).
char* hrdp_passphrase_read(const char* prompt, char* buffer, size_t size, BOOL fromStdin);
// Installs the terminal-restoring handler for the fatal and stopping signals not ignored now.
int hrdp_handle_signals();
