/*
 * Writes capture files through a queue and reads them back through a position in the file. When
 * writing, pcap_add_record only links records into a list; pcap_flush writes them in that order
 * and frees the list, and pcap_close flushes whatever is still pending. When reading, pcap_open
 * stores the file size, and each later step compares the length it needs with what lies between
 * the current position and that size.
 */
#include "RDP/encoding/Pcap.h"
#include "RDP/portability/WinLog.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr uint32_t kMagic = 0xA1B2C3D4;

FILE* createPrivate(const char* name)
{
    const int descriptor = open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, "w+");
    if (!file) close(descriptor);
    return file;
}

// Depends on file_size, which only openForPlayback sets. A failing ftell counts as nothing left,
// so the readers stop.
int64_t remaining(rdp_pcap* pcap)
{
    const long position = ftell(pcap->fp);
    return position < 0 ? 0 : pcap->file_size - position;
}

bool openForPlayback(rdp_pcap* pcap)
{
    if (fseek(pcap->fp, 0, SEEK_END) != 0) return false;
    pcap->file_size = ftell(pcap->fp);
    rewind(pcap->fp);
    return pcap->file_size >= int64_t(sizeof(pcap_header)) &&
           fread(&pcap->header, sizeof pcap->header, 1, pcap->fp) == 1 && pcap->header.magic_number == kMagic;
}

} // namespace

rdp_pcap* pcap_open(const char* name, BOOL write)
{
    FILE* file = write ? createPrivate(name) : fopen(name, "re");
    if (!file) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: %s", "opening pcap dump", std::strerror(errno));
        return nullptr;
    }
    auto* pcap = static_cast<rdp_pcap*>(calloc(1, sizeof(rdp_pcap)));
    pcap->fp = file;
    pcap->name = strdup(name);
    pcap->write = write;
    if (write) {
        pcap->header = {kMagic, 2, 4, 0, 0, 0xFFFFFFFF, 0};
        fwrite(&pcap->header, sizeof pcap->header, 1, file);
        fflush(file);
    } else if (!openForPlayback(pcap)) {
        // pcap_close consults write, set above; it is false here, so nothing is flushed into the
        // refused file.
        pcap_close(pcap);
        return nullptr;
    }
    return pcap;
}

void pcap_add_record(rdp_pcap* pcap, void* data, uint32_t length)
{
    auto* record = static_cast<pcap_record*>(calloc(1, sizeof(pcap_record)));
    timeval now;
    gettimeofday(&now, nullptr);
    record->header = {uint32_t(now.tv_sec), uint32_t(now.tv_usec), length, length};
    record->data = data;
    record->length = length;
    if (pcap->tail) {
        pcap->tail->next = record;
    } else {
        pcap->head = record;
    }
    pcap->tail = record;
    // record stays at the oldest unwritten entry; it is null only when nothing is pending, so
    // later additions must not move it.
    if (!pcap->record) pcap->record = record;
}

void pcap_flush(rdp_pcap* pcap)
{
    while (pcap->record) {
        pcap_record* record = pcap->record;
        fwrite(&record->header, sizeof record->header, 1, pcap->fp);
        if (record->length) fwrite(record->data, record->length, 1, pcap->fp);
        pcap->record = record->next;
    }
    // Frees the list nodes only; the data they point to belongs to the caller.
    while (pcap->head) {
        pcap_record* next = pcap->head->next;
        free(pcap->head);
        pcap->head = next;
    }
    // Without this reset the next pcap_add_record would link its record onto a freed node instead
    // of starting a new list.
    pcap->tail = nullptr;
    fflush(pcap->fp);
}

void pcap_close(rdp_pcap* pcap)
{
    if (!pcap) return;
    if (pcap->write) pcap_flush(pcap);
    fclose(pcap->fp);
    free(pcap->name);
    free(pcap);
}

BOOL pcap_has_next_record(rdp_pcap* pcap) { return remaining(pcap) > int64_t(sizeof(pcap_record_header)); }

BOOL pcap_get_next_record_header(rdp_pcap* pcap, pcap_record* record)
{
    if (!pcap_has_next_record(pcap)) return FALSE;
    const int64_t left = remaining(pcap);
    pcap_record_header header;
    if (fread(&header, sizeof header, 1, pcap->fp) != 1) return FALSE;
    // Compared in signed 64 bits, so a length near 4 GiB stays positive. With 21 bytes left and
    // incl_len 10, only 21 - 16 = 5 can follow the header, so the position goes back 16 bytes.
    if (int64_t(header.incl_len) > left - int64_t(sizeof header)) {
        fseek(pcap->fp, -long(sizeof header), SEEK_CUR);
        return FALSE;
    }
    record->header = header;
    record->length = header.incl_len;
    return TRUE;
}

BOOL pcap_get_next_record_content(rdp_pcap* pcap, pcap_record* record)
{
    if (int64_t(record->length) > remaining(pcap)) return FALSE;
    return record->length == 0 || fread(record->data, record->length, 1, pcap->fp) == 1;
}

BOOL pcap_get_next_record(rdp_pcap* pcap, pcap_record* record)
{
    if (!pcap_get_next_record_header(pcap, record)) return FALSE;
    // The header step has already bounded length by the file's size. An empty record still gets
    // one byte, so null can only mean that the allocation failed.
    record->data = malloc(record->length ? record->length : 1);
    if (!record->data) return FALSE;
    if (!pcap_get_next_record_content(pcap, record)) {
        free(record->data);
        record->data = nullptr;
        return FALSE;
    }
    return TRUE;
}
