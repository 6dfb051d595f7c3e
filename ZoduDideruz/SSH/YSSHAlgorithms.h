#pragma once
// The SSH algorithms a session offers: OpenSSH 9's defaults without the SHA-1 and older ones
// (key exchange by curve25519, ECDH or DH group 14 and larger with SHA-2; ed25519, ECDSA and
// RSA with SHA-2 host keys; chacha20-poly1305, AES-GCM and AES-CTR; SHA-2 MACs), each list in
// order of preference. The SSH library leaves out the names it does not implement.
//
// When a server offers none of a kind, `refusal` names what it offers in one line.

#include "ZoduDideruz/SSH/YSSHServerOffer.h"

#include <string>

class YSSHAlgorithms {
public:
    static const char* keyExchange();
    static const char* hostKey();
    static const char* cipher();
    static const char* mac();

    // "The SSH server offers only algorithms that are no longer considered safe: ..." with, for
    // each kind where none of ours is offered, the server's own list; empty when every kind has
    // one in common (the failure lies elsewhere).
    static std::string refusal(const YSSHServerOffer& offer);
};
