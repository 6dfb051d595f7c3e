#include "RDP/portability/NdrClient.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <memory>

namespace {

// A procedure with an explicit primitive handle, extensions and four parameters:
// [in] long, [in, unique] short*, [out] long*, and a long result.
const unsigned char kExplicitProcedure[] = {
    0x00, 0x48, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x28, 0x00, // Oi header: procedure 3, stack 0x28
    0x32, 0x48, 0x00, 0x00, 0x00, 0x00,                         // explicit handle description
    0x08, 0x00, 0x24, 0x00, 0x46, 0x04,                         // Oi2 header: 8, 36, flags, 4 parameters
    0x08, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // extension of 8 bytes
    0x48, 0x00, 0x08, 0x00, 0x08, 0x00,                         // #0 [in] FC_LONG
    0x0B, 0x00, 0x10, 0x00, 0x00, 0x00,                         // #1 [in] type at 0
    0x50, 0x21, 0x18, 0x00, 0x08, 0x00,                         // #2 [out] simple ref FC_LONG
    0x70, 0x00, 0x20, 0x00, 0x08, 0x00,                         // #3 result FC_LONG
};

// An implicit handle and three [in] parameters: a reference to a 12-byte structure, a
// conformant string and a complex structure passed by pointer.
const unsigned char kImplicitProcedure[] = {
    0x32, 0x48, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, // Oi header: procedure 1, stack 0x18
    0x00, 0x00, 0x08, 0x00, 0x02, 0x03,                         // Oi2 header: 0, 8, ClientMustSize, 3
    0x0B, 0x00, 0x00, 0x00, 0x00, 0x00,                         // #0 type at 0
    0x0B, 0x00, 0x08, 0x00, 0x0C, 0x00,                         // #1 type at 12
    0x0B, 0x00, 0x10, 0x00, 0x0E, 0x00,                         // #2 type at 14
};

const unsigned char kTypes[] = {
    0x12, 0x08, 0x06, 0x5C,                         // 0: FC_UP to a simple FC_SHORT (for the first procedure)
    0x15, 0x03, 0x0C, 0x00, 0x08, 0x08, 0x08, 0x5B, // 4: FC_STRUCT, 4-aligned, 12 bytes
    0x22, 0x5C,                                     // 12: FC_C_CSTRING
    0x1A, 0x03, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, // 14: FC_BOGUS_STRUCT, 4-aligned, no array, no pointers
    0x08, 0x39, 0x0B, 0x3D, 0x5B,                   //     long, align 8, hyper, one pad byte
};

const unsigned char kReferenceToStruct[] = {0x11, 0x00, 0x02, 0x00}; // FC_RP, offset 2 ahead: kTypes[4]

std::string call(const MIDL_STUB_DESC& stub, const unsigned char* format, void* a0, void* a1, void* a2, void* a3,
                 void* a4)
{
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(NdrClientCall2(&stub, format, a0, a1, a2, a3, a4).Simple, 0);
    return diagnostics->messagesOf("hrdp.portability");
}

} // namespace

TEST(NdrClient, DescribesAnExplicitHandleProcedureAndSizesItsInputs)
{
    MIDL_STUB_DESC stub{};
    stub.pFormatTypes = kTypes;
    short value = 7;
    long out = 0;
    const std::string header = "Oi Header: HandleType: 0x00 OiFlags: 0x48 ProcNum: 3 StackSize: 0x0028\n"
                               "Explicit Handle\n"
                               "Oi2 Header: Oi2Flags: 0x46, NumberParams: 4 ClientBufferSize: 8 ServerBufferSize: 36\n"
                               "Oi2Flags: ClientMustSize, HasReturn, HasExtensions, \n"
                               "Extensions: Size: 8, flags2: 0x01\n"
                               "ExtFlags: HasNewCorrDesc, \n"
                               "Params = \n{\n"
                               "\t#0\t type FC_LONG (0x08) IsBaseType, IsIn, \n"
                               "\t#1\t type FC_UP (0x12) IsIn, MustFree, MustSize, \n"
                               "\t#2\t type FC_LONG (0x08) ServerAllocSize, IsSimpleRef, IsBaseType, IsOut, \n"
                               "\t#3\t type FC_LONG (0x08) IsBaseType, IsReturn, IsOut, \n"
                               "}\n";
    // long 4, the unique pointer 4, its short 2.
    EXPECT_EQ(call(stub, kExplicitProcedure, nullptr, reinterpret_cast<void*>(5), &value, &out, nullptr),
              header + "stubMsg BufferLength: 10\n");
    EXPECT_EQ(out, 0); // output parameters are not touched
    // A null unique pointer adds only itself.
    EXPECT_EQ(call(stub, kExplicitProcedure, nullptr, reinterpret_cast<void*>(5), nullptr, &out, nullptr),
              header + "stubMsg BufferLength: 8\n");
}

TEST(NdrClient, SizesStructuresAndWarnsAboutWhatItCannotSize)
{
    unsigned char types[sizeof kTypes];
    memcpy(types, kTypes, sizeof types);
    memcpy(types, kReferenceToStruct, sizeof kReferenceToStruct);
    MIDL_STUB_DESC stub{};
    stub.pFormatTypes = types;
    int structure[3] = {1, 2, 3};
    long long complex[2] = {};
    const std::string output = call(stub, kImplicitProcedure, structure, const_cast<char*>("text"), complex, nullptr,
                                    nullptr);
    EXPECT_EQ(output, "Oi Header: HandleType: 0x32 OiFlags: 0x48 ProcNum: 1 StackSize: 0x0018\n"
                      "Implicit Handle\n"
                      "Oi2 Header: Oi2Flags: 0x02, NumberParams: 3 ClientBufferSize: 0 ServerBufferSize: 8\n"
                      "Oi2Flags: ClientMustSize, \n"
                      "Params = \n{\n"
                      "\t#0\t type FC_RP (0x11) IsIn, MustFree, MustSize, \n"
                      "warning: NdrSimpleStructBufferSize unimplemented\n"
                      "\t#1\t type FC_C_CSTRING (0x22) IsIn, MustFree, MustSize, \n"
                      "warning: NdrConformantStringBufferSize unimplemented\n"
                      "\t#2\t type FC_BOGUS_STRUCT (0x1A) IsIn, MustFree, MustSize, \n"
                      "}\n"
                      "stubMsg BufferLength: 29\n"); // 12 + (4, aligned to 8, 8, 1)
}

TEST(NdrClient, FormatCharNames)
{
    EXPECT_STREQ(NdrFormatCharName(0x01), "FC_BYTE");
    EXPECT_STREQ(NdrFormatCharName(0x30), "FC_BIND_CONTEXT");
    EXPECT_STREQ(NdrFormatCharName(0x5C), "FC_PAD");
    EXPECT_STREQ(NdrFormatCharName(0x77), "FC_SPLIT_MULT_2");
    EXPECT_STREQ(NdrFormatCharName(0x60), "FC_UNKNOWN");
}
