#pragma once
// One printer of the print system offered to the server, and the one job it holds at a time.

#include "RDP/channels/RDPPrintJob.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class RDPPrinter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    // A started job under the identifier, which becomes the current one; null when none could
    // be started.
    virtual YSmartPtr<RDPPrintJob> createJob(uint32_t jobId) = 0;
    // The current job when its identifier matches, else null.
    virtual YSmartPtr<RDPPrintJob> jobForId(uint32_t jobId) const;

    uint32_t identifier() const { return identifier_; }
    YSmartPtr<YString> name() const { return name_; }
    YSmartPtr<YString> driverName() const { return driverName_; }
    bool isDefault() const { return isDefault_; }
    // Forgets the current job when it is this one.
    void releaseJob(RDPPrintJob* job);

protected:
    RDPPrinter(uint32_t identifier, const YString* name, bool isDefault);

    YSmartPtr<RDPPrintJob> currentJob_;

private:
    uint32_t identifier_;
    YSmartPtr<YString> name_;
    YSmartPtr<YString> driverName_;
    bool isDefault_;
};
