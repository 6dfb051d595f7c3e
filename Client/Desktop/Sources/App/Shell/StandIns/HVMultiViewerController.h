#pragma once
// The least of the multi-viewer that the dispatcher needs until its grid window exists: made for
// a list of entries and the server list, it opens no window and starts as far as it is told to.
// The controllers made and not yet gone are listed, so that a test can see what was opened.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"

#include <vector>

class HVServerList;

class HVMultiViewerController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVMultiViewerController(YArray* servers, HVServerList* serverList);
    ~HVMultiViewerController() override;
    void* cast(YClassName name) const override;

    // Opens the window; false when there is none to open, and the dispatcher then lets the
    // controller go. The stand-in answers what setStartsWindow last said (true at first).
    bool start();

    YArray* servers() const { return servers_; }
    HVServerList* serverList() const { return serverList_; }

    static void setStartsWindow(bool starts);
    // The controllers alive, oldest first.
    static const std::vector<HVMultiViewerController*>& liveControllers();

private:
    YSmartPtr<YArray> servers_;
    YSmartPtr<HVServerList> serverList_;
};
