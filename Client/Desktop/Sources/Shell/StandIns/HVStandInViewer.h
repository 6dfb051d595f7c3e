#pragma once
// The viewer of a session until the toolkit's viewer window exists: it shows nothing and logs
// what it is told. Closing it closes at once, as a window would, so that the session is dropped.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"

class HVStandInViewer : public HVViewerWithActions {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVStandInViewer(MHVViewerDelegate* delegate);
    ~HVStandInViewer() override;
    void* cast(YClassName name) const override;

    void initViewer(bool observe) override;
    void close() override;
    void cleanup() override;
    YSmartPtr<YBitmap> captureScreenshot(YIntSize maximum) override;
    void bringToFront() override;
    void activate() override;
    void updateCursor(YBitmap* image, YIntPoint hotspot, double scale, YIntPoint position) override;
    void appSettingsChanged() override;
    void updateConnectionInfo() override;

private:
    bool attached_ = false;
};
