#include "Tests/Support/HVPAgentCoder.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"

namespace halvane::test {

namespace {

std::string toolCommand()
{
    return "/usr/bin/python3 '" + (sourceFolder(__FILE__).parent_path() / "HVPAgent" / "media_tool.py").string() + "'";
}

} // namespace

std::vector<uint8_t> agentEncode(const std::string& recordJSON, std::string* error)
{
    const std::string output =
        trimmed(runOnBytes(toolCommand() + " encode", std::vector<uint8_t>(recordJSON.begin(), recordJSON.end())));
    if (output.rfind("error:", 0) == 0 || output.empty()) {
        if (error) *error = output.empty() ? "error: the agent did not run" : output;
        return {};
    }
    return fromHex(output);
}

std::string agentDecode(const std::string& kind, const std::vector<uint8_t>& bytes)
{
    return trimmed(runOnBytes(toolCommand() + " decode " + kind, bytes));
}

} // namespace halvane::test
