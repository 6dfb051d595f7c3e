#include "RDP/encoding/Msusb.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include <memory>

namespace {

using halvane::test::fromHex;
using halvane::test::runPython;
using halvane::test::trimmed;

// Two interface descriptors (with 0 and 2 pipes) and the USB configuration descriptor after
// them, packed by Python's struct from the record layout.
const char* kRequest = "import struct\n"
                       "first = struct.pack(\"<HHBBxxI\", 12, 0, 1, 0, 0)\n"
                       "pipes = struct.pack(\"<HxxII\", 64, 4096, 1) + struct.pack(\"<HxxII\", 512, 65536, 2)\n"
                       "second = struct.pack(\"<HHBBxxI\", 36, 2, 2, 3, 2) + pipes\n"
                       "config = struct.pack(\"<BBHBBBBB\", 9, 2, 0x0120, 2, 7, 0, 0x80, 50)\n"
                       "print((first + second + config).hex())\n";

} // namespace

TEST(Msusb, RequestReadsAndAnswerWritesInTheWireLayouts)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> request = fromHex(trimmed(runPython(kRequest, {})));
    ASSERT_EQ(request.size(), 12u + 36 + 9);

    MSUSB_CONFIG_DESCRIPTOR* config = msusb_msconfig_read(request.data(), uint32_t(request.size()), 2);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->wTotalLength, 0x0120);
    EXPECT_EQ(config->bConfigurationValue, 7);
    ASSERT_EQ(config->NumInterfaces, 2u);
    MSUSB_INTERFACE_DESCRIPTOR* second = config->MsInterfaces[1];
    EXPECT_EQ(second->InterfaceNumber, 2);
    EXPECT_EQ(second->AlternateSetting, 3);
    EXPECT_EQ(second->NumberOfPipesExpected, 2);
    ASSERT_EQ(second->NumberOfPipes, 2u);
    EXPECT_EQ(second->MsPipes[1]->MaximumTransferSize, 65536u);

    // The answer carries the handles and settings the channel fills in.
    config->ConfigurationHandle = 0xC0FFEE;
    second->InterfaceHandle = 0x1234;
    second->bInterfaceClass = 8;
    second->bInterfaceSubClass = 6;
    second->bInterfaceProtocol = 0x50;
    second->MsPipes[0]->PipeHandle = 0xAA;
    second->MsPipes[0]->bEndpointAddress = 0x81;
    second->MsPipes[0]->bInterval = 4;
    second->MsPipes[0]->PipeType = 2;
    std::vector<uint8_t> answer(msusb_msconfig_write_size(config));
    int offset = 0;
    msusb_msconfig_write(config, answer.data(), &offset);
    EXPECT_EQ(offset, 8 + 16 + 16 + 2 * 20);
    ASSERT_EQ(size_t(offset), answer.size());

    const std::string fields = trimmed(runPython(
        "import struct, sys\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "handle, count = struct.unpack_from(\"<II\", data, 0)\n"
        "out = [hex(handle), count]\n"
        "at = 8\n"
        "for i in range(count):\n"
        "    f = struct.unpack_from(\"<HBBBBBBII\", data, at)\n"
        "    out.append(f)\n"
        "    at += 16\n"
        "    for k in range(f[8]):\n"
        "        out.append(struct.unpack_from(\"<HBBB3xIII\", data, at))\n"
        "        at += 20\n"
        "print(out, at == len(data))\n",
        answer));
    EXPECT_EQ(fields, "['0xc0ffee', 2, (12, 1, 0, 0, 0, 0, 0, 0, 0), (36, 2, 3, 8, 6, 80, 0, 4660, 2), "
                      "(64, 129, 4, 2, 170, 4096, 1), (512, 0, 0, 0, 0, 65536, 2)] True");
    msusb_msconfig_free(config);
}

TEST(Msusb, InterfaceWithoutPipesReads12BytesAndWrites16)
{
    const uint8_t bytes[12] = {12, 0, 0, 0, 5, 1, 0, 0, 0, 0, 0, 0};
    int offset = 0;
    MSUSB_INTERFACE_DESCRIPTOR* interface = msusb_msinterface_read(bytes, sizeof bytes, &offset);
    ASSERT_NE(interface, nullptr);
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(interface->InterfaceNumber, 5);
    uint8_t out[16];
    offset = 0;
    msusb_msinterface_write(interface, out, &offset);
    EXPECT_EQ(offset, 16);
    msusb_msinterface_free(interface);
}

TEST(Msusb, DataShorterThanItsCountsGivesNull)
{
    std::vector<uint8_t> onePipe = {24, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 64, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 0};
    std::vector<uint8_t> withConfig = onePipe;
    withConfig.insert(withConfig.end(), {9, 2, 0x20, 0, 1, 1, 0, 0x80, 50});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t interfaces;
    } cases[] = {
        {"pipe cut", std::vector<uint8_t>(onePipe.begin(), onePipe.end() - 1), 1},
        {"no configuration after the interfaces", onePipe, 1},
        {"configuration cut", std::vector<uint8_t>(withConfig.begin(), withConfig.end() - 4), 1},
        {"more interfaces than bytes", withConfig, 1000000},
        {"a length running past the end", {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        // An exactly sized copy, so the sanitizer sees any read past the size.
        std::vector<uint8_t> exact(c.bytes);
        EXPECT_EQ(msusb_msconfig_read(exact.data(), uint32_t(exact.size()), c.interfaces), nullptr) << c.what;
    }
    MSUSB_CONFIG_DESCRIPTOR* config = msusb_msconfig_read(withConfig.data(), uint32_t(withConfig.size()), 1);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->MsInterfaces[0]->MsPipes[0]->PipeFlags, 3u);
    msusb_msconfig_free(config);

    int offset = 20; // an interface read at a late offset
    EXPECT_EQ(msusb_msinterface_read(onePipe.data(), uint32_t(onePipe.size()), &offset), nullptr);
    EXPECT_EQ(offset, 20);
}

TEST(Msusb, ReplaceAndFree)
{
    MSUSB_CONFIG_DESCRIPTOR* config = msusb_msconfig_new();
    msusb_msconfig_free(config); // no interface array: only the configuration
    msusb_msconfig_free(nullptr);

    const uint8_t bytes[36] = {36, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    int offset = 0;
    MSUSB_INTERFACE_DESCRIPTOR* interface = msusb_msinterface_read(bytes, sizeof bytes, &offset);
    ASSERT_NE(interface, nullptr);
    // The old pipes are freed up to the first null entry: blank the second, free it ourselves.
    free(interface->MsPipes[1]);
    interface->MsPipes[1] = nullptr;
    auto** pipes = static_cast<MSUSB_PIPE_DESCRIPTOR**>(calloc(2, sizeof(void*)));
    pipes[0] = static_cast<MSUSB_PIPE_DESCRIPTOR*>(calloc(1, sizeof(MSUSB_PIPE_DESCRIPTOR)));
    pipes[0]->MaximumPacketSize = 8;
    msusb_mspipes_replace(interface, pipes, 1);
    EXPECT_EQ(interface->NumberOfPipes, 1u);
    EXPECT_EQ(interface->MsPipes[0]->MaximumPacketSize, 8);

    config = msusb_msconfig_new();
    config->MsInterfaces = static_cast<MSUSB_INTERFACE_DESCRIPTOR**>(calloc(1, sizeof(void*)));
    config->NumInterfaces = 1;
    offset = 0;
    config->MsInterfaces[0] = msusb_msinterface_read(bytes, sizeof bytes, &offset);
    EXPECT_TRUE(msusb_msinterface_replace(config, 0, interface)); // the old one is freed
    EXPECT_EQ(config->MsInterfaces[0], interface);
    EXPECT_FALSE(msusb_msinterface_replace(config, 1, nullptr));
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    msusb_msconfig_dump(config);
    const std::string dump = diagnostics->messagesOf("hrdp.encoding");
    EXPECT_EQ(dump.rfind("=================MsConfig:========================\n", 0), 0u);
    EXPECT_NE(dump.find("\t\tMaximumPacketSize: 0x8\n"), std::string::npos);
    EXPECT_NE(dump.find("\n" + std::string(50, '=') + "\n"), std::string::npos);
    msusb_msconfig_free(config); // the leak checker sees what was not freed
}
