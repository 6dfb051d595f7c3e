/*
 * Declares a purely abstract interface through which the dialog reports what the user chose or
 * typed. No operation has a default, so an implementer has to define even those it ignores, and a
 * new one has to be added to each implementer. Nothing is returned to the dialog.
 */
#pragma once
// Where a connection dialog's answers go (the dispatcher): one operation per answer, each with
// the dialog's controller first, by which the receiver finds the session.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

// Forward declarations are enough, as these types appear here only as pointers.
class HVInitDialogController;
class YString;

class MHVInitDialogDelegate : public MObject {
public:
    static const YClassName kClassName; // "MHVInitDialogDelegate"

    virtual void dialogClose(HVInitDialogController* dialog) = 0;
    virtual void dialogCancel(HVInitDialogController* dialog) = 0;
    virtual void dialogReconnect(HVInitDialogController* dialog) = 0;
    virtual void dialogSecurityDataReady(HVInitDialogController* dialog, int32_t securityType, YString* userName,
                                         YString* password, bool store) = 0;
    virtual void dialogSSHKeyPassphraseReady(HVInitDialogController* dialog, YString* passphrase, bool store) = 0;
    virtual void dialogSSHPasswordReady(HVInitDialogController* dialog, YString* password, bool store) = 0;
    virtual void dialogSessionSelectGuest(HVInitDialogController* dialog) = 0;
    virtual void dialogSessionSelectVirtual(HVInitDialogController* dialog) = 0;
    virtual void dialogSessionSelectRetry(HVInitDialogController* dialog) = 0;
    virtual void dialogRDPAuthDataReady(HVInitDialogController* dialog, YString* userName, YString* password,
                                        YString* domain, bool store) = 0;
    // Acceptance alone has an operation here; the interface has none for a refused certificate.
    virtual void dialogRDPCertificateAccepted(HVInitDialogController* dialog) = 0;
    // Takes the same arguments as dialogRDPAuthDataReady; the choice of operation is what tells
    // gateway credentials from the host's.
    virtual void dialogRDPGatewayAuthDataReady(HVInitDialogController* dialog, YString* userName,
                                               YString* password, YString* domain, bool store) = 0;
    virtual void dialogHVPAuthDataReady(HVInitDialogController* dialog, int32_t authType, YString* userName,
                                        YString* password, bool store) = 0;
    virtual void dialogHVPSessionSelected(HVInitDialogController* dialog, YString* sessionID) = 0;

protected:
    MHVInitDialogDelegate() = default;
    // Protected, so a holder of this interface pointer cannot delete the receiver through it.
    ~MHVInitDialogDelegate() = default;
};
