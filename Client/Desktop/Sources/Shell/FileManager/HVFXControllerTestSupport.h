#pragma once
// For the file manager's tests: a window that writes down every call the bridge makes (and
// refuses to open the paths it is told to), and transfer sessions that the test drives itself
// (items, figures, the result) in place of the file client's.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTransferClient.h"
#include "Client/Desktop/Sources/Shell/FileManager/MHVFXWindowController.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <set>
#include <string>
#include <vector>

namespace hvfx_test {

inline std::string joined(const YArray* paths)
{
    std::string text;
    for (uint64_t i = 0; paths && i < paths->count(); ++i) {
        if (i) text += ",";
        text += YCastPtr<YString>(paths->objectAtIndex(i))->UTF8String();
    }
    return text;
}

// A folder listing of regular files of one size, in the order given.
inline YSmartPtr<YMutableArray> fileEntries(const std::vector<std::string>& names, int64_t size)
{
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    for (const std::string& name : names) {
        YSmartPtr<HVPFileDirEntry> entry = YMake<HVPFileDirEntry>();
        entry->type = kHVPFileItemTypeRegular;
        entry->size = size;
        entry->name = YString::stringWithUTF8String(name.c_str());
        entries->addObject(entry.get());
    }
    return entries;
}

inline std::string indexes(const std::set<uint64_t>& rows)
{
    std::string text;
    for (uint64_t row : rows)
        text += (text.empty() ? "" : ",") + std::to_string(row);
    return text;
}

class RecordingWindow : public YObject, public MHVFXWindowController {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MHVFXWindowController::kClassName)
            return const_cast<MHVFXWindowController*>(static_cast<const MHVFXWindowController*>(this));
        return YObject::cast(name);
    }
    void initWithFXController(HVFXController* fx) override
    {
        controller = fx;
        calls.push_back("init");
    }
    void show() override { calls.push_back("show"); }
    void cleanup() override
    {
        controller = nullptr;
        calls.push_back("cleanup");
    }
    void close() override { calls.push_back(controller ? "close (controller attached)" : "close"); }
    void updateControls() override { calls.push_back("controls"); }
    void updateLocalItems(const std::set<uint64_t>& rows, bool scroll) override
    {
        calls.push_back("localItems [" + indexes(rows) + "]" + (scroll ? " scroll" : ""));
    }
    void updateRemoteItems(const std::set<uint64_t>& rows, bool scroll) override
    {
        calls.push_back("remoteItems [" + indexes(rows) + "]" + (scroll ? " scroll" : ""));
    }
    void updateLocalItem(uint64_t row) override { calls.push_back("localItem " + std::to_string(row)); }
    void updateRemoteItem(uint64_t row) override { calls.push_back("remoteItem " + std::to_string(row)); }
    void updateTasks() override { calls.push_back("tasks"); }
    void updateEvents() override { calls.push_back("events"); }
    void newIcon(YData*, int64_t cacheId, bool isLocal) override
    {
        calls.push_back("icon " + std::to_string(cacheId) + (isLocal ? " local" : " remote"));
    }
    void quickLookFilesReady(YArray* paths) override { calls.push_back("quickLookReady " + joined(paths)); }
    void quickLookLocalFiles(YArray* paths) override { calls.push_back("quickLookLocal " + joined(paths)); }
    void failWithMessage(YString* message) override
    {
        calls.push_back(std::string("fail ") + (message ? message->UTF8String() : "NULL"));
    }
    bool openFile(YString* path) override
    {
        std::string text = path->UTF8String();
        calls.push_back("open " + text);
        return refused.count(text) == 0;
    }

    // The calls whose text starts with the prefix.
    std::vector<std::string> callsStarting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        return found;
    }
    size_t count(const std::string& call) const
    {
        size_t n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    HVFXController* controller = nullptr;
    std::vector<std::string> calls;
    std::set<std::string> refused;
};

inline const YClassName RecordingWindow::kClassName = "HVFXRecordingWindow";

// One session: the test fires its items and its result, and sets its figures.
class FakeSession : public YObject, public MHVPFileJobSession {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MHVPFileJobSession::kClassName)
            return const_cast<MHVPFileJobSession*>(static_cast<const MHVPFileJobSession*>(this));
        if (name == MHVPFileJobWithResult::kClassName)
            return const_cast<MHVPFileJobWithResult*>(static_cast<const MHVPFileJobWithResult*>(this));
        if (name == MHVPFileJob::kClassName)
            return const_cast<MHVPFileJob*>(static_cast<const MHVPFileJob*>(this));
        return YObject::cast(name);
    }
    void start() override { started = true; }
    void item(int32_t kind, const std::string& path)
    {
        onItem.call(this, kind, YString::stringWithUTF8String(path.c_str()).get());
    }
    void finish(YResult code, const char* text = nullptr)
    {
        onResult.call(this, code, text ? YString::stringWithUTF8String(text).get() : nullptr);
    }

    bool sending = false;
    std::string sources;
    std::string destination;
    bool started = false;
    bool cancelled = false;
    HVPFileSessionStatistics statistics;
};

inline const YClassName FakeSession::kClassName = "HVFXFakeSession";

class FakeTransfers : public HVFXTransferClient {
public:
    explicit FakeTransfers(uint16_t separator = '/') : separator_(separator) {}
    uint16_t separatorCode() override { return separator_; }
    YSmartPtr<MHVPFileJobSession> sendItems(const YArray* paths, const YString* folder) override
    {
        return make(true, paths, folder);
    }
    YSmartPtr<MHVPFileJobSession> receiveItems(const YArray* paths, const YString* folder) override
    {
        return make(false, paths, folder);
    }
    YResult sessionStatistics(MObject* job, HVPFileSessionStatistics* record) override
    {
        for (const auto& session : sessions)
            if (static_cast<MObject*>(static_cast<MHVPFileJobSession*>(session.get())) == job) {
                *record = session->statistics;
                ++samples;
                return 0;
            }
        return -9;
    }
    void cancelJob(MObject* job) override
    {
        for (const auto& session : sessions)
            if (static_cast<MObject*>(static_cast<MHVPFileJobSession*>(session.get())) == job)
                session->cancelled = true;
    }

    std::vector<YSmartPtr<FakeSession>> sessions;
    int samples = 0;

private:
    YSmartPtr<MHVPFileJobSession> make(bool sending, const YArray* paths, const YString* folder)
    {
        YSmartPtr<FakeSession> session = YMake<FakeSession>();
        session->sending = sending;
        session->sources = joined(paths);
        session->destination = folder ? folder->UTF8String() : "NULL";
        sessions.push_back(session);
        return session;
    }

    uint16_t separator_;
};

} // namespace hvfx_test
