#include "RDP/portability/NdrClient.h"
#include "RDP/portability/WinLog.h"

#include "RDP/portability/WinRpc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr BYTE FC_RP = 0x11, FC_FP = 0x14;
constexpr BYTE FC_STRUCT = 0x15, FC_PSTRUCT = 0x16, FC_BOGUS_STRUCT = 0x1A;
constexpr BYTE FC_BIND_CONTEXT = 0x30, FC_POINTER = 0x36, FC_ALIGNM2 = 0x37, FC_ALIGNM8 = 0x39;
constexpr BYTE FC_STRUCTPAD1 = 0x3D, FC_STRUCTPAD7 = 0x43;
constexpr BYTE FC_NO_REPEAT = 0x46, FC_FIXED_REPEAT = 0x47, FC_VARIABLE_REPEAT = 0x48;
constexpr BYTE FC_PP = 0x4B, FC_EMBEDDED_COMPLEX = 0x4C, FC_CALLBACK = 0x59, FC_END = 0x5B;
constexpr BYTE FC_SIMPLE_POINTER = 0x08, FC_POINTER_DEREF = 0x10;

const char* const kNames[] = {
    "FC_ZERO", "FC_BYTE", "FC_CHAR", "FC_SMALL", "FC_USMALL", "FC_WCHAR", "FC_SHORT", "FC_USHORT", "FC_LONG",
    "FC_ULONG", "FC_FLOAT", "FC_HYPER", "FC_DOUBLE", "FC_ENUM16", "FC_ENUM32", "FC_IGNORE", "FC_ERROR_STATUS_T",
    "FC_RP", "FC_UP", "FC_OP", "FC_FP", "FC_STRUCT", "FC_PSTRUCT", "FC_CSTRUCT", "FC_CPSTRUCT", "FC_CVSTRUCT",
    "FC_BOGUS_STRUCT", "FC_CARRAY", "FC_CVARRAY", "FC_SMFARRAY", "FC_LGFARRAY", "FC_SMVARRAY", "FC_LGVARRAY",
    "FC_BOGUS_ARRAY", "FC_C_CSTRING", "FC_C_BSTRING", "FC_C_SSTRING", "FC_C_WSTRING", "FC_CSTRING", "FC_BSTRING",
    "FC_SSTRING", "FC_WSTRING", "FC_ENCAPSULATED_UNION", "FC_NON_ENCAPSULATED_UNION", "FC_BYTE_COUNT_POINTER",
    "FC_TRANSMIT_AS", "FC_REPRESENT_AS", "FC_IP", "FC_BIND_CONTEXT", "FC_BIND_GENERIC", "FC_BIND_PRIMITIVE",
    "FC_AUTO_HANDLE", "FC_CALLBACK_HANDLE", "FC_UNUSED1", "FC_POINTER", "FC_ALIGNM2", "FC_ALIGNM4", "FC_ALIGNM8",
    "FC_UNUSED2", "FC_UNUSED3", "FC_UNUSED4", "FC_STRUCTPAD1", "FC_STRUCTPAD2", "FC_STRUCTPAD3", "FC_STRUCTPAD4",
    "FC_STRUCTPAD5", "FC_STRUCTPAD6", "FC_STRUCTPAD7", "FC_STRING_SIZED", "FC_UNUSED5", "FC_NO_REPEAT",
    "FC_FIXED_REPEAT", "FC_VARIABLE_REPEAT", "FC_FIXED_OFFSET", "FC_VARIABLE_OFFSET", "FC_PP",
    "FC_EMBEDDED_COMPLEX", "FC_IN_PARAM", "FC_IN_PARAM_BASETYPE", "FC_IN_PARAM_NO_FREE_INST", "FC_IN_OUT_PARAM",
    "FC_OUT_PARAM", "FC_RETURN_PARAM", "FC_RETURN_PARAM_BASETYPE", "FC_DEREFERENCE", "FC_DIV_2", "FC_MULT_2",
    "FC_ADD_1", "FC_SUB_1", "FC_CALLBACK", "FC_CONSTANT_IID", "FC_END", "FC_PAD"};

uint16_t u16(PFORMAT_STRING p) { return uint16_t(p[0] | p[1] << 8); }
int16_t i16(PFORMAT_STRING p) { return int16_t(u16(p)); }

void align(MIDL_STUB_MESSAGE* msg, DWORD boundary)
{
    msg->BufferLength = (msg->BufferLength + boundary - 1) & ~(boundary - 1);
}

// Bytes of a base type in the buffer (and its alignment); 0 for any other code.
DWORD baseTypeSize(BYTE code)
{
    if (code >= 0x01 && code <= 0x04) return 1;
    if ((code >= 0x05 && code <= 0x07) || code == 0x0D) return 2;
    if ((code >= 0x08 && code <= 0x0A) || code == 0x0E || code == 0xB8 || code == 0xB9) return 4;
    if (code == 0x0B || code == 0x0C || code == 0x10) return 8;
    return 0;
}

void sizeType(MIDL_STUB_MESSAGE* msg, BYTE* memory, PFORMAT_STRING format);

void sizeBaseType(MIDL_STUB_MESSAGE* msg, BYTE code)
{
    const DWORD size = baseTypeSize(code);
    align(msg, size);
    msg->BufferLength += size;
}

// A pointer whose value is `pointer`, described at format.
void sizePointer(MIDL_STUB_MESSAGE* msg, BYTE* pointer, PFORMAT_STRING format)
{
    const BYTE type = format[0], attributes = format[1];
    if (type == FC_FP) wpl_log("hrdp.portability", kYLogLevelDebug, "warning: FC_FP unimplemented\n");
    if (type != FC_RP) {
        align(msg, 4);
        msg->BufferLength += 4;
        if (!pointer) return;
    }
    if (attributes & FC_SIMPLE_POINTER) {
        sizeBaseType(msg, format[2]);
        return;
    }
    if (attributes & FC_POINTER_DEREF && pointer) pointer = *reinterpret_cast<BYTE**>(pointer);
    sizeType(msg, pointer, format + 2 + i16(format + 2));
}

// One pointer instance of a layout entry: memory offset, buffer offset, then its description.
PFORMAT_STRING sizeLayoutPointer(MIDL_STUB_MESSAGE* msg, BYTE* base, PFORMAT_STRING entry)
{
    BYTE* slot = base ? base + u16(entry) : nullptr;
    sizePointer(msg, slot ? *reinterpret_cast<BYTE**>(slot) : nullptr, entry + 4);
    return entry + 8;
}

// A pointer layout from FC_PP to FC_END.
void sizePointerLayout(MIDL_STUB_MESSAGE* msg, BYTE* memory, PFORMAT_STRING format)
{
    format += 2; // FC_PP, FC_PAD
    while (*format != FC_END) {
        if (*format == FC_NO_REPEAT) {
            format = sizeLayoutPointer(msg, memory, format + 2);
        } else if (*format == FC_FIXED_REPEAT || *format == FC_VARIABLE_REPEAT) {
            const bool fixed = *format == FC_FIXED_REPEAT;
            const DWORD iterations = fixed ? u16(format + 2) : DWORD(msg->MaxCount);
            PFORMAT_STRING p = fixed ? format + 4 : format + 2;
            const uint16_t increment = u16(p), arrayOffset = u16(p + 2), pointers = u16(p + 4);
            PFORMAT_STRING first = p + 6;
            for (DWORD i = 0; i < iterations; i++) {
                PFORMAT_STRING entry = first;
                BYTE* element = memory ? memory + arrayOffset + i * increment : nullptr;
                for (uint16_t k = 0; k < pointers; k++) entry = sizeLayoutPointer(msg, element, entry);
            }
            format = first + 8 * pointers;
        } else {
            RpcRaiseException(1766);
            return;
        }
    }
}

void sizeSimpleStruct(MIDL_STUB_MESSAGE* msg, BYTE* memory, PFORMAT_STRING format)
{
    align(msg, DWORD(format[1]) + 1);
    msg->BufferLength += u16(format + 2);
    if (format[0] == FC_PSTRUCT && format[4] == FC_PP && !msg->IgnoreEmbeddedPointers) {
        sizePointerLayout(msg, memory, format + 4);
    }
    wpl_log("hrdp.portability", kYLogLevelDebug, "warning: NdrSimpleStructBufferSize unimplemented\n");
}

// The buffer bytes of a complex structure's members, up to FC_END.
DWORD complexMemberSize(PFORMAT_STRING members)
{
    DWORD size = 0;
    for (; *members != FC_END; members++) {
        const BYTE code = *members;
        if (baseTypeSize(code)) {
            size += baseTypeSize(code);
        } else if (code == FC_POINTER) {
            size += 8;
        } else if (code >= FC_ALIGNM2 && code <= FC_ALIGNM8) {
            const DWORD boundary = 2u << (code - FC_ALIGNM2);
            size = (size + boundary - 1) & ~(boundary - 1);
        } else if (code >= FC_STRUCTPAD1 && code <= FC_STRUCTPAD7) {
            size += DWORD(code - FC_STRUCTPAD1 + 1);
        } else if (code == FC_EMBEDDED_COMPLEX) {
            wpl_log("hrdp.portability", kYLogLevelDebug, "warning: NdrComplexStructMemberSize FC_EMBEDDED_COMPLEX unimplemented\n");
            members += 3; // memory padding and the type offset
        } else {
            wpl_log("hrdp.portability", kYLogLevelDebug, "warning: NdrComplexStructMemberSize 0x%02X unimplemented\n", code);
        }
    }
    return size;
}

// A complex structure is measured with its pointers left out, then added.
void sizeComplexStruct(MIDL_STUB_MESSAGE* msg, PFORMAT_STRING format)
{
    if (format[0] != FC_BOGUS_STRUCT) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "error: expected FC_BOGUS_STRUCT, got 0x%02X\n", format[0]);
        return;
    }
    align(msg, DWORD(format[1]) + 1);
    const BOOL saved = msg->IgnoreEmbeddedPointers;
    msg->IgnoreEmbeddedPointers = TRUE;
    msg->SavedBufferLength = msg->BufferLength;
    msg->BufferLength += complexMemberSize(format + 8);
    msg->IgnoreEmbeddedPointers = saved;
    if (const int16_t arrayOffset = i16(format + 4)) {
        PFORMAT_STRING array = format + 4 + arrayOffset;
        // The array's conformance descriptor follows its header; its own sizing is not offered.
        if (array[4] == FC_CALLBACK || array[5] == FC_CALLBACK) {
            wpl_log("hrdp.portability", kYLogLevelDebug, "warning: NdrpComputeConformance FC_CALLBACK unimplemented\n");
        }
        wpl_log("hrdp.portability", kYLogLevelDebug, "warning: NdrComplexStructBufferSize array_type: 0x%02X unimplemented\n", array[0]);
    }
}

const char* unsizedWarning(BYTE code)
{
    switch (code) {
    case 0x2C: return "NdrByteCountPointerBufferSize";
    case 0x22: case 0x23: case 0x24: case 0x25: return "NdrConformantStringBufferSize";
    case 0x26: case 0x27: case 0x28: case 0x29: return "NdrNonConformantStringBufferSize";
    case 0x2A: return "NdrEncapsulatedUnionBufferSize";
    case 0x2B: return "NdrNonEncapsulatedUnionBufferSize";
    case 0x17: case 0x18: return "NdrConformantStructBufferSize";
    case 0x19: return "NdrConformantVaryingStructBufferSize";
    case 0x1B: return "NdrConformantArrayBufferSize";
    case 0x1C: return "NdrConformantVaryingArrayBufferSize";
    case 0x1D: case 0x1E: return "NdrFixedArrayBufferSize";
    case 0x1F: case 0x20: return "NdrVaryingArrayBufferSize";
    case 0x21: return "NdrComplexArrayBufferSize";
    case 0x31: return "NdrContextHandleBufferSize FC_BIND_GENERIC";
    case 0x32: return "NdrContextHandleBufferSize FC_BIND_PRIMITIVE";
    default: return nullptr;
    }
}

void sizeType(MIDL_STUB_MESSAGE* msg, BYTE* memory, PFORMAT_STRING format)
{
    const BYTE code = format[0];
    if (baseTypeSize(code)) {
        sizeBaseType(msg, code);
    } else if (code >= FC_RP && code <= FC_FP) {
        sizePointer(msg, memory, format);
    } else if (code == FC_BIND_CONTEXT) {
        align(msg, 4);
        msg->BufferLength += 20;
    } else if (code == FC_STRUCT || code == FC_PSTRUCT) {
        sizeSimpleStruct(msg, memory, format);
    } else if (code == FC_BOGUS_STRUCT) {
        sizeComplexStruct(msg, format);
    } else if (const char* name = unsizedWarning(code)) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "warning: %s unimplemented\n", name);
    }
}

std::string flagNames(BYTE flags, const std::pair<BYTE, const char*>* names, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; i++) {
        if (flags & names[i].first) out += std::string(names[i].second) + ", ";
    }
    return out;
}

std::string attributeNames(uint16_t attributes)
{
    static const std::pair<uint16_t, const char*> names[] = {
        {0x400, "SaveForAsyncFinish"}, {0x200, "IsDontCallFreeInst"}, {0x100, "IsSimpleRef"}, {0x80, "IsByValue"},
        {0x40, "IsBaseType"},          {0x20, "IsReturn"},           {0x10, "IsOut"},        {0x08, "IsIn"},
        {0x04, "IsPipe"},              {0x02, "MustFree"},           {0x01, "MustSize"}};
    std::string out = attributes & 0xE000 ? "ServerAllocSize, " : "";
    for (const auto& [bit, name] : names) {
        if (attributes & bit) out += std::string(name) + ", ";
    }
    return out;
}

// The procedure's header; returns the position of the parameter descriptors.
PFORMAT_STRING describeHeaders(PFORMAT_STRING format, BYTE* parameterCount, uint16_t* stackSize)
{
    *stackSize = u16(format + 8);
    wpl_log("hrdp.portability", kYLogLevelDebug, "Oi Header: HandleType: 0x%02X OiFlags: 0x%02X ProcNum: %d StackSize: 0x%04X\n", format[0],
            format[1], u16(format + 6), *stackSize);
    wpl_log("hrdp.portability", kYLogLevelDebug, format[0] ? "Implicit Handle\n" : "Explicit Handle\n");
    PFORMAT_STRING oi2 = format + (format[0] ? 10 : 16);
    const BYTE oi2Flags = oi2[4];
    *parameterCount = oi2[5];
    wpl_log("hrdp.portability", kYLogLevelDebug, "Oi2 Header: Oi2Flags: 0x%02X, NumberParams: %d ClientBufferSize: %d ServerBufferSize: %d\n",
            oi2Flags, *parameterCount, u16(oi2), u16(oi2 + 2));
    static const std::pair<BYTE, const char*> oi2Names[] = {{0x02, "ClientMustSize"}, {0x01, "ServerMustSize"},
                                                            {0x20, "HasAsyncUiid"},   {0x80, "HasAsyncHandle"},
                                                            {0x04, "HasReturn"},      {0x08, "HasPipes"},
                                                            {0x40, "HasExtensions"}};
    wpl_log("hrdp.portability", kYLogLevelDebug, "Oi2Flags: %s\n", flagNames(oi2Flags, oi2Names, 7).c_str());
    PFORMAT_STRING next = oi2 + 6;
    if (oi2Flags & 0x40) {
        const BYTE size = next[0], flags2 = next[1];
        wpl_log("hrdp.portability", kYLogLevelDebug, "Extensions: Size: %d, flags2: 0x%02X\n", size, flags2);
        static const std::pair<BYTE, const char*> extNames[] = {{0x01, "HasNewCorrDesc"},
                                                                {0x02, "ClientCorrCheck"},
                                                                {0x04, "ServerCorrCheck"},
                                                                {0x08, "HasNotify"},
                                                                {0x10, "HasNotify2"}};
        wpl_log("hrdp.portability", kYLogLevelDebug, "ExtFlags: %s\n", flagNames(flags2, extNames, 5).c_str());
        next += size;
    }
    return next;
}

} // namespace

const char* NdrFormatCharName(BYTE code)
{
    if (code < sizeof kNames / sizeof kNames[0]) return kNames[code];
    if (code == 0x75) return "FC_SPLIT_DEREFERENCE";
    if (code == 0x76) return "FC_SPLIT_DIV_2";
    if (code == 0x77) return "FC_SPLIT_MULT_2";
    return "FC_UNKNOWN";
}

CLIENT_CALL_RETURN NdrClientCall2(const MIDL_STUB_DESC* stub, PFORMAT_STRING format, ...)
{
    BYTE count;
    uint16_t stackSize;
    PFORMAT_STRING parameter = describeHeaders(format, &count, &stackSize);

    void* arguments[64] = {};
    va_list list;
    va_start(list, format);
    for (size_t i = 0; i < stackSize / 8 && i < 64; i++) arguments[i] = va_arg(list, void*);
    va_end(list);

    MIDL_STUB_MESSAGE msg{};
    msg.StackTop = arguments;
    msg.StubDesc = stub;
    wpl_log("hrdp.portability", kYLogLevelDebug, "Params = \n{\n");
    for (BYTE i = 0; i < count; i++, parameter += 6) {
        const uint16_t attributes = u16(parameter), offset = u16(parameter + 2);
        PFORMAT_STRING type = attributes & 0x40 ? parameter + 4 : stub->pFormatTypes + u16(parameter + 4);
        wpl_log("hrdp.portability", kYLogLevelDebug, "\t#%d\t type %s (0x%02X) %s", i, NdrFormatCharName(type[0]), type[0],
                attributeNames(attributes).c_str());
        if (attributes & 0x08) {
            BYTE* argument = offset / 8 < 64 ? static_cast<BYTE*>(arguments[offset / 8]) : nullptr;
            sizeType(&msg, argument, type);
        }
    }
    wpl_log("hrdp.portability", kYLogLevelDebug, "}\n");
    wpl_log("hrdp.portability", kYLogLevelDebug, "stubMsg BufferLength: %d\n", int(msg.BufferLength));
    CLIENT_CALL_RETURN result;
    result.Simple = 0;
    return result;
}
