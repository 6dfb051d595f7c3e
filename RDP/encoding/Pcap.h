#pragma once
// Capture files of surface commands in the classic libpcap format, in the machine's byte order:
// a 24-byte file header, then records of a 16-byte header and their bytes. A file is written
// (created 0600: it holds screen contents) or read back for playback.
//
// Reading checks every length against the file: a truncated header or record, or a record
// claiming more bytes than the file holds, ends the reading without reading or allocating past
// the end.

#include "RDP/portability/WinTypes.h"

#include <cstdio>

struct pcap_header {
    uint32_t magic_number;
    uint16_t version_major;
    uint16_t version_minor;
    int32_t thiszone;
    uint32_t sigfigs;
    uint32_t snaplen;
    uint32_t network;
};

struct pcap_record_header {
    uint32_t ts_sec;
    uint32_t ts_usec;
    uint32_t incl_len;
    uint32_t orig_len;
};

struct pcap_record {
    pcap_record_header header;
    void* data;
    uint32_t length;
    pcap_record* next;
};

struct rdp_pcap {
    FILE* fp;
    char* name;
    BOOL write;
    int64_t file_size; // playback only
    pcap_header header;
    pcap_record* head;   // pending records, in order
    pcap_record* tail;
    pcap_record* record; // the first not yet written
};

// "w+" (the header written at once) or "r" (its header read). Null, after "opening pcap dump"
// through the system error printer, when the file cannot be opened; null for a file to read
// that is shorter than its header or is no capture file.
rdp_pcap* pcap_open(const char* name, BOOL write);
// The bytes are not copied: the caller keeps them valid until the next flush.
void pcap_add_record(rdp_pcap* pcap, void* data, uint32_t length);
void pcap_flush(rdp_pcap* pcap);
void pcap_close(rdp_pcap* pcap);

// Whether more than a record header remains to be read.
BOOL pcap_has_next_record(rdp_pcap* pcap);
// Under the same condition; false, the position unchanged, when the record's length runs past
// the end.
BOOL pcap_get_next_record_header(rdp_pcap* pcap, pcap_record* record);
// Reads record->length bytes into record->data (the caller's buffer, at least that large);
// false when the file ends first.
BOOL pcap_get_next_record_content(rdp_pcap* pcap, pcap_record* record);
// Header and content, the content into a new buffer (the caller frees it).
BOOL pcap_get_next_record(rdp_pcap* pcap, pcap_record* record);
