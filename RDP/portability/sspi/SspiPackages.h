#pragma once
// What the generic entry points know of the packages: their function tables, and the records
// the packages share.

#include "RDP/portability/sspi/Sspi.h"

extern const SecurityFunctionTableA NTLM_SecurityFunctionTableA;
extern const SecurityFunctionTableW NTLM_SecurityFunctionTableW;
extern const SecurityFunctionTableA CREDSSP_SecurityFunctionTableA;
extern const SecurityFunctionTableW CREDSSP_SecurityFunctionTableW;
extern const SecurityFunctionTableA SCHANNEL_SecurityFunctionTableA;
extern const SecurityFunctionTableW SCHANNEL_SecurityFunctionTableW;

// A zeroed record the size of an identity, into which a package copies the caller's identity
// structure (its strings stay the caller's).
SEC_WINNT_AUTH_IDENTITY* credentials_record_new();
void credentials_record_free(SEC_WINNT_AUTH_IDENTITY* record);

// A UTF-16 copy of a UTF-8 string (the caller frees it), null for null or ill-formed text.
WCHAR* sspi_to_unicode(const char* text);

// The entry points every package table shares that do nothing.
SECURITY_STATUS sspi_nothing_to_do(PCtxtHandle context);
