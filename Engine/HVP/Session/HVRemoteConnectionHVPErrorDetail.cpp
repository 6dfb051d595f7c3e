/*
 * Reads a stored failure as text on demand and leaves the stored object unchanged.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPErrorDetail.h"

YSmartPtr<YString> HVRemoteConnectionHVPErrorDetail::text() const
{
    if (!detail_) return nullptr;
    if (YSmartPtr<YString> text = YCast<YString>(detail_.get())) return text;
    return detail_->description();
}
