#pragma once
// RDP 8.0 bulk decompression of the graphics pipeline: one RDP_SEGMENTED_DATA block in, one newly
// allocated buffer of the PDU bytes out, over a 2,500,000-byte history that carries over.

#include <cstdint>

#define ZGFX_SEGMENTED_SINGLE 0xE0
#define ZGFX_SEGMENTED_MULTIPART 0xE1
#define ZGFX_PACKET_COMPRESSED 0x20
#define ZGFX_SEGMENT_OUTPUT_SIZE 65536
#define ZGFX_HISTORY_SIZE 2500000
// A multipart block declaring more than this is refused: far above any PDU.
#define ZGFX_MAX_UNCOMPRESSED_SIZE (64u * 1024u * 1024u)

struct _ZGFX_CONTEXT {
    int8_t Compressor;

    uint8_t OutputBuffer[ZGFX_SEGMENT_OUTPUT_SIZE];
    uint32_t OutputCount;

    uint8_t HistoryBuffer[ZGFX_HISTORY_SIZE];
    uint32_t HistoryIndex;
    uint32_t HistoryBufferSize;
};
typedef _ZGFX_CONTEXT ZGFX_CONTEXT;

ZGFX_CONTEXT* zgfx_context_new(signed char compressor);
void zgfx_context_reset(ZGFX_CONTEXT* zgfx, signed char compressor);
void zgfx_context_free(ZGFX_CONTEXT* zgfx);

// 1 with *ppDstData (the caller frees it) and *pDstSize; -1 on failure, with nothing to free.
int zgfx_decompress(ZGFX_CONTEXT* zgfx, const unsigned char* pSrcData, unsigned int SrcSize,
                    unsigned char** ppDstData, unsigned int* pDstSize, unsigned int flags);
// The client sends nothing compressed: gives 1 and leaves the outputs alone.
int zgfx_compress(ZGFX_CONTEXT* zgfx, const unsigned char* pSrcData, unsigned int SrcSize,
                  unsigned char** ppDstData, unsigned int* pDstSize, unsigned int* pFlags);
