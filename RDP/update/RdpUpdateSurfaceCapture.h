#pragma once
// The capture file surface commands are recorded to (the settings' record file) and whether a
// replay is running; the file is closed when the part goes.

#include <cstdint>

struct rdp_pcap;

struct rdpUpdateSurfaceCapture {
    rdpUpdateSurfaceCapture() = default;
    ~rdpUpdateSurfaceCapture();
    rdpUpdateSurfaceCapture(const rdpUpdateSurfaceCapture&) = delete;
    rdpUpdateSurfaceCapture& operator=(const rdpUpdateSurfaceCapture&) = delete;

    bool dumpSurfaceCommands = false;
    bool replaySurfaceCommands = false;
    rdp_pcap* surfaceCommandCapture = nullptr;
};

// Writes one command's bytes to the capture file at once, when commands are dumped to an open one.
void update_capture_record(rdpUpdateSurfaceCapture* capture, const uint8_t* command, uint32_t length);
