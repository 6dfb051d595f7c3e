#include "RDP/encoding/HrdpString.h"

bool hrdp_string_read_length32(wStream* s, YSmartPtr<YString>* out)
{
    if (!ws_has(s, 4)) return false;
    const uint32_t length = ws_peek_u32(s);
    if (length % 2 || !ws_has(s, 4 + uint64_t(length))) return false;
    YSmartPtr<YString> text = YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(s->cursor + 4), length / 2);
    if (!text) return false;
    ws_advance(s, 4 + uint64_t(length));
    *out = text;
    return true;
}
