#pragma once
// The files of a drag that exist only once the drop says where they go (AppKit's promised files)
// in the two forms the desktop's drop targets take:
// - direct save (XdndDirectSave0): the target names a file in the folder of the drop as a file
//   URI; the source is asked to put the files into that folder, and the answer to the target is
//   "S" (they are on their way), "F" (a folder on another host: the target may try otherwise) or
//   "E" (refused; the source told the user);
// - a list of file URIs (text/uri-list) for targets that only take files that are there: the
//   files are fetched into a private folder first, and the list names those that arrived.
// Each form asks the source once per drag; later requests get the first answer.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <functional>
#include <string>

class HVDraggingSource;

class HVPromisedFiles : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The most time a drop target waits on the list: longer than the toolkits' own time-outs is
    // of no use to it.
    static constexpr double kListWaitSeconds = 25.0;

    // `suggestedName` is what a direct-save target shows and names its URI after.
    HVPromisedFiles(HVDraggingSource* source, const YString* suggestedName);
    void* cast(YClassName name) const override;

    const YString* suggestedName() const { return suggestedName_.get(); }

    // The answer to a direct-save target's file URI: "S", "F" or "E".
    char directSave(const std::string& fileURI);
    // Runs the loop until the predicate holds or the time passes; true when it held.
    using Wait = std::function<bool(const std::function<bool()>& done, double seconds)>;
    // The text/uri-list of the files (CRLF after each URI), fetched first into a private folder
    // under `root`, with the loop run by `wait` until they have arrived; empty when none did.
    YSmartPtr<YData> uriList(const std::string& root, const Wait& wait);
    // The private folder of the list, empty before it was asked for.
    const std::string& privateFolder() const { return privateFolder_; }
    // The source is going (or has started another drag): it is not asked again.
    void detach() { source_ = nullptr; }

    // The folder of a local file URI ("file:///a/b" or "file://<this host>/a/b"): true with the
    // folder, false for another host or no file URI; percent escapes decoded, "/.." refused.
    static bool folderOfFileURI(const std::string& uri, std::string* folder, bool* otherHost);
    // "file://" and the path with every byte outside the unreserved set and "/" escaped.
    static std::string fileURIOfPath(const std::string& path);
    // The folder under `root` where the list's files are fetched: a new "drag-" one of mode 0700,
    // with such folders older than a day removed; empty when it cannot be made, or when `root` is
    // a link, no folder, another user's or open to others (nothing is made or removed there).
    static std::string makePrivateFolder(const std::string& root);
    // Where the private folders go: "Dragged Files" in the application's caches folder.
    static std::string defaultPrivateRoot();

private:
    HVDraggingSource* source_ = nullptr;
    YSmartPtr<YString> suggestedName_;
    char directAnswer_ = 0;
    bool listAsked_ = false;
    YSmartPtr<YData> list_;
    std::string privateFolder_;
};
