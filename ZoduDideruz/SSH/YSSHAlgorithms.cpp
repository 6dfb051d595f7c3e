#include "ZoduDideruz/SSH/YSSHAlgorithms.h"

#include <algorithm>
#include <sstream>

namespace {

bool algorithmsShareOne(const char* ours, const YSSHServerOffer::Names& theirs)
{
    std::istringstream list(ours);
    std::string name;
    while (std::getline(list, name, ','))
        if (std::find(theirs.begin(), theirs.end(), name) != theirs.end()) return true;
    return false;
}

// Names in a key exchange list that mark protocol extensions (RFC 8308, strict key exchange)
// rather than algorithms.
bool algorithmsIsMarker(const std::string& name)
{
    return name.rfind("ext-info-", 0) == 0 || name.rfind("kex-strict-", 0) == 0;
}

std::string algorithmsJoined(const YSSHServerOffer::Names& names)
{
    std::string text;
    for (const std::string& name : names)
        if (!algorithmsIsMarker(name)) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

// The server's list of one kind when none of ours is in it; both directions are named once
// when they offer the same.
void algorithmsNameRefused(std::string* parts, const char* kind, const char* ours,
                           const YSSHServerOffer::Names& toServer, const YSSHServerOffer::Names& toClient)
{
    if (algorithmsShareOne(ours, toServer) && algorithmsShareOne(ours, toClient)) return;
    YSSHServerOffer::Names refused;
    for (const YSSHServerOffer::Names* list : {&toServer, &toClient})
        if (!algorithmsShareOne(ours, *list))
            for (const std::string& name : *list)
                if (std::find(refused.begin(), refused.end(), name) == refused.end()) refused.push_back(name);
    *parts += std::string(parts->empty() ? "" : "; ") + kind + " " + algorithmsJoined(refused);
}

} // namespace

const char* YSSHAlgorithms::keyExchange()
{
    return "curve25519-sha256,curve25519-sha256@libssh.org,ecdh-sha2-nistp256,ecdh-sha2-nistp384,"
           "ecdh-sha2-nistp521,diffie-hellman-group-exchange-sha256,diffie-hellman-group16-sha512,"
           "diffie-hellman-group18-sha512,diffie-hellman-group14-sha256";
}

const char* YSSHAlgorithms::hostKey()
{
    return "ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,ecdsa-sha2-nistp521,rsa-sha2-512,rsa-sha2-256";
}

const char* YSSHAlgorithms::cipher()
{
    return "chacha20-poly1305@openssh.com,aes128-ctr,aes192-ctr,aes256-ctr,aes128-gcm@openssh.com,"
           "aes256-gcm@openssh.com";
}

const char* YSSHAlgorithms::mac()
{
    return "hmac-sha2-256-etm@openssh.com,hmac-sha2-512-etm@openssh.com,hmac-sha2-256,hmac-sha2-512";
}

std::string YSSHAlgorithms::refusal(const YSSHServerOffer& offer)
{
    std::string parts;
    algorithmsNameRefused(&parts, "key exchange", keyExchange(), offer.keyExchange(), offer.keyExchange());
    algorithmsNameRefused(&parts, "host key", hostKey(), offer.hostKey(), offer.hostKey());
    algorithmsNameRefused(&parts, "cipher", cipher(), offer.cipherToServer(), offer.cipherToClient());
    algorithmsNameRefused(&parts, "MAC", mac(), offer.macToServer(), offer.macToClient());
    if (parts.empty()) return "";
    return "The SSH server offers only algorithms that are no longer considered safe: " + parts + ".";
}
