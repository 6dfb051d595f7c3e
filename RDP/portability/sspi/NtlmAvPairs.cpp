#include "RDP/portability/sspi/Ntlm.h"

#include <cstring>

bool ntlm_av_list_valid(const BYTE* list, size_t length)
{
    size_t offset = 0;
    while (offset + 4 <= length) {
        const USHORT id = ntlmU16At(list + offset);
        const size_t size = ntlmU16At(list + offset + 2);
        if (id == MsvAvEOL) return true;
        if (size > length - offset - 4) return false;
        offset += 4 + size;
    }
    return false;
}

const BYTE* ntlm_av_find(const Bytes& list, USHORT id, USHORT* valueLength)
{
    size_t offset = 0;
    while (offset + 4 <= list.size()) {
        const USHORT found = ntlmU16At(list.data() + offset);
        const USHORT size = ntlmU16At(list.data() + offset + 2);
        if (found == MsvAvEOL || size > list.size() - offset - 4) return nullptr;
        if (found == id) {
            if (valueLength) *valueLength = size;
            return list.data() + offset + 4;
        }
        offset += 4 + size;
    }
    return nullptr;
}

void ntlm_av_append(Bytes& list, USHORT id, const void* value, USHORT length)
{
    if (list.size() >= 4) list.resize(list.size() - 4); // the end marker moves behind the new pair
    const BYTE header[4] = {BYTE(id), BYTE(id >> 8), BYTE(length), BYTE(length >> 8)};
    list.insert(list.end(), header, header + 4);
    const BYTE* bytes = static_cast<const BYTE*>(value);
    if (length) list.insert(list.end(), bytes, bytes + length);
    list.insert(list.end(), 4, 0);
}

