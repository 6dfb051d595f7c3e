#pragma once
// Peers and recorders of the hub tests: the fake hub under Tests/CloudService (in a folder of
// its own, on ports it picks), the lines it logs, and recorders for the callback lists of the
// hub classes.

#include "Engine/RemoteConnection/HVHyperProto.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::hub {

inline constexpr double kHubBound = 15.0;

inline std::string hubScript(const char* name)
{
    return (halvane::test::sourceFolder(__FILE__) / "../../Tests/CloudService" / name).string();
}

// The lines of a file of a peer's folder (none when it is not there yet).
inline std::vector<std::string> hubLines(const TestDaemon& daemon, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream text(daemon.readFile(name));
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

inline std::vector<int> hubPorts(const TestDaemon& daemon, const std::string& name)
{
    std::vector<int> ports;
    for (const std::string& line : hubLines(daemon, name)) ports.push_back(std::stoi(line));
    return ports;
}

// The fake hub with the options of fake_hub.py; the script (JSON) is written first.
inline std::string startFakeHub(TestDaemon& daemon, const std::vector<std::string>& options,
                                const std::string& script = "{}")
{
    daemon.writeFile("script.json", script);
    std::vector<std::string> argv = {"/usr/bin/python3", hubScript("fake_hub.py")};
    argv.insert(argv.end(), options.begin(), options.end());
    return daemon.start(argv, 0);
}

// The lines of a log that hold every one of the texts.
inline std::vector<std::string> hubLinesWith(const TestDaemon& daemon, const std::string& name,
                                             const std::vector<std::string>& texts)
{
    std::vector<std::string> found;
    for (const std::string& line : hubLines(daemon, name)) {
        bool all = true;
        for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

// The number a JSON line of a peer's log holds under the key, -1 without one.
inline long hubNumber(const std::string& line, const std::string& key)
{
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("\"" + key + "\":([0-9]+)"))) return -1;
    return std::stol(match[1].str());
}

inline YSmartPtr<YArray> hubTunnels(const std::vector<std::string>& entries)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const std::string& entry : entries) list->addObject(YStr(entry.c_str()));
    YSmartPtr<YMutableDictionary> tunnel = YMutableDictionary::dictionary();
    tunnel->setObjectForKey(list, YStr("entries"));
    return YArray::arrayWithObject(tunnel);
}

inline std::string hubText(const YObject* object)
{
    YString* text = YCastPtr<YString>(object);
    if (text && text->UTF8String()) return text->UTF8String();
    return object ? YDescriptionText(object) : "";
}

// What the hub transport reported.
class ProtoRecorder : public YObject {
public:
    struct Event {
        YSmartPtr<HVHyperMessage> message;
        YSmartPtr<YIOPlistStream> stream;
    };

    void attach(HVHyperProto* proto)
    {
        proto->didRead.addSynchronous(this, &ProtoRecorder::read);
        proto->didWrite.addSynchronous(this, &ProtoRecorder::write);
        proto->didFail.addSynchronous(this, &ProtoRecorder::fail);
    }
    void read(HVHyperProto*, HVHyperMessage* message, YIOPlistStream* stream)
    {
        reads.push_back({message, stream});
        if (onRead) onRead(message, stream);
    }
    void write(HVHyperProto*, HVHyperMessage* message, YIOPlistStream* stream) { writes.push_back({message, stream}); }
    void fail(HVHyperProto*, YResult result) { failures.push_back(result); }

    std::vector<Event> reads, writes;
    std::vector<YResult> failures;
    std::function<void(HVHyperMessage*, YIOPlistStream*)> onRead;
};

} // namespace halvane::test::hub
