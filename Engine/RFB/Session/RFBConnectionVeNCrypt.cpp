#include "Engine/RFB/Session/RFBConnectionVeNCrypt.h"

#include "Engine/ServerList/RFBSettings.h"

void RFBConnectionVeNCrypt::take(const Groups& groups)
{
    active_ = true;
    groups_ = groups;
}

bool RFBConnectionVeNCrypt::subTypeFor(int32_t generic, int32_t* selected) const
{
    auto group = groups_.find(generic);
    if (group == groups_.end() || group->second.empty()) return false;
    *selected = group->second.front();
    for (int32_t type : group->second)
        if (type >= kFirstCertificateType) {
            *selected = type;
            break;
        }
    return true;
}

int32_t RFBConnectionVeNCrypt::levelFor(int32_t generic) const
{
    if (!active_) return RFBSettings::kSecurityLevelNone;
    auto group = groups_.find(generic);
    if (group != groups_.end())
        for (int32_t type : group->second)
            if (type >= kFirstCertificateType) return RFBSettings::kSecurityLevelCertificateTLS;
    return RFBSettings::kSecurityLevelAnonymousTLS;
}
