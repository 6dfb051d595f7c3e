#include "RDP/encoding/HrdpFile.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

void put16(BYTE* p, uint16_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

void put32(BYTE* p, uint32_t v)
{
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

} // namespace

BOOL hrdp_mkdir(const char* path) { return mkdir(path, 0700) == 0; }

BOOL hrdp_path_contains_separator(const char* path) { return path && strchr(path, '/') != nullptr; }

BOOL hrdp_bitmap_write(const char* path, const BYTE* data, int width, int height, int bpp)
{
    if (width <= 0 || height <= 0 || bpp <= 0 || bpp % 8) return FALSE;
    const uint64_t imageSize = uint64_t(width) * uint64_t(height) * uint64_t(bpp / 8);
    if (imageSize > 0xFFFFFFFFull - 54) return FALSE;
    FILE* file = fopen(path, "w+b");
    if (!file) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "failed to open file %s\n", path);
        return FALSE;
    }
    BYTE header[54] = {'B', 'M'};
    put32(header + 2, uint32_t(54 + imageSize));
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, uint32_t(width));
    put32(header + 22, uint32_t(-height)); // top-down
    put16(header + 26, 1);
    put16(header + 28, uint16_t(bpp));
    put32(header + 34, uint32_t(imageSize));
    const bool written = fwrite(header, sizeof header, 1, file) == 1 && fwrite(data, size_t(imageSize), 1, file) == 1;
    return fclose(file) == 0 && written;
}
