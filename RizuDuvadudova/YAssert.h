#pragma once
// Assertions print one line and let the caller go on; nothing in the system stops on them.

void YAssert(bool condition, const char* message, const char* file, int line);
void YAssert(bool condition, const char* file, int line);

#define Y_ASSERT(condition) YAssert((condition), #condition, __FILE__, __LINE__)
