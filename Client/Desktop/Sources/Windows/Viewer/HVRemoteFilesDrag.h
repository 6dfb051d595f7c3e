#pragma once
// The remote files of one drag out of an Apple server's screen, as the drag promises them: their
// local names (the last component of each remote path; a path that names no file is left out),
// the promise kept in the folder of a drop through the session's file transfer, and whether the
// files fetched so far have all arrived or failed (every transfer of theirs reported finished or
// stopped in "HVFTSessionStateNofication"). A folder the files cannot go to is told to the user
// in an alert on the window once the drop is over.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <map>
#include <vector>
#include <string>

class HVUIWindow;
class MHVAppleRFBFeatures;
class YNotification;

class HVRemoteFilesDrag : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kStateNotification = "HVFTSessionStateNofication";

    explicit HVRemoteFilesDrag(const YArray* remotePaths);
    ~HVRemoteFilesDrag() override;
    void* cast(YClassName name) const override;

    // The remote paths that name a file, in order, and their local names.
    const YArray* remotePaths() const { return paths_.get(); }
    const YArray* names() const { return names_.get(); }
    // The name a drop target shows for the drag: the first one; null when no path names a file.
    YString* suggestedName() const;
    // The distinct extensions of the names, in the order they first appear ("" for none).
    YSmartPtr<YArray> types() const;

    // Fetches the files into the folder: their names, or null when they cannot go there (no file
    // transfer, or a folder the user cannot write, then shown in an alert on the window).
    YSmartPtr<YArray> deliverTo(MHVAppleRFBFeatures* features, const YString* folder, HVUIWindow* window);
    // True once every file fetched so far has arrived or failed (true before any was fetched).
    bool settled() const;

    void sessionStateChanged(YNotification* notification);

private:
    void stopObserving();
    void tellUserOfFailure();

    YSmartPtr<YMutableArray> paths_;
    YSmartPtr<YMutableArray> names_;
    // The folders fetched into, each with the files it waits for.
    struct Delivery {
        std::string folder;
        uint64_t expected = 0;
        uint64_t ended = 0;
    };
    std::vector<Delivery> deliveries_;
    // "<manager>:<session>" of each transfer into one of the folders, with that delivery.
    std::map<std::string, size_t> tracked_;
    bool observing_ = false;
    YSmartPtr<YString> failedFolder_;
    YResult failure_ = kYResultOK;
    YSmartPtr<HVUIWindow> failureWindow_;
};
