#pragma once
// One folder of this machine shared with the server as a redirected drive. Its thread answers
// the server's file-system requests with POSIX calls confined to the folder.

#include "RDP/channels/RDPDevice.h"
#include "RDP/channels/RDPDiskFile.h"
#include "RDP/channels/RDPSharedFolder.h"

#include <cstdint>
#include <vector>

class RDPDeviceDisk : public RDPDevice {
    Y_DECLARE_CLASS_NAME()
public:
    // The largest read answered at once: a larger Length is answered with at most this many bytes.
    static constexpr uint32_t kMaximumReadBytes = 16u << 20;

    static void registerClass();
    static YObject* create();

    RDPDeviceDisk();
    ~RDPDeviceDisk() override;
    void* cast(YClassName name) const override;

    void setNameAndPath(const YString* name, const YString* path);
    void start() override;
    void stop() override;

    YSmartPtr<YString> path() const { return path_; }

protected:
    void handleIRP(RDPIRP* irp) override;

private:
    RDPDiskFile* fileForId(uint32_t fileId) const;
    void create(RDPIRP* irp);
    void close(RDPIRP* irp);
    void read(RDPIRP* irp);
    void write(RDPIRP* irp);
    void queryInformation(RDPIRP* irp);
    void setInformation(RDPIRP* irp);
    void queryVolume(RDPIRP* irp);
    void directoryControl(RDPIRP* irp);

    YSmartPtr<YString> path_;
    YSmartPtr<RDPSharedFolder> folder_;
    std::vector<YSmartPtr<RDPDiskFile>> files_; // touched only by the device's thread
};
