// Hands arbitrary input, cut into channel messages, to a file client whose channel is open and
// whose capabilities came, with a job of every kind waiting for its answer: every reply, status
// and unknown message must stay within its bytes and reach only jobs of its own kind. A receive
// session (id 12) rebuilds whatever the input's session messages describe inside a fresh folder,
// removed after the run.
#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class HVPFileClientFuzzClient : public HVPFileClient {
public:
    HVPFileClientFuzzClient() { channelStream_ = YMake<YDataOutputStream>(YMutableData::data().get()); }
};

// A fresh folder for each run's receive session.
std::string receiveFolder()
{
    std::string base = (std::filesystem::temp_directory_path() / "halvane-file-client-fuzz-XXXXXX").string();
    return mkdtemp(base.data()) ? base : std::string();
}

void removeFolder(const std::string& folder)
{
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
}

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
    const std::string folder = receiveFolder();
    YSmartPtr<YMutableArray> remote = YMutableArray::array();
    remote->addObject(YStr("/r").get());
    jobs.push_back(client->receiveItems(remote.get(), YStr(folder.c_str()).get()));
    for (auto& job : jobs) job->start();
    hvp_channel_fuzz::deliverAll(client.get(), data, size);
    client->stop();
    removeFolder(folder);
    return 0;
}
