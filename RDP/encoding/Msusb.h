#pragma once
// The USB configuration of a redirected device: a configuration with its interfaces, each with
// its pipes, read from the request that selects a configuration and written as the interface
// information that answers it. Multi-byte fields are little-endian.
//
// The readers are bounded by the size given: data shorter than its own counts and lengths gives
// null and nothing is read past the size.

#include "RDP/portability/WinTypes.h"

struct MSUSB_PIPE_DESCRIPTOR {
    uint16_t MaximumPacketSize;
    uint32_t MaximumTransferSize;
    uint32_t PipeFlags;
    uint32_t PipeHandle;
    uint8_t bEndpointAddress;
    uint8_t bInterval;
    uint8_t PipeType;
    uint32_t InitCompleted;
};

struct MSUSB_INTERFACE_DESCRIPTOR {
    uint16_t Length;
    uint16_t NumberOfPipesExpected;
    uint8_t InterfaceNumber;
    uint8_t AlternateSetting;
    uint32_t NumberOfPipes;
    uint32_t InterfaceHandle;
    uint8_t bInterfaceClass;
    uint8_t bInterfaceSubClass;
    uint8_t bInterfaceProtocol;
    MSUSB_PIPE_DESCRIPTOR** MsPipes; // NumberOfPipes entries
    uint32_t InitCompleted;
};

struct MSUSB_CONFIG_DESCRIPTOR {
    uint16_t wTotalLength;
    uint8_t bConfigurationValue;
    uint32_t ConfigurationHandle;
    uint32_t NumInterfaces;
    MSUSB_INTERFACE_DESCRIPTOR** MsInterfaces; // NumInterfaces entries
    uint32_t InitCompleted;
    uint32_t MsOutSize;
};

MSUSB_CONFIG_DESCRIPTOR* msusb_msconfig_new();
void msusb_msconfig_free(MSUSB_CONFIG_DESCRIPTOR* config); // with its interfaces and pipes; null is ignored
void msusb_msinterface_free(MSUSB_INTERFACE_DESCRIPTOR* interface);

// `numInterfaces` interface descriptors (each starting with its 16-bit length) followed by a
// USB configuration descriptor.
MSUSB_CONFIG_DESCRIPTOR* msusb_msconfig_read(const BYTE* data, uint32_t size, uint32_t numInterfaces);
// 12 bytes and 12 per pipe from *offset, which advances by what was read.
MSUSB_INTERFACE_DESCRIPTOR* msusb_msinterface_read(const BYTE* data, uint32_t size, int* offset);

// The bytes the writers below produce.
uint32_t msusb_msinterface_write_size(const MSUSB_INTERFACE_DESCRIPTOR* interface);
uint32_t msusb_msconfig_write_size(const MSUSB_CONFIG_DESCRIPTOR* config);
// Write at *offset, which advances; the caller sizes the buffer first.
void msusb_msconfig_write(const MSUSB_CONFIG_DESCRIPTOR* config, BYTE* buffer, int* offset);
void msusb_msinterface_write(const MSUSB_INTERFACE_DESCRIPTOR* interface, BYTE* buffer, int* offset);

// Frees the interface's pipes (up to the first null entry, at most NumberOfPipes) and their
// array, then installs the new ones.
void msusb_mspipes_replace(MSUSB_INTERFACE_DESCRIPTOR* interface, MSUSB_PIPE_DESCRIPTOR** pipes, uint32_t count);
// Frees the interface at the index and stores the new one; false (nothing changed) outside the
// configuration's interfaces.
BOOL msusb_msinterface_replace(MSUSB_CONFIG_DESCRIPTOR* config, uint32_t index, MSUSB_INTERFACE_DESCRIPTOR* interface);

void msusb_msconfig_dump(const MSUSB_CONFIG_DESCRIPTOR* config); // to standard error
