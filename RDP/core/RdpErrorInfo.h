#pragma once
// The names of the server's error-information codes (Set Error Info PDU), which become the
// connection's last error text.

#include <cstdint>

// The standard name of the code, or null when the table does not hold it. Where the table names
// a code twice, the first row wins.
const char* rdp_error_info_name(uint32_t code);
