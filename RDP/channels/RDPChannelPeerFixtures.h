#pragma once
// Test support: the PDU modules of Tests/RDPPeer (written from the protocols' descriptions). Each
// prints its server fixtures as "name hex" lines and decodes one client message into a line of
// JSON.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::rdp {

inline std::string peerModuleCommand(const std::string& module)
{
    return "/usr/bin/python3 " + halvane::test::sourcePath(("Tests/RDPPeer/" + module).c_str()).string();
}

inline std::map<std::string, std::vector<uint8_t>> peerFixtures(const std::string& module)
{
    std::map<std::string, std::vector<uint8_t>> out;
    std::istringstream lines(halvane::test::runOnBytes(peerModuleCommand(module) + " fixtures", {}));
    std::string name, hex;
    while (lines >> name >> hex) out[name] = halvane::test::fromHex(hex);
    return out;
}

inline std::string peerDecode(const std::string& module, const std::vector<uint8_t>& message)
{
    return halvane::test::trimmed(halvane::test::runOnBytes(peerModuleCommand(module) + " decode", message));
}

} // namespace halvane::test::rdp
