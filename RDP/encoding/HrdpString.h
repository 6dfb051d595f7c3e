#pragma once
// The length-prefixed UTF-16 string of the transport's messages.

#include "RDP/portability/wStream.h"
#include "RizuDuvadudova/YString.h"

// A 32-bit byte length and that many bytes of UTF-16LE text, which replaces *out. False (out and
// the stream unchanged) when fewer bytes remain or the length is odd.
bool hrdp_string_read_length32(wStream* s, YSmartPtr<YString>* out);
