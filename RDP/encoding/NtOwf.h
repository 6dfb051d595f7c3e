#pragma once
// The NT password hashes of NTLM: NTOWFv1 is the MD4 of the UTF-16 password, NTOWFv2 the
// HMAC-MD5 under it of the upper-cased user name and the domain as given, both UTF-16.
//
// Each writes 16 bytes into the out block, or into a new one (the caller frees it with free) when
// out is null, and returns it; null when the hash cannot be computed.

#include "RDP/portability/WinTypes.h"

// Lengths in bytes.
BYTE* NTOWFv1W(LPCWSTR password, UINT passwordLength, BYTE* out);
// The user name is upper-cased by Unicode's locale-independent mapping, whatever the process's
// locale: under a Turkish locale "i" still becomes "I", as the peer computes it. Null when both
// password and user are null, or the user name is not whole UTF-16 units.
BYTE* NTOWFv2W(LPCWSTR password, UINT passwordLength, LPCWSTR user, UINT userLength, LPCWSTR domain,
               UINT domainLength, BYTE* out);

// The same over UTF-8 strings (lengths in bytes), converted to UTF-16 first.
BYTE* NTOWFv1A(LPCSTR password, UINT passwordLength, BYTE* out);
BYTE* NTOWFv2A(LPCSTR password, UINT passwordLength, LPCSTR user, UINT userLength, LPCSTR domain,
               UINT domainLength, BYTE* out);
