// Hands arbitrary input, cut into channel messages, to a file client whose channel is open and
// whose capabilities came, with a job of every kind waiting for its answer: every reply, status
// and unknown message must stay within its bytes and reach only jobs of its own kind.
#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class HVPFileClientFuzzClient : public HVPFileClient {
public:
    HVPFileClientFuzzClient() { channelStream_ = YMake<YDataOutputStream>(YMutableData::data().get()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<HVPFileClientFuzzClient> client = YMake<HVPFileClientFuzzClient>();
    client->channelOpened(nullptr, 1, 0);
    const uint8_t caps[] = {0x02, 0x00, 0, 0, 0, 0, 0x00, 0x5e};
    hvp_channel_fuzz::deliver(client.get(), caps, sizeof caps);
    static uint8_t buffer[64];
    const char bytes[] = "data";
    std::vector<YSmartPtr<MHVPFileJob>> jobs;
    jobs.push_back(client->openFile(YStr("/f").get(), 1, 1));
    jobs.push_back(client->readFile(1, 0, buffer, sizeof buffer));
    jobs.push_back(client->writeFile(1, 0, bytes, 4));
    jobs.push_back(client->closeFile(1));
    jobs.push_back(client->openDirectory(YStr("/").get()));
    jobs.push_back(client->readDirectory(2, 1000));
    jobs.push_back(client->closeDirectory(2));
    jobs.push_back(client->createDirectory(YStr("/d").get(), true));
    jobs.push_back(client->deleteItem(YStr("/d").get()));
    jobs.push_back(client->moveItem(YStr("/a").get(), YStr("/b").get()));
    jobs.push_back(client->pathStats(YStr("/").get()));
    jobs.push_back(client->getIcon(YStr("/i").get()));
    for (auto& job : jobs) job->start();
    hvp_channel_fuzz::deliverAll(client.get(), data, size);
    client->stop();
    return 0;
}
