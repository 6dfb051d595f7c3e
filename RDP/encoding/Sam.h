#pragma once
// The user table: a text file of stored password hashes, one entry a line
// "User:Domain:LmHash:NtHash:", each hash 32 hexadecimal digits or empty. Lines that are empty,
// one character long or start with '#' are skipped, and so are lines with fewer than four colons.
//
// The table holds password equivalents: opened for writing it is created readable by its owner
// alone (0600), and a symbolic link in its place is refused.

#include "RDP/portability/WinTypes.h"

#include <cstdio>

inline constexpr const char* kSamDefaultPath = "/etc/wpl/SAM";

struct SamTable {
    FILE* fp;
    char* line;   // the current line, inside buffer
    char* buffer; // the whole file, a line feed and a NUL
    BOOL readOnly;
};

struct SamEntry {
    LPSTR User;
    UINT UserLength;
    LPSTR Domain; // null when the line's domain is empty
    UINT DomainLength;
    BYTE LmHash[16]; // zero unless the line holds exactly 32 characters for it
    BYTE NtHash[16];
};

// Opens the table at path (the default one when null); null, logged (tag "Sam"), when it cannot.
SamTable* SamOpen(const char* path, BOOL readOnly);
// The first entry whose user is exactly the given name, the domain ignored; null when none.
SamEntry* SamLookupUserA(SamTable* table, LPCSTR user);
// The first entry whose user has exactly these UTF-16 bytes and, unless domainLength is 0, whose
// domain has exactly those.
SamEntry* SamLookupUserW(SamTable* table, LPCWSTR user, UINT userLength, LPCWSTR domain, UINT domainLength);
void SamFreeEntry(SamTable* table, SamEntry* entry); // null is ignored
// Releases the file contents read by the last lookup.
void SamResetBuffer(SamTable* table);
// Closes the file and frees the handle with its contents; null is ignored.
void SamClose(SamTable* table);
