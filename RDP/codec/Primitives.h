#pragma once
// The process-wide table of small image and signal routines that every codec calls through.
// A step is the distance in bytes between the starts of two rows; a roi is a width and height in
// pixels. Every routine returns 0 (PRIMITIVES_SUCCESS) and none fails.

#include <cstddef>
#include <cstdint>

typedef int32_t pstatus_t;
#define PRIMITIVES_SUCCESS 0

struct prim_size_t {
    uint32_t width;
    uint32_t height;
};

// The x86 feature flags (word 0) and the Arm ones (word 1, always 0 here).
#define PRIM_X86_MMX_AVAILABLE 0x1u
#define PRIM_X86_3DNOW_AVAILABLE 0x2u
#define PRIM_X86_3DNOW_PREFETCH_AVAILABLE 0x4u
#define PRIM_X86_SSE_AVAILABLE 0x8u
#define PRIM_X86_SSE2_AVAILABLE 0x10u
#define PRIM_X86_SSE3_AVAILABLE 0x20u
#define PRIM_X86_SSSE3_AVAILABLE 0x40u
#define PRIM_X86_SSE41_AVAILABLE 0x80u
#define PRIM_X86_SSE42_AVAILABLE 0x100u
#define PRIM_X86_AVX_AVAILABLE 0x200u
#define PRIM_X86_FMA_AVAILABLE 0x400u
#define PRIM_X86_AVX_AES_AVAILABLE 0x800u
#define PRIM_X86_AVX2_AVAILABLE 0x1000u

struct primitives_table {
    pstatus_t (*copy_block)(const void* src, void* dst, int32_t len);
    pstatus_t (*copy_bytes)(const void* src, void* dst, int32_t len);
    pstatus_t (*copy_pixels_32)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                                int32_t height);
    pstatus_t (*fill_bytes)(uint8_t value, uint8_t* dst, int32_t len);
    pstatus_t (*fill_int32)(int32_t value, int32_t* dst, int32_t count);
    pstatus_t (*fill_uint32)(uint32_t value, uint32_t* dst, int32_t count);
    pstatus_t (*zero_bytes)(void* dst, size_t len);
    pstatus_t (*add_sat_int16)(const int16_t* a, const int16_t* b, int16_t* dst, uint32_t count);
    pstatus_t (*and_const_uint32)(const uint32_t* src, uint32_t value, uint32_t* dst, int32_t count);
    pstatus_t (*or_const_uint32)(const uint32_t* src, uint32_t value, uint32_t* dst, int32_t count);
    pstatus_t (*shift_left_int16)(const int16_t* src, uint32_t amount, int16_t* dst, uint32_t count);
    pstatus_t (*shift_left_uint16)(const uint16_t* src, uint32_t amount, uint16_t* dst, uint32_t count);
    pstatus_t (*shift_right_int16)(const int16_t* src, uint32_t amount, int16_t* dst, uint32_t count);
    pstatus_t (*shift_right_uint16)(const uint16_t* src, uint32_t amount, uint16_t* dst, uint32_t count);
    pstatus_t (*shift_int16)(const int16_t* src, int32_t amount, int16_t* dst, uint32_t count);
    pstatus_t (*shift_uint16)(const uint16_t* src, int32_t amount, uint16_t* dst, uint32_t count);
    pstatus_t (*blend_argb32)(const uint32_t* src1, int32_t src1Step, const uint32_t* src2, int32_t src2Step,
                              uint32_t* dst, int32_t dstStep, int32_t width, int32_t height);
    pstatus_t (*signum_int16)(const int16_t* src, int16_t* dst, uint32_t count);
    pstatus_t (*ycbcr_to_bgrx32)(const int16_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                 const prim_size_t* roi);
    pstatus_t (*ycbcr_to_rgbx32)(const int16_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                 const prim_size_t* roi);
    pstatus_t (*ycbcr_to_rgb_planes)(const int16_t* const src[3], int32_t srcStep, int16_t* const dst[3],
                                     int32_t dstStep, const prim_size_t* roi);
    pstatus_t (*rgb_planes_to_ycbcr)(const int16_t* const src[3], int32_t srcStep, int16_t* const dst[3],
                                     int32_t dstStep, const prim_size_t* roi);
    pstatus_t (*rgb_planes_to_bgrx32)(const int16_t* const src[3], int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                      const prim_size_t* roi);
    // ycbcr_to_rgb_planes and rgb_planes_to_bgrx32 in one pass, the same bytes; with swapRedBlue,
    // red goes to byte 0 and blue to byte 2.
    pstatus_t (*ycbcr_planes_to_bgrx32)(const int16_t* const src[3], int32_t srcStep, uint8_t* dst,
                                        int32_t dstStep, const prim_size_t* roi, bool swapRedBlue);
    pstatus_t (*ycocg_to_bgrx32)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, uint32_t width,
                                 uint32_t height, uint8_t shift, bool withAlpha, bool swapRedBlue);
    pstatus_t (*yuv420_to_bgrx32)(const uint8_t* const src[3], const uint32_t srcStep[3], uint8_t* dst,
                                  uint32_t dstStep, const prim_size_t* roi);
    pstatus_t (*bgrx32_to_yuv420)(const uint8_t* src, uint32_t srcStep, uint8_t* const dst[3],
                                  const uint32_t dstStep[3], const prim_size_t* roi);
    pstatus_t (*bgrx32_to_yuv444)(const uint8_t* src, uint32_t srcStep, uint8_t* const dst[3],
                                  const uint32_t dstStep[3], const prim_size_t* roi);
    pstatus_t (*yuv420_combine_to_yuv444)(const uint8_t* const mainSrc[3], const uint32_t mainStep[3],
                                          const uint8_t* const auxSrc[3], const uint32_t auxStep[3],
                                          uint8_t* const dst[3], const uint32_t dstStep[3], const prim_size_t* roi);
    pstatus_t (*yuv444_split_to_yuv420)(const uint8_t* const src[3], const uint32_t srcStep[3],
                                        uint8_t* const mainDst[3], const uint32_t mainStep[3],
                                        uint8_t* const auxDst[3], const uint32_t auxStep[3], const prim_size_t* roi);
    pstatus_t (*yuv444_to_bgrx32)(const uint8_t* const src[3], const uint32_t srcStep[3], uint8_t* dst,
                                  uint32_t dstStep, const prim_size_t* roi);
    uint32_t* cpu_flags; // [0] x86, [1] Arm
};

// Builds the table once; a later call while a table exists changes nothing (threads may be using it).
void primitives_init();
// The table, built on first use; safe to call from any number of threads at once.
primitives_table* primitives_get();
uint32_t primitives_get_flags(const primitives_table* table);
// The names of the set flags, separated by single spaces, always terminated within size.
void primitives_flags_str(const primitives_table* table, char* buffer, size_t size);
// Frees the table; the next primitives_get builds a new one. No routine may be running.
void primitives_deinit();
