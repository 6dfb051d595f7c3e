/*
 * Keeps a printer's identity and the single job it currently holds, which is found by identifier
 * and let go by pointer.
 */
#include "RDP/channels/RDPPrinter.h"

#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName RDPPrinter::kClassName = "RDPPrinter";

// A null name is stored as an empty string.
RDPPrinter::RDPPrinter(uint32_t identifier, const YString* name, bool isDefault)
    : identifier_(identifier), name_(name ? YSmartPtr<YString>(const_cast<YString*>(name)) : YStr("")),
      driverName_(YStr("MS Publisher Imagesetter")), isDefault_(isDefault)
{
}

void* RDPPrinter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> RDPPrinter::description() const
{
    return YString::stringWithFormat("<RDPPrinter: id [%d] name [%s] driver [%s] isDefault [%d]", int(identifier_),
                                     YUTF8OrEmpty(name_.get()), YUTF8OrEmpty(driverName_.get()), int(isDefault_));
}

YSmartPtr<RDPPrintJob> RDPPrinter::jobForId(uint32_t jobId) const
{
    // An identifier left over from an earlier job gives null, as does having no job.
    return currentJob_ && currentJob_->identifier() == jobId ? currentJob_ : nullptr;
}

void RDPPrinter::releaseJob(RDPPrintJob* job)
{
    // Comparing the object rather than its identifier keeps a late release of an old job from
    // dropping its successor.
    if (currentJob_.get() == job) currentJob_ = nullptr;
}
