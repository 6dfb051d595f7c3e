#include "RDP/encoding/Sam.h"

#include "RDP/portability/WinConversion.h"
#include "RizuDuvadudova/YLog.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace {

const char* const kSamTag = "Sam";

// Opens for reading and writing without following a link; creates the table, owner-only, when
// it is not there.
FILE* openForWriting(const char* path)
{
    int fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "r+");
    if (!fp) close(fd);
    return fp;
}

// Reads the whole file into the table's buffer, followed by a line feed and a NUL.
bool readContents(SamTable* table)
{
    SamResetBuffer(table);
    if (fseek(table->fp, 0, SEEK_END) != 0) return false;
    const long size = ftell(table->fp);
    if (size < 0 || fseek(table->fp, 0, SEEK_SET) != 0) return false;
    char* buffer = static_cast<char*>(malloc(size_t(size) + 2));
    if (!buffer) return false;
    if (fread(buffer, 1, size_t(size), table->fp) != size_t(size)) {
        free(buffer);
        return false;
    }
    buffer[size] = '\n';
    buffer[size + 1] = '\0';
    table->buffer = buffer;
    return true;
}

char* copyOf(std::string_view text)
{
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (!copy) return nullptr;
    memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

int hexValue(char c)
{
    c = char(toupper(static_cast<unsigned char>(c)));
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

void readHash(std::string_view text, BYTE hash[16])
{
    if (text.size() != 32) return;
    for (size_t i = 0; i < 16; ++i)
        hash[i] = BYTE(hexValue(text[2 * i]) << 4 | hexValue(text[2 * i + 1]));
}

// The entry of one line, or null when the line holds none (fewer than four colons).
SamEntry* readEntry(std::string_view line)
{
    std::string_view fields[4];
    size_t start = 0;
    for (std::string_view& field : fields) {
        const size_t colon = line.find(':', start);
        if (colon == std::string_view::npos) return nullptr;
        field = line.substr(start, colon - start);
        start = colon + 1;
    }
    auto* entry = static_cast<SamEntry*>(calloc(1, sizeof(SamEntry)));
    if (!entry) return nullptr;
    entry->User = copyOf(fields[0]);
    entry->UserLength = UINT(fields[0].size());
    if (!fields[1].empty()) {
        entry->Domain = copyOf(fields[1]);
        entry->DomainLength = UINT(fields[1].size());
    }
    if (!entry->User || (!fields[1].empty() && !entry->Domain)) {
        SamFreeEntry(nullptr, entry);
        return nullptr;
    }
    readHash(fields[2], entry->LmHash);
    readHash(fields[3], entry->NtHash);
    return entry;
}

// Walks the table's lines and answers the first entry the test accepts. A NUL in the file ends
// the text, as the end of the file would.
SamEntry* lookUp(SamTable* table, const std::function<bool(const SamEntry&)>& matches)
{
    if (!table || !readContents(table)) return nullptr;
    for (char* line = table->buffer; *line;) {
        char* end = strchr(line, '\n');
        if (!end) end = line + strlen(line);
        table->line = line;
        const std::string_view text(line, size_t(end - line));
        line = *end ? end + 1 : end;
        if (text.size() <= 1 || text[0] == '#') continue;
        SamEntry* entry = readEntry(text);
        if (!entry) continue;
        if (matches(*entry)) return entry;
        SamFreeEntry(table, entry);
    }
    return nullptr;
}

// Whether the UTF-8 text has exactly these UTF-16 bytes.
bool sameWide(const char* text, UINT length, LPCWSTR wide, UINT wideLength)
{
    if (length == 0) return wideLength == 0;
    LPWSTR converted = nullptr;
    const int units = ConvertToUnicode(CP_UTF8, 0, text, int(length), &converted, 0);
    const bool same = units > 0 && UINT(units) * 2 == wideLength && memcmp(converted, wide, wideLength) == 0;
    free(converted);
    return same;
}

} // namespace

SamTable* SamOpen(const char* path, BOOL readOnly)
{
    if (!path) path = kSamDefaultPath;
    FILE* fp = readOnly ? fopen(path, "re") : openForWriting(path);
    if (!fp) {
        YLog(kSamTag, nullptr, kYLogLevelDebug, "Could not open SAM file!\n");
        return nullptr;
    }
    auto* table = static_cast<SamTable*>(calloc(1, sizeof(SamTable)));
    if (!table) {
        fclose(fp);
        return nullptr;
    }
    table->fp = fp;
    table->readOnly = readOnly;
    return table;
}

SamEntry* SamLookupUserA(SamTable* table, LPCSTR user)
{
    if (!user) return nullptr;
    return lookUp(table, [&](const SamEntry& entry) { return strcmp(entry.User, user) == 0; });
}

SamEntry* SamLookupUserW(SamTable* table, LPCWSTR user, UINT userLength, LPCWSTR domain, UINT domainLength)
{
    if ((!user && userLength) || (!domain && domainLength)) return nullptr;
    return lookUp(table, [&](const SamEntry& entry) {
        const bool domainMatches =
            domainLength == 0 ||
            (entry.Domain && sameWide(entry.Domain, entry.DomainLength, domain, domainLength));
        return domainMatches && sameWide(entry.User, entry.UserLength, user, userLength);
    });
}

void SamFreeEntry(SamTable*, SamEntry* entry)
{
    if (!entry) return;
    free(entry->User);
    free(entry->Domain);
    free(entry);
}

void SamResetBuffer(SamTable* table)
{
    if (!table) return;
    free(table->buffer);
    table->buffer = nullptr;
    table->line = nullptr;
}

void SamClose(SamTable* table)
{
    if (!table) return;
    if (table->fp) fclose(table->fp);
    SamResetBuffer(table);
    free(table);
}
