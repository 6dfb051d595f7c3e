#pragma once
// What a VNC session's VeNCrypt negotiation agreed on: whether the server speaks VeNCrypt on
// this connection, and its sub-types grouped under the generic security type each stands for.
// It picks the sub-type that goes out for a chosen generic type (a certificate-based one
// whenever offered: only it can show who the server is) and the protection that gives. The
// session's mutex guards it.

#include <cstdint>
#include <map>
#include <vector>

class RFBConnectionVeNCrypt {
public:
    using Groups = std::map<int32_t, std::vector<int32_t>>;
    // The first of the certificate-based sub-types (X509None and above).
    static constexpr int32_t kFirstCertificateType = 260;

    bool isActive() const { return active_; }
    // A new security negotiation: no VeNCrypt until the server offers it.
    void reset() { active_ = false; }
    void take(const Groups& groups);

    // The sub-type for the generic type: false when the server grouped none under it.
    bool subTypeFor(int32_t generic, int32_t* selected) const;
    // The level that protects what follows the generic type (the settings' security levels).
    int32_t levelFor(int32_t generic) const;

private:
    Groups groups_;
    bool active_ = false;
};
