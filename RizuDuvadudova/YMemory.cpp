#include "RizuDuvadudova/YMemory.h"

#include <cstdlib>
#include <cstring>

void* YMalloc(size_t size) { return std::malloc(size); }
void* YCalloc(size_t size) { return std::calloc(1, size); }
void* YRealloc(void* pointer, size_t size) { return std::realloc(pointer, size); }
void YFree(void* pointer) { std::free(pointer); }
void YFreeIfNotNull(void* pointer)
{
    if (pointer) std::free(pointer);
}
void YZeroMemory(void* buffer, size_t length)
{
    if (length) std::memset(buffer, 0, length);
}
