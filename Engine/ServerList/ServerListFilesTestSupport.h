#pragma once
// Helpers of the server-list store tests: folders of entry files written by Python's plistlib,
// as older versions and other devices leave them, and plistlib reading back what the list wrote.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/TestHome.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace server_list_test {

// The JSON object maps file paths to plist values; {"$data": hex} is data, {"$raw": hex} writes
// the bytes as they are instead of a property list. Empty on success, else Python's complaint.
inline std::string writeFixtures(const std::string& json)
{
    static const char* script = R"PY(
import sys, json, plistlib
def conv(v):
    if isinstance(v, dict):
        if "$data" in v: return bytes.fromhex(v["$data"])
        return {k: conv(x) for k, x in v.items()}
    if isinstance(v, list): return [conv(x) for x in v]
    return v
spec = json.load(open(sys.argv[1]))
for path, value in spec.items():
    if isinstance(value, dict) and "$raw" in value:
        data = bytes.fromhex(value["$raw"])
    else:
        data = plistlib.dumps(conv(value), fmt=plistlib.FMT_BINARY)
    open(path, "wb").write(data)
print("ok")
)PY";
    std::string out = halvane::test::runPython(script, std::vector<uint8_t>(json.begin(), json.end()));
    return halvane::test::trimmed(out) == "ok" ? std::string() : "python: " + out;
}

// The plist file at the path as sorted JSON ({"$data": hex} for data), or "" when plistlib
// cannot read it.
inline std::string readPlist(const std::string& path)
{
    static const char* script = R"PY(
import sys, json, plistlib
def conv(v):
    if isinstance(v, bytes): return {"$data": v.hex()}
    if isinstance(v, dict): return {k: conv(x) for k, x in v.items()}
    if isinstance(v, list): return [conv(x) for x in v]
    return v
try:
    print(json.dumps(conv(plistlib.load(open(open(sys.argv[1]).read(), "rb"))), sort_keys=True))
except Exception:
    print("")
)PY";
    return halvane::test::trimmed(
        halvane::test::runPython(script, std::vector<uint8_t>(path.begin(), path.end())));
}

// The names of the files in the folder, sorted.
inline std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace server_list_test
