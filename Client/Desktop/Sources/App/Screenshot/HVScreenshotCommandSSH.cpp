// The screenshot command's side of an SSH tunnel: a host key not seen before is asked about on the
// terminal in OpenSSH's words and kept once accepted; refused, or with no terminal to ask, the
// job ends with one line that names the host and the key. A password or key passphrase the URL
// does not hold is asked on the terminal without echo.

#include "HVScreenshotCommand.h"
#include "HVTerminal.h"

#include "Engine/Connectors/HVConnectorSSH.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/SSH/YSSHSession.h"

#include <cstring>
#include <mutex>
#include <strings.h>

void HVScreenshotCommand::addSSHHandlers()
{
    HVRemoteConnector* connector = session_->connector();
    YSmartPtr<YObject> object = connector ? connector->sshConnector() : nullptr;
    HVConnectorSSH* ssh = YCastPtr<HVConnectorSSH>(object.get());
    if (!ssh) return;
    std::lock_guard<YMutexInline> lock(ssh->callbackMutex());
    ssh->hostKeyRequest.add(this, &HVScreenshotCommand::sshHostKeyRequest);
    ssh->passwordRequest.add(this, &HVScreenshotCommand::sshPasswordRequest);
    ssh->passphraseRequest.add(this, &HVScreenshotCommand::sshPassphraseRequest);
}

void HVScreenshotCommand::sshPasswordRequest(HVConnectorSSH* ssh)
{
    YSmartPtr<YString> password = askSSHSecret("SSH password: ", "the SSH host wants a password");
    ssh->setPassword(password.get());
}

void HVScreenshotCommand::sshPassphraseRequest(HVConnectorSSH* ssh)
{
    YSmartPtr<YString> passphrase = askSSHSecret("SSH key passphrase: ", "the SSH key wants its passphrase");
    ssh->setPassphrase(passphrase.get());
}

YSmartPtr<YString> HVScreenshotCommand::askSSHSecret(const char* prompt, const std::string& wanted)
{
    if (done_) return nullptr;
    std::string typed;
    if (!HVTerminal::askHidden(prompt, &typed)) {
        fail(wanted + " and there is no terminal to ask for it");
        return nullptr;
    }
    YSmartPtr<YString> secret = YString::stringWithUTF8String(typed.c_str());
    ::explicit_bzero(typed.data(), typed.size());
    return secret;
}

void HVScreenshotCommand::sshHostKeyRequest(HVConnectorSSH* ssh, YString* host, int32_t port, YString* keyType,
                                            YString* fingerprint)
{
    if (done_) {
        ssh->setHostKeyAccepted(false);
        return;
    }
    YSmartPtr<YString> question = HVConnectorSSH::hostKeyQuestion(host, port, keyType, fingerprint);
    std::string answer;
    if (!HVTerminal::askLine(question->UTF8String(), "Type yes to accept it and go on: ", &answer)) {
        fail(std::string("the authenticity of SSH host ") + (host ? host->UTF8String() : "") + " (port " +
             std::to_string(port) + ") can't be established (" + (keyType ? keyType->UTF8String() : "unknown") +
             " key " + (fingerprint ? fingerprint->UTF8String() : "") + ") and there is no terminal to ask");
        ssh->setHostKeyAccepted(false);
        return;
    }
    ssh->setHostKeyAccepted(strcasecmp(answer.c_str(), "yes") == 0);
}

std::string HVScreenshotCommand::sshHostKeyFailure(int32_t code) const
{
    if (code != kYResultSSHHostKeyChanged && code != kYResultSSHHostKeyNotAccepted &&
        code != kYResultSSHKeyExchangeFailed)
        return "";
    HVRemoteConnector* connector = session_ ? session_->connector() : nullptr;
    YSmartPtr<YString> refusal = connector ? connector->sshHostKeyRefusal() : nullptr;
    return refusal ? refusal->UTF8String() : "";
}
