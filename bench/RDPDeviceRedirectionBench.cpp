// The redirected drive's 64 KiB read and write requests on a tmpfs share (/dev/shm), from the
// request's bytes to the finished reply, each against pread and pwrite of the same size on the
// same file. Compare the times pairwise.

#include "RDP/channels/RDPDeviceDisk.h"
#include "RDP/channels/RDPDeviceManager.h"
#include "RDP/channels/RDPIRP.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sizes the file, the requests and the plain buffers alike, so a read at offset 0 covers the whole
// file.
constexpr uint32_t kRDPDeviceRedirectionBenchBytes = 64u << 10;

// Answers each request at once on the calling thread.
class RDPDeviceRedirectionBenchDisk : public RDPDeviceDisk {
public:
    // Calls the handler directly, so the reply's cost falls inside the caller's timing and no
    // thread switch is measured.
    void run(RDPIRP* irp) { handleIRP(irp); }
};

struct RDPDeviceRedirectionBenchShare {
    RDPDeviceRedirectionBenchShare()
    {
        // Has to be a writable array, because mkdtemp replaces the X characters in place with the
        // name it chose.
        char pattern[] = "/dev/shm/halvane-rdpdr-bench.XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        file = folder + "/data.bin";
        std::vector<uint8_t> bytes(kRDPDeviceRedirectionBenchBytes, 0x5A);
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
        }
        manager = YMake<RDPDeviceManager>(nullptr);
        disk = YMake<RDPDeviceRedirectionBenchDisk>();
        disk->setNameAndPath(YStr("Files").get(), YStr(folder.c_str()).get());
        manager->addDevice(disk);
        disk->start();
        // Open the file once; its FileId answers the create.
        const char16_t name[] = u"\\data.bin";
        // Counts bytes, not characters, and includes the terminating null: 10 UTF-16 units make 20
        // bytes. With the 12 fields of 4 bytes before it, the create request is 68 bytes long.
        const uint32_t pathBytes = sizeof name;
        // FileId, CompletionId, MajorFunction, MinorFunction, then DesiredAccess, AllocationSize,
        // FileAttributes, SharedAccess, CreateDisposition (FILE_OPEN), CreateOptions, PathLength.
        uint32_t fields[] = {0, 0, IRP_MJ_CREATE, 0, 0xC0000000u, 0, 0, 0, 7, 1, 0, pathBytes};
        std::vector<uint8_t> request(sizeof fields + pathBytes);
        std::memcpy(request.data(), fields, sizeof fields);
        std::memcpy(request.data() + sizeof fields, name, pathBytes);
        YSmartPtr<RDPIRP> irp = irpFor(request);
        disk->run(irp.get());
        // Takes the identifier just before the manager's next one as the file's, so nothing else
        // may draw an identifier between the create and this line.
        fileId = manager->nextIdentifier() - 1;
        readRequest.assign(16 + 32, 0);
        // 16 bytes of common fields and 32 of read or write parameters come before the data, so
        // the write request has 48 + 65536 = 65584 bytes. The read request is the 48 bytes alone.
        writeRequest.assign(16 + 32 + kRDPDeviceRedirectionBenchBytes, 0xA5);
        for (std::vector<uint8_t>* request : {&readRequest, &writeRequest}) {
            // Seven fields, 28 bytes: file, completion number, major and minor function, length,
            // and the 64-bit offset as two zero halves. Both requests therefore work on the start
            // of the file.
            const uint32_t header[] = {fileId, 1, request == &readRequest ? IRP_MJ_READ : IRP_MJ_WRITE, 0,
                                       kRDPDeviceRedirectionBenchBytes, 0, 0};
            std::memcpy(request->data(), header, sizeof header);
            // Clears bytes 28 to 47, the padding up to the data. In the write request they still
            // hold the 0xA5 fill, which must remain only from byte 48 on.
            std::memset(request->data() + sizeof header, 0, 20);
        }
        descriptor = ::open(file.c_str(), O_RDWR);
    }
    ~RDPDeviceRedirectionBenchShare()
    {
        // The descriptor and the disk are done with before the folder is deleted. The disk is
        // stopped while the manager it was added to still exists.
        if (descriptor >= 0) ::close(descriptor);
        disk->stop();
        disk = nullptr;
        manager = nullptr;
        std::filesystem::remove_all(folder);
    }
    // Wraps the request in a new stream on each call, so the same prepared bytes can be parsed
    // from the beginning again and again. The vector has to outlive the returned request.
    YSmartPtr<RDPIRP> irpFor(std::vector<uint8_t>& request)
    {
        YSmartPtr<wStream> stream = YMake<wStream>();
        stream->initWithBuffer(request.data(), request.size(), false);
        return RDPIRP::fromRequest(manager.get(), disk.get(), stream);
    }

    std::string folder, file;
    YSmartPtr<RDPDeviceManager> manager;
    YSmartPtr<RDPDeviceRedirectionBenchDisk> disk;
    uint32_t fileId = 0;
    std::vector<uint8_t> readRequest, writeRequest;
    int descriptor = -1;
};

RDPDeviceRedirectionBenchShare& rdpDeviceRedirectionBenchShare()
{
    // Built on the first call and kept until the program ends, so all four benchmarks use the same
    // file. Each one calls this before its loop, which keeps the setup out of the timing.
    static RDPDeviceRedirectionBenchShare share;
    return share;
}

void BM_DriveRead64K(benchmark::State& state)
{
    RDPDeviceRedirectionBenchShare& share = rdpDeviceRedirectionBenchShare();
    for (auto _ : state) {
        // Parsing the request is timed on purpose, together with handling it and releasing it at
        // the end of each iteration.
        YSmartPtr<RDPIRP> irp = share.irpFor(share.readRequest);
        share.disk->run(irp.get());
        benchmark::DoNotOptimize(irp.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPDeviceRedirectionBenchBytes);
}
BENCHMARK(BM_DriveRead64K);

void BM_Pread64K(benchmark::State& state)
{
    RDPDeviceRedirectionBenchShare& share = rdpDeviceRedirectionBenchShare();
    std::vector<uint8_t> buffer(kRDPDeviceRedirectionBenchBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pread(share.descriptor, buffer.data(), buffer.size(), 0));
        // Makes the compiler assume the buffer's contents are observed, so the read into it counts
        // as used.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPDeviceRedirectionBenchBytes);
}
BENCHMARK(BM_Pread64K);

void BM_DriveWrite64K(benchmark::State& state)
{
    RDPDeviceRedirectionBenchShare& share = rdpDeviceRedirectionBenchShare();
    for (auto _ : state) {
        YSmartPtr<RDPIRP> irp = share.irpFor(share.writeRequest);
        share.disk->run(irp.get());
        benchmark::DoNotOptimize(irp.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPDeviceRedirectionBenchBytes);
}
BENCHMARK(BM_DriveWrite64K);

void BM_Pwrite64K(benchmark::State& state)
{
    RDPDeviceRedirectionBenchShare& share = rdpDeviceRedirectionBenchShare();
    std::vector<uint8_t> buffer(kRDPDeviceRedirectionBenchBytes, 0xA5);
    // Writes the same 0xA5 bytes at the same offset as the drive's request. Every iteration
    // overwrites the file in place, so it stays at 64 KiB.
    for (auto _ : state) benchmark::DoNotOptimize(pwrite(share.descriptor, buffer.data(), buffer.size(), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPDeviceRedirectionBenchBytes);
}
BENCHMARK(BM_Pwrite64K);

} // namespace
