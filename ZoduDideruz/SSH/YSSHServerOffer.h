#pragma once
// What an SSH server offers in its first key-exchange message (SSH_MSG_KEXINIT, RFC 4253 7.1),
// read from the bytes it sent first: its identification line (and any lines before it), then
// that one binary packet, still unencrypted. Only the algorithm lists are kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class YSSHServerOffer {
public:
    using Names = std::vector<std::string>;

    // The offer, or none while the bytes hold no complete, well-formed key-exchange packet (cut
    // short, malformed lists, another first message, lengths past the protocol's limits).
    static std::optional<YSSHServerOffer> parse(const uint8_t* bytes, size_t length);

    // What a server sends before its key-exchange packet is complete, at most: lines up to the
    // identification plus one packet at the protocol's largest size.
    static constexpr size_t kMaximumLength = 1024 * 32 + 35000;

    const Names& keyExchange() const { return lists_[0]; }
    const Names& hostKey() const { return lists_[1]; }
    const Names& cipherToServer() const { return lists_[2]; }
    const Names& cipherToClient() const { return lists_[3]; }
    const Names& macToServer() const { return lists_[4]; }
    const Names& macToClient() const { return lists_[5]; }

private:
    Names lists_[6];
};
