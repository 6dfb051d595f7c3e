/*
 * Serves a local folder to the server as a drive. On the device's thread, handleIRP passes each
 * request to a handler that parses the input, works on the file with the request's FileId or on
 * the folder itself, and leaves a status and a reply body in the IRP. A create adds to files_ and
 * a close removes from it; the list needs no lock because stop() clears it only after the thread
 * has been joined. handleIRP completes the request after the handler, except for directory
 * control, which completes or discards its own.
 */
#include "RDP/channels/RDPDeviceDisk.h"

#include "RDP/channels/RDPDeviceManager.h"
#include "RDP/channels/RDPIRP.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

constexpr const char* kRDPDeviceDiskTag = "RDPDeviceDisk";
// These are the sizes of the fixed request parts, checked before any field is read. Each is the
// sum of what its handler consumes: create 4+8+4+4+4+4+4 = 32, read 4+8 = 12, write 4+8+20 = 32,
// set 4+4+24 = 32, directory 4+1+4+23 = 32.
constexpr uint64_t kRDPDeviceDiskCreateBytes = 32;
constexpr uint64_t kRDPDeviceDiskReadBytes = 12;
constexpr uint64_t kRDPDeviceDiskWriteBytes = 32;
constexpr uint64_t kRDPDeviceDiskSetBytes = 32;
constexpr uint64_t kRDPDeviceDiskDirectoryBytes = 32;

// The text as UTF-16 little-endian units, with or without its terminating zero.
void rdpDeviceDiskPutText(RDPIRP* irp, const char* text)
{
    // Each byte becomes one unit with a zero high byte, which is right for ASCII text only. The
    // two zero bytes at the end count in the callers' lengths: "FAT32" takes (5+1)*2 = 12 bytes.
    for (const char* p = text; *p; ++p) {
        RDPIRPPut8(irp, uint8_t(*p));
        RDPIRPPut8(irp, 0);
    }
    RDPIRPPut8(irp, 0);
    RDPIRPPut8(irp, 0);
}

} // namespace

const YClassName RDPDeviceDisk::kClassName = "RDPDeviceDisk";

void RDPDeviceDisk::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, RDPDevice::kClassName, &RDPDeviceDisk::create, 10);
}

YObject* RDPDeviceDisk::create()
{
    return new RDPDeviceDisk();
}

RDPDeviceDisk::RDPDeviceDisk() : path_(YStr("/"))
{
    setName(YStr("Halvane 6"));
}

RDPDeviceDisk::~RDPDeviceDisk()
{
    // The thread must end while files_, folder_ and this class's handleIRP still exist; the base
    // destructor would be too late.
    RDPDeviceDisk::stop();
}

void* RDPDeviceDisk::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPDevice::cast(name);
}

// A null argument keeps the present value. Call this before start(), which builds the announced
// data from the name and opens the path.
void RDPDeviceDisk::setNameAndPath(const YString* name, const YString* path)
{
    if (name) setName(YSmartPtr<YString>(const_cast<YString*>(name)));
    if (path) path_ = YSmartPtr<YString>(const_cast<YString*>(path));
}

void RDPDeviceDisk::start()
{
    // Without a name or a path no thread is started, so queueIRP discards whatever is sent to this
    // device.
    if (!name() || !path_ || path_->length() == 0) return;
    setDeviceType(RDPDR_DTYP_FILESYSTEM);
    std::vector<uint8_t>& data = mutableDeviceData();
    // Assigned rather than appended, so a second start does not double the name. "Documents" gives
    // 10 bytes with its zero.
    data = RDPDeviceASCIIName(name().get());
    data.push_back(0);
    folder_ = RDPSharedFolder::openFolder(YUTF8OrEmpty(path_.get()));
    // A folder that cannot be opened does not stop the device: its thread still runs, creates fail
    // with ENOENT and volume queries with STATUS_UNSUCCESSFUL.
    if (!folder_)
        YLog(kRDPDeviceDiskTag, this, kYLogLevelWarn, "cannot open the shared folder %s", YUTF8OrEmpty(path_.get()));
    startThread("RDPDeviceDisk");
}

void RDPDeviceDisk::stop()
{
    RDPDevice::stop();
    files_.clear();
}

// The pointer is borrowed from files_. It lasts through a handler because requests run one at a
// time, so no close can come in between.
RDPDiskFile* RDPDeviceDisk::fileForId(uint32_t fileId) const
{
    for (const YSmartPtr<RDPDiskFile>& file : files_)
        if (file->fileId() == fileId) return file.get();
    YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileId %d not valid.", int(fileId));
    return nullptr;
}

void RDPDeviceDisk::handleIRP(RDPIRP* irp)
{
    switch (irp->majorFunction) {
    case IRP_MJ_CREATE: create(irp); break;
    case IRP_MJ_CLOSE: close(irp); break;
    case IRP_MJ_READ: read(irp); break;
    case IRP_MJ_WRITE: write(irp); break;
    case IRP_MJ_QUERY_INFORMATION: queryInformation(irp); break;
    case IRP_MJ_SET_INFORMATION: setInformation(irp); break;
    case IRP_MJ_QUERY_VOLUME_INFORMATION: queryVolume(irp); break;
    // Returns instead of breaking, since the request is already completed or discarded and must
    // not reach complete() below.
    case IRP_MJ_DIRECTORY_CONTROL: directoryControl(irp); return;
    // No control code is carried out; the reply body is only a zero length.
    case IRP_MJ_DEVICE_CONTROL: RDPIRPPut32(irp, 0); break;
    default:
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "MajorFunction 0x%X not supported", irp->majorFunction);
        irp->ioStatus = STATUS_NOT_SUPPORTED;
        break;
    }
    irp->complete();
}

void RDPDeviceDisk::create(RDPIRP* irp)
{
    wStream* in = irp->input();
    if (!ws_has(in, kRDPDeviceDiskCreateBytes)) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        // A failed create still sends the full body, a FileId of 0 and the one-byte field after
        // it.
        RDPIRPPut32(irp, 0);
        RDPIRPPut8(irp, 0);
        return;
    }
    const uint32_t desiredAccess = ws_get_u32(in);
    ws_advance(in, 8 + 4 + 4); // AllocationSize, FileAttributes, SharedAccess
    const uint32_t disposition = ws_get_u32(in);
    const uint32_t options = ws_get_u32(in);
    const uint32_t pathLength = ws_get_u32(in);
    std::string relative;
    // The announced length is checked against the input before the path is read. `error` holds an
    // errno value, and a later step runs only while it is 0, so the first failure is the one
    // reported.
    int error = !ws_has(in, pathLength) ? EINVAL : RDPSharedFolder::relativePath(in->cursor, pathLength, &relative);
    if (!error && !folder_) error = ENOENT;
    // An identifier is taken even when the create then fails, so the FileIds in use can have gaps.
    const uint32_t fileId = irp->manager()->nextIdentifier();
    YSmartPtr<RDPDiskFile> file;
    if (!error) {
        // folder_ cannot be null here: a missing folder has already set ENOENT.
        file = YMake<RDPDiskFile>(fileId, folder_.get(), relative);
        error = file->open(desiredAccess, disposition, options);
    }
    if (error) {
        irp->ioStatus = RDPSharedFolderStatus(error);
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "errno 0x%x mapped to 0x%x", error, irp->ioStatus);
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "failed to create '%s' err %d", relative.c_str(), error);
        RDPIRPPut32(irp, 0);
        RDPIRPPut8(irp, 0);
        return;
    }
    // Only a file that opened gets here, so each FileId sent to the server has its entry.
    files_.push_back(file);
    YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "%s(%d) created.", relative.c_str(), int(fileId));
    RDPIRPPut32(irp, fileId);
    // This byte follows the requested disposition: 3 for FILE_OVERWRITE_IF, 1 for FILE_OPEN_IF and
    // 0 for the rest.
    RDPIRPPut8(irp, disposition == FILE_OVERWRITE_IF ? 3 : disposition == FILE_OPEN_IF ? 1 : 0);
}

void RDPDeviceDisk::close(RDPIRP* irp)
{
    auto found = std::find_if(files_.begin(), files_.end(),
                              [&](const YSmartPtr<RDPDiskFile>& file) { return file->fileId() == irp->fileId; });
    if (found == files_.end()) {
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileId %d not valid.", int(irp->fileId));
        irp->ioStatus = STATUS_UNSUCCESSFUL;
    } else {
        // Logged before the erase, which invalidates `found` and may free the file.
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "%s(%d) closed.", (*found)->relativePath().c_str(),
             int(irp->fileId));
        files_.erase(found);
    }
    RDPIRPPutZeros(irp, 5);
}

void RDPDeviceDisk::read(RDPIRP* irp)
{
    wStream* in = irp->input();
    RDPDiskFile* file = fileForId(irp->fileId);
    if (!file || !ws_has(in, kRDPDeviceDiskReadBytes) || file->descriptor() < 0) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
        return;
    }
    // A longer request is cut to the maximum, and the reply's length tells the server how much it
    // got.
    const uint32_t length = std::min(ws_get_u32(in), kMaximumReadBytes);
    const uint64_t offset = ws_get_u64(in);
    // A larger offset would turn negative as off_t. The space is reserved before the cursor is
    // read below, because growing a buffer may move it.
    if (offset > uint64_t(INT64_MAX) || !irp->reserve(4 + uint64_t(length))) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
        return;
    }
    wStream* out = irp->output();
    // The data is read straight into the reply behind a gap of 4 bytes, which gets the length once
    // it is known. If 4096 bytes are asked for and 100 remain in the file, the first pread gives
    // 100, the next gives 0 and ends the loop, and the length written is 100.
    uint8_t* target = out->cursor + 4;
    uint64_t done = 0;
    while (done < length) {
        const ssize_t got = pread(file->descriptor(), target + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "read %s(%d) failed.", file->relativePath().c_str(),
                 int(irp->fileId));
            // The cursor has not moved yet, so bytes from earlier rounds stay out of the reply and
            // only a length of 0 is sent.
            irp->ioStatus = STATUS_UNSUCCESSFUL;
            ws_put_u32(out, 0);
            return;
        }
        if (got == 0) break;
        done += uint64_t(got);
    }
    YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "read %llu-%llu from %s(%d).", (unsigned long long)offset,
         (unsigned long long)(offset + done), file->relativePath().c_str(), int(irp->fileId));
    ws_put_u32(out, uint32_t(done));
    // Advances by what was read, not by what was reserved, so the unused tail is not sent.
    ws_advance(out, done);
}

void RDPDeviceDisk::write(RDPIRP* irp)
{
    wStream* in = irp->input();
    RDPDiskFile* file = fileForId(irp->fileId);
    uint32_t length = 0;
    uint64_t offset = 0;
    bool ok = file && ws_has(in, kRDPDeviceDiskWriteBytes) && file->descriptor() >= 0;
    if (ok) {
        length = ws_get_u32(in);
        offset = ws_get_u64(in);
        ws_advance(in, 20);
        // The data must lie wholly within the request, since pwrite reads it directly from the
        // input buffer.
        ok = ws_has(in, length) && offset <= uint64_t(INT64_MAX);
    }
    uint64_t done = 0;
    while (ok && done < length) {
        const ssize_t put = pwrite(file->descriptor(), in->cursor + done, length - done, off_t(offset + done));
        if (put < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too; otherwise the loop could go round without
        // progress.
        if (put <= 0) {
            YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "write %s(%d) failed.", file->relativePath().c_str(),
                 int(irp->fileId));
            ok = false;
            break;
        }
        done += uint64_t(put);
    }
    if (!ok) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        // A failed write reports 0 bytes, even if earlier rounds of the loop have already stored
        // some.
        done = 0;
    } else {
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "write %llu-%llu to %s(%d).", (unsigned long long)offset,
             (unsigned long long)(offset + done), file->relativePath().c_str(), int(irp->fileId));
    }
    RDPIRPPut32(irp, uint32_t(done));
    RDPIRPPut8(irp, 0);
}

void RDPDeviceDisk::queryInformation(RDPIRP* irp)
{
    wStream* in = irp->input();
    RDPDiskFile* file = fileForId(irp->fileId);
    if (!file) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        return;
    }
    if (!ws_has(in, 4)) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
        return;
    }
    const uint32_t informationClass = ws_get_u32(in);
    // The file gets the IRP to write its own body, so no length is added here, not even on
    // failure.
    irp->ioStatus = file->queryInformation(informationClass, irp);
    if (irp->ioStatus != STATUS_SUCCESS)
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FsInformationClass %d on %s (%d) failed.", int(informationClass),
             file->relativePath().c_str(), int(irp->fileId));
}

void RDPDeviceDisk::setInformation(RDPIRP* irp)
{
    wStream* in = irp->input();
    if (!ws_has(in, kRDPDeviceDiskSetBytes)) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
        return;
    }
    const uint32_t informationClass = ws_get_u32(in);
    const uint32_t length = ws_get_u32(in);
    ws_advance(in, 24);
    RDPDiskFile* file = fileForId(irp->fileId);
    // The file is given `length` bytes to read, so they must all be present in the input.
    if (!file || !ws_has(in, length)) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
    } else {
        irp->ioStatus = file->setInformation(informationClass, in, length);
        if (irp->ioStatus != STATUS_SUCCESS)
            YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FsInformationClass %d on %s(%d) failed.",
                 int(informationClass), file->relativePath().c_str(), int(irp->fileId));
    }
    // The request's length is sent back whatever the status is.
    RDPIRPPut32(irp, length);
}

void RDPDeviceDisk::queryVolume(RDPIRP* irp)
{
    wStream* in = irp->input();
    struct statvfs vfs;
    struct stat st;
    const char* path = folder_ ? folder_->path().c_str() : "";
    // The order matters: folder_ is tested before its descriptor is used. The request's FileId
    // plays no part, as the answers describe the file system that holds the shared folder.
    if (!ws_has(in, 4) || !folder_ || fstatvfs(folder_->descriptor(), &vfs) != 0 ||
        fstat(folder_->descriptor(), &st) != 0) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
        return;
    }
    const uint32_t informationClass = ws_get_u32(in);
    switch (informationClass) {
    case 1: // FileFsVolumeInformation
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileFsVolumeInformation %s", path);
        // The fixed fields take 8+4+4+1 = 17 bytes and the label "HALVANE" with its zero takes
        // (7+1)*2 = 16.
        RDPIRPPut32(irp, 17 + 16);
        RDPIRPPut64(irp, RDPDiskFile::fileTime(st.st_ctime));
        RDPIRPPut32(irp, uint32_t(vfs.f_fsid));
        RDPIRPPut32(irp, 16);
        RDPIRPPut8(irp, 0);
        rdpDeviceDiskPutText(irp, "HALVANE");
        break;
    case 3: // FileFsSizeInformation
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileFsSizeInformation %s", path);
        RDPIRPPut32(irp, 24);
        RDPIRPPut64(irp, vfs.f_blocks);
        RDPIRPPut64(irp, vfs.f_bavail);
        // statvfs counts blocks in units of f_frsize, so one sector per unit with f_frsize bytes
        // per sector keeps the product right: 1000 blocks of 4096 bytes are 4096000 bytes.
        RDPIRPPut32(irp, 1);
        RDPIRPPut32(irp, uint32_t(vfs.f_frsize));
        break;
    case 4: // FileFsDeviceInformation
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileFsDeviceInformation %s", path);
        RDPIRPPut32(irp, 8);
        RDPIRPPut32(irp, 7); // FILE_DEVICE_DISK
        RDPIRPPut32(irp, 0);
        break;
    case 5: // FileFsAttributeInformation
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileFsAttributeInformation %s", path);
        // Three fields of 4 bytes come first, then the 12 bytes of "FAT32" with its zero.
        RDPIRPPut32(irp, 12 + 12);
        RDPIRPPut32(irp, 7);
        RDPIRPPut32(irp, uint32_t(vfs.f_namemax));
        RDPIRPPut32(irp, 12);
        rdpDeviceDiskPutText(irp, "FAT32");
        break;
    case 7: // FileFsFullSizeInformation
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "FileFsFullSizeInformation %s", path);
        RDPIRPPut32(irp, 32);
        RDPIRPPut64(irp, vfs.f_blocks);
        // f_bavail is the space open to unprivileged users, while f_bfree below also counts blocks
        // reserved for root.
        RDPIRPPut64(irp, vfs.f_bavail);
        RDPIRPPut64(irp, vfs.f_bfree);
        RDPIRPPut32(irp, 1);
        RDPIRPPut32(irp, uint32_t(vfs.f_frsize));
        break;
    default:
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "invalid FsInformationClass %d on %s", int(informationClass), path);
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
        break;
    }
}

void RDPDeviceDisk::directoryControl(RDPIRP* irp)
{
    if (irp->minorFunction == IRP_MN_NOTIFY_CHANGE_DIRECTORY) {
        // Stays pending at the server: nothing here watches the folder.
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "IRP_MN_NOTIFY_CHANGE_DIRECTORY");
        irp->discard();
        return;
    }
    if (irp->minorFunction != IRP_MN_QUERY_DIRECTORY) {
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "MinorFunction 0x%X not supported", irp->minorFunction);
        irp->ioStatus = STATUS_NOT_SUPPORTED;
        RDPIRPPut32(irp, 0);
        irp->complete();
        return;
    }
    wStream* in = irp->input();
    RDPDiskFile* file = fileForId(irp->fileId);
    std::string path;
    bool ok = file && ws_has(in, kRDPDeviceDiskDirectoryBytes);
    uint32_t informationClass = 0;
    bool initial = false;
    if (ok) {
        informationClass = ws_get_u32(in);
        initial = ws_get_u8(in) != 0;
        const uint32_t pathLength = ws_get_u32(in);
        ws_advance(in, 23);
        // The checks run from left to right, so the text is decoded only when all its bytes are
        // present and make whole two-byte units.
        ok = ws_has(in, pathLength) && pathLength % 2 == 0 && RDPSharedFolder::decodeText(in->cursor, pathLength, &path);
    }
    if (!ok) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        RDPIRPPut32(irp, 0);
    } else {
        YLog(kRDPDeviceDiskTag, this, kYLogLevelDebug, "queryDirectory %s FsInformationClass %d InitialQuery %d",
             path.c_str(), int(informationClass), int(initial));
        irp->ioStatus = file->queryDirectory(informationClass, initial, path, irp);
    }
    irp->complete();
}
