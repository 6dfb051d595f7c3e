#pragma once
// The NDR client engine as a diagnostic walker: NdrClientCall2 describes a procedure's Oi2
// format string on standard error and sizes its [in] parameters the way the marshaller would,
// without marshalling, sending or receiving anything. Its output parameters are not touched.

#include "RDP/portability/WinTypes.h"

using PFORMAT_STRING = const unsigned char*;

// The stub descriptor, in the platform's field order as far as the walker reads it.
struct MIDL_STUB_DESC {
    void* RpcInterfaceInformation;
    void* (*pfnAllocate)(size_t size);
    void (*pfnFree)(void* memory);
    void* ImplicitHandleInfo;
    const void* apfnNdrRundownRoutines;
    const void* aGenericBindingRoutinePairs;
    const void* apfnExprEval;
    const void* aXmitQuintuple;
    PFORMAT_STRING pFormatTypes;
};

// The engine's working record.
struct MIDL_STUB_MESSAGE {
    DWORD BufferLength;
    BYTE* Memory;             // the structure being sized
    void** StackTop;          // the argument block, pointer-width slots
    const MIDL_STUB_DESC* StubDesc;
    ULONG_PTR MaxCount;       // conformance
    DWORD ActualCount;        // variance
    BOOL IgnoreEmbeddedPointers; // set while a complex structure is measured
    DWORD SavedBufferLength;
    BYTE CorrDespIncrement;   // 4, or 6 with new correlation descriptors
};

union CLIENT_CALL_RETURN {
    void* Pointer;
    LONG_PTR Simple;
};

// The arguments are pointer-width values, one per 8 bytes of the procedure's stack size. The
// result is 0.
CLIENT_CALL_RETURN NdrClientCall2(const MIDL_STUB_DESC* stub, PFORMAT_STRING format, ...);
// The published name of a format character ("FC_LONG"), or "FC_UNKNOWN".
const char* NdrFormatCharName(BYTE code);
