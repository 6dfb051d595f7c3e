#pragma once
// The certificate's details as rows of a label and its value (subject, issuer, validity and the
// SHA-256 fingerprint), in place of the system's certificate view. Without details (no bytes,
// or bytes that are not a certificate) it says that the certificate cannot be shown. For an RDP
// server under standard security a row says so, and a key in RDP's own form shows its SHA-256;
// for a session without encryption one row says that nothing would be encrypted.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetails.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPServerIdentity.h"

#include <optional>
#include <vector>

class YData;

class HVCertificateDetailsView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    // The details of the DER bytes (null: none) in a view of that width.
    HVCertificateDetailsView(const YData* der, double width);
    // What the RDP server offered, in a view of that width.
    HVCertificateDetailsView(const HVRDPServerIdentity& identity, double width);
    void* cast(YClassName name) const override;

    const std::optional<HVCertificateDetails>& details() const { return m_details; }
    // The value fields in row order.
    const std::vector<YSmartPtr<HVTextField>>& valueFields() const { return m_values; }

private:
    void addRows(const HVRDPServerIdentity& identity, double width);
    void addCertificateRows(double* top, double width);
    void addRow(const char* label, const std::string& value, double* top, double width);

    std::optional<HVCertificateDetails> m_details;
    std::vector<YSmartPtr<HVTextField>> m_values;
};
