#include "RDP/encoding/Msusb.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <cstdlib>

namespace {

uint16_t get16(const BYTE* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t get32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void put8(BYTE* buffer, int* offset, uint8_t v) { buffer[(*offset)++] = v; }
void put16(BYTE* buffer, int* offset, uint16_t v)
{
    put8(buffer, offset, uint8_t(v));
    put8(buffer, offset, uint8_t(v >> 8));
}
void put32(BYTE* buffer, int* offset, uint32_t v)
{
    put16(buffer, offset, uint16_t(v));
    put16(buffer, offset, uint16_t(v >> 16));
}

// Up to the first null entry, and never past the count the interface names.
void freePipes(MSUSB_PIPE_DESCRIPTOR** pipes, uint32_t count)
{
    if (!pipes) return;
    for (uint32_t i = 0; i < count && pipes[i]; i++) free(pipes[i]);
    free(pipes);
}

} // namespace

MSUSB_CONFIG_DESCRIPTOR* msusb_msconfig_new()
{
    return static_cast<MSUSB_CONFIG_DESCRIPTOR*>(calloc(1, sizeof(MSUSB_CONFIG_DESCRIPTOR)));
}

void msusb_msinterface_free(MSUSB_INTERFACE_DESCRIPTOR* interface)
{
    if (!interface) return;
    freePipes(interface->MsPipes, interface->NumberOfPipes);
    free(interface);
}

void msusb_msconfig_free(MSUSB_CONFIG_DESCRIPTOR* config)
{
    if (!config) return;
    if (config->MsInterfaces) {
        for (uint32_t i = 0; i < config->NumInterfaces; i++) msusb_msinterface_free(config->MsInterfaces[i]);
        free(config->MsInterfaces);
    }
    free(config);
}

MSUSB_INTERFACE_DESCRIPTOR* msusb_msinterface_read(const BYTE* data, uint32_t size, int* offset)
{
    if (*offset < 0 || uint64_t(*offset) + 12 > size) return nullptr;
    const BYTE* p = data + *offset;
    const uint32_t pipes = get32(p + 8);
    if (uint64_t(*offset) + 12 + uint64_t(pipes) * 12 > size) return nullptr;
    auto* interface = static_cast<MSUSB_INTERFACE_DESCRIPTOR*>(calloc(1, sizeof(MSUSB_INTERFACE_DESCRIPTOR)));
    if (!interface) return nullptr;
    interface->MsPipes = static_cast<MSUSB_PIPE_DESCRIPTOR**>(calloc(size_t(pipes) + 1, sizeof(void*)));
    if (!interface->MsPipes) {
        msusb_msinterface_free(interface);
        return nullptr;
    }
    interface->Length = get16(p);
    interface->NumberOfPipesExpected = get16(p + 2);
    interface->InterfaceNumber = p[4];
    interface->AlternateSetting = p[5];
    interface->NumberOfPipes = pipes; // the array's entries stay null until each pipe is read
    for (uint32_t i = 0; i < pipes; i++) {
        const BYTE* q = p + 12 + 12 * size_t(i);
        auto* pipe = static_cast<MSUSB_PIPE_DESCRIPTOR*>(calloc(1, sizeof(MSUSB_PIPE_DESCRIPTOR)));
        if (!pipe) {
            msusb_msinterface_free(interface);
            return nullptr;
        }
        pipe->MaximumPacketSize = get16(q);
        pipe->MaximumTransferSize = get32(q + 4);
        pipe->PipeFlags = get32(q + 8);
        interface->MsPipes[i] = pipe;
    }
    *offset += int(12 + 12 * pipes);
    return interface;
}

MSUSB_CONFIG_DESCRIPTOR* msusb_msconfig_read(const BYTE* data, uint32_t size, uint32_t numInterfaces)
{
    // Every interface descriptor takes at least 12 bytes: a count beyond that is no request.
    if (uint64_t(numInterfaces) * 12 > size) return nullptr;
    uint64_t walk = 0;
    for (uint32_t i = 0; i < numInterfaces; i++) {
        if (walk + 2 > size) return nullptr;
        walk += get16(data + walk);
    }
    if (walk + 6 > size) return nullptr;
    MSUSB_CONFIG_DESCRIPTOR* config = msusb_msconfig_new();
    if (!config) return nullptr;
    config->wTotalLength = get16(data + walk + 2);
    config->bConfigurationValue = data[walk + 5];
    config->MsInterfaces = static_cast<MSUSB_INTERFACE_DESCRIPTOR**>(calloc(numInterfaces ? numInterfaces : 1, sizeof(void*)));
    if (!config->MsInterfaces) {
        msusb_msconfig_free(config);
        return nullptr;
    }
    config->NumInterfaces = numInterfaces;
    int offset = 0;
    for (uint32_t i = 0; i < numInterfaces; i++) {
        config->MsInterfaces[i] = msusb_msinterface_read(data, size, &offset);
        if (!config->MsInterfaces[i]) {
            msusb_msconfig_free(config);
            return nullptr;
        }
    }
    return config;
}

uint32_t msusb_msinterface_write_size(const MSUSB_INTERFACE_DESCRIPTOR* interface)
{
    return 16 + 20 * interface->NumberOfPipes;
}

uint32_t msusb_msconfig_write_size(const MSUSB_CONFIG_DESCRIPTOR* config)
{
    uint32_t size = 8;
    for (uint32_t i = 0; i < config->NumInterfaces; i++) size += msusb_msinterface_write_size(config->MsInterfaces[i]);
    return size;
}

void msusb_msinterface_write(const MSUSB_INTERFACE_DESCRIPTOR* interface, BYTE* buffer, int* offset)
{
    put16(buffer, offset, interface->Length);
    put8(buffer, offset, interface->InterfaceNumber);
    put8(buffer, offset, interface->AlternateSetting);
    put8(buffer, offset, interface->bInterfaceClass);
    put8(buffer, offset, interface->bInterfaceSubClass);
    put8(buffer, offset, interface->bInterfaceProtocol);
    put8(buffer, offset, 0);
    put32(buffer, offset, interface->InterfaceHandle);
    put32(buffer, offset, interface->NumberOfPipes);
    for (uint32_t i = 0; i < interface->NumberOfPipes; i++) {
        const MSUSB_PIPE_DESCRIPTOR* pipe = interface->MsPipes[i];
        put16(buffer, offset, pipe->MaximumPacketSize);
        put8(buffer, offset, pipe->bEndpointAddress);
        put8(buffer, offset, pipe->bInterval);
        put8(buffer, offset, pipe->PipeType);
        for (int k = 0; k < 3; k++) put8(buffer, offset, 0);
        put32(buffer, offset, pipe->PipeHandle);
        put32(buffer, offset, pipe->MaximumTransferSize);
        put32(buffer, offset, pipe->PipeFlags);
    }
}

void msusb_msconfig_write(const MSUSB_CONFIG_DESCRIPTOR* config, BYTE* buffer, int* offset)
{
    put32(buffer, offset, config->ConfigurationHandle);
    put32(buffer, offset, config->NumInterfaces);
    for (uint32_t i = 0; i < config->NumInterfaces; i++) msusb_msinterface_write(config->MsInterfaces[i], buffer, offset);
}

void msusb_mspipes_replace(MSUSB_INTERFACE_DESCRIPTOR* interface, MSUSB_PIPE_DESCRIPTOR** pipes, uint32_t count)
{
    freePipes(interface->MsPipes, interface->NumberOfPipes);
    interface->MsPipes = pipes;
    interface->NumberOfPipes = count;
}

BOOL msusb_msinterface_replace(MSUSB_CONFIG_DESCRIPTOR* config, uint32_t index, MSUSB_INTERFACE_DESCRIPTOR* interface)
{
    if (!config->MsInterfaces || index >= config->NumInterfaces) return FALSE;
    msusb_msinterface_free(config->MsInterfaces[index]);
    config->MsInterfaces[index] = interface;
    return TRUE;
}

void msusb_msconfig_dump(const MSUSB_CONFIG_DESCRIPTOR* config)
{
    wpl_log("hrdp.encoding", kYLogLevelDebug, "=================MsConfig:========================\n");
    wpl_log("hrdp.encoding", kYLogLevelDebug, "wTotalLength:%d\n", config->wTotalLength);
    wpl_log("hrdp.encoding", kYLogLevelDebug, "bConfigurationValue:%d\n", config->bConfigurationValue);
    wpl_log("hrdp.encoding", kYLogLevelDebug, "ConfigurationHandle:0x%x\n", config->ConfigurationHandle);
    wpl_log("hrdp.encoding", kYLogLevelDebug, "InitCompleted:%d\n", config->InitCompleted);
    wpl_log("hrdp.encoding", kYLogLevelDebug, "MsOutSize:%d\n", config->MsOutSize);
    wpl_log("hrdp.encoding", kYLogLevelDebug, "NumInterfaces:%d\n\n", config->NumInterfaces);
    for (uint32_t i = 0; i < config->NumInterfaces; i++) {
        const MSUSB_INTERFACE_DESCRIPTOR* f = config->MsInterfaces[i];
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tInterfase: %d\n", f->InterfaceNumber);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tLength: %d\n", f->Length);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tNumberOfPipesExpected: %d\n", f->NumberOfPipesExpected);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tAlternateSetting: %d\n", f->AlternateSetting);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tNumberOfPipes: %d\n", f->NumberOfPipes);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tInterfaceHandle: 0x%x\n", f->InterfaceHandle);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tbInterfaceClass: 0x%x\n", f->bInterfaceClass);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tbInterfaceSubClass: 0x%x\n", f->bInterfaceSubClass);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tbInterfaceProtocol: 0x%x\n", f->bInterfaceProtocol);
        wpl_log("hrdp.encoding", kYLogLevelDebug, "\tInitCompleted: %d\n\n", f->InitCompleted);
        for (uint32_t k = 0; k < f->NumberOfPipes; k++) {
            const MSUSB_PIPE_DESCRIPTOR* p = f->MsPipes[k];
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tPipe: %d\n", k);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tMaximumPacketSize: 0x%x\n", p->MaximumPacketSize);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tMaximumTransferSize: 0x%x\n", p->MaximumTransferSize);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tPipeFlags: 0x%x\n", p->PipeFlags);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tPipeHandle: 0x%x\n", p->PipeHandle);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tbEndpointAddress: 0x%x\n", p->bEndpointAddress);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tbInterval: %d\n", p->bInterval);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tPipeType: 0x%x\n", p->PipeType);
            wpl_log("hrdp.encoding", kYLogLevelDebug, "\t\tInitCompleted: %d\n\n", p->InitCompleted);
        }
    }
    wpl_log("hrdp.encoding", kYLogLevelDebug, "==================================================\n");
}
