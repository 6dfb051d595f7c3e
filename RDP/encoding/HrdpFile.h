#pragma once
// File helpers of the stack: private folders and the bitmap writer.

#include "RDP/portability/WinTypes.h"

// Creates the folder with mode 0700; true when it was made.
BOOL hrdp_mkdir(const char* path);
BOOL hrdp_path_contains_separator(const char* path); // a "/" in it
// A BMP file of top-down rows (a negative height in its header), `bpp` bits per pixel, no
// compression. False, after "failed to open file %s" on standard error, when the file cannot be
// written.
BOOL hrdp_bitmap_write(const char* path, const BYTE* data, int width, int height, int bpp);
