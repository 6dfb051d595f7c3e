#pragma once
// The random bytes of the security packages (challenges, session keys): the kernel's generator,
// unless a test has put fixed bytes in its place to reproduce published examples.

#include <cstddef>
#include <cstdint>

using SspiRandomSource = bool (*)(uint8_t* bytes, size_t length);

// False when no bytes could be had; the caller fails its step.
bool sspi_random(uint8_t* bytes, size_t length);
// Null restores the kernel's generator.
void sspi_set_random_source(SspiRandomSource source);
