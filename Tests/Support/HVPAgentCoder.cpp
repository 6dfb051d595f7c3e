/*
 * Hands JSON or bytes to one of two Python tools and returns what it prints. Encoders turn the
 * printed hex into bytes and split errors off into a separate string, while decoders return the
 * trimmed text as it is, error text included.
 */
#include "Tests/Support/HVPAgentCoder.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"

namespace halvane::test {

namespace {

std::string toolCommand(const char* tool = "media_tool.py")
{
    // The tools are found relative to this source file, in a folder beside its own; the quotes
    // keep a path with spaces in one piece.
    return "/usr/bin/python3 '" + (sourceFolder(__FILE__).parent_path() / "HVPAgent" / tool).string() + "'";
}

std::vector<uint8_t> agentHexOutput(const std::string& output, std::string* error)
{
    // Searching backwards from position 0 matches only at the very start. Empty output also counts
    // as a failure.
    if (output.rfind("error:", 0) == 0 || output.empty()) {
        if (error) *error = output.empty() ? "error: the agent did not run" : output;
        return {};
    }
    return fromHex(output);
}

} // namespace

std::vector<uint8_t> agentEncode(const std::string& recordJSON, std::string* error)
{
    const std::string output =
        trimmed(runOnBytes(toolCommand() + " encode", std::vector<uint8_t>(recordJSON.begin(), recordJSON.end())));
    return agentHexOutput(output, error);
}

std::string agentDecode(const std::string& kind, const std::vector<uint8_t>& bytes)
{
    return trimmed(runOnBytes(toolCommand() + " decode " + kind, bytes));
}

std::vector<uint8_t> agentEncodeCoreMessage(const std::string& messageJSON, std::string* error)
{
    const std::string output = trimmed(runOnBytes(toolCommand("hvp_tool.py") + " encode",
                                                  std::vector<uint8_t>(messageJSON.begin(), messageJSON.end())));
    return agentHexOutput(output, error);
}

std::string agentDecodeCoreMessage(uint32_t type, const std::vector<uint8_t>& body)
{
    return trimmed(runOnBytes(toolCommand("hvp_tool.py") + " decode " + std::to_string(type), body));
}

} // namespace halvane::test
