#pragma once
// The HVP agent's own coding of media records (Tests/HVPAgent/media_tool.py), the second
// opinion on the client's coder: it is written from the wire description alone.

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

// The agent's bytes for a record given as JSON (see media_tool.py); "error: ..." text when the
// agent refuses it, in which case the bytes are empty.
std::vector<uint8_t> agentEncode(const std::string& recordJSON, std::string* error = nullptr);
// The agent's reading of the bytes as a record of the kind (type, sample, window, windows,
// rects): compact JSON with sorted keys, or "error: ...".
std::string agentDecode(const std::string& kind, const std::vector<uint8_t>& bytes);

// The same for HVP core message bodies (Tests/HVPAgent/hvp_tool.py): the JSON holds "type" and
// the fields; decoding answers the fields as compact JSON with sorted keys, or "error: ...".
std::vector<uint8_t> agentEncodeCoreMessage(const std::string& messageJSON, std::string* error = nullptr);
std::string agentDecodeCoreMessage(uint32_t type, const std::vector<uint8_t>& body);

} // namespace halvane::test
