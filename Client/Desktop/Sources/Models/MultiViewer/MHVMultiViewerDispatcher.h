#pragma once
// What a multi-viewer asks of the application's dispatcher, which opened it: a regular viewer
// session for one of its computers, and to be forgotten when its window has closed. The
// dispatcher implements it and hands itself to each controller it makes, so the multi-viewer does
// not depend on the shell.

#include "RizuDuvadudova/MObject.h"

class HVCommonSettings;
class HVMultiViewerController;

class MHVMultiViewerDispatcher : public MObject {
public:
    static const YClassName kClassName; // "MHVMultiViewerDispatcher"

    virtual void connectToServer(HVCommonSettings* settings, bool observe, bool curtain) = 0;
    virtual void removeMultiViewerController(HVMultiViewerController* controller) = 0;

protected:
    MHVMultiViewerDispatcher() = default;
    ~MHVMultiViewerDispatcher() = default;
};
