#pragma once
// The web and mail addresses in a message's text, as the platform's link detector finds the
// common ones: "http://" and "https://" addresses, "www." addresses (opened over http),
// "mailto:" addresses and bare e-mail addresses (opened as mail links). Punctuation around an
// address (brackets, quotes, a closing full stop or comma) is not part of it.

#include <string>
#include <vector>

struct HVChatLink {
    // Byte offsets into the UTF-8 text.
    size_t location = 0;
    size_t length = 0;
    // What a click opens.
    std::string url;
};

std::vector<HVChatLink> HVChatFindLinks(const std::string& text);
