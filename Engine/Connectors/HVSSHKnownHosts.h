#pragma once
// The SSH host keys the user accepted: one fingerprint for each SSH host and port (OpenSSH's
// "SHA256:" form; a key accepted by an older version as twenty hex pairs joined by ":"), kept
// in a binary property list of its own in the data folder
// ("SSHKnownHosts.plist"). Each change rewrites the whole file through a temporary file that is
// renamed over it, so a reader sees the old list or the new one. Host names are compared without
// regard to case.
//
// Any thread; the process-wide lock serialises each read-modify-write of the file.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <string>

class YDictionary;
class YString;

class HVSSHKnownHosts : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kFileName = "SSHKnownHosts.plist";

    // The store in the data folder; null when the folder cannot be made.
    static YSmartPtr<HVSSHKnownHosts> defaultStore();
    explicit HVSSHKnownHosts(std::string path);
    void* cast(YClassName name) const override;

    // The accepted fingerprint of the host and port, or null when none was accepted (also when
    // the file cannot be read).
    YSmartPtr<YString> fingerprintForHost(const YString* host, int64_t port) const;
    // Keeps the fingerprint for the host and port. A file that exists but does not read as a
    // list of fingerprints is left alone (-1): writing over it would lose what it holds.
    YResult setFingerprintForHost(const YString* fingerprint, const YString* host, int64_t port);

    const std::string& path() const { return path_; }

private:
    // The dictionary in the file, an empty one when there is no file, null when it is unreadable.
    YSmartPtr<YDictionary> load() const;
    static YSmartPtr<YString> keyFor(const YString* host, int64_t port);

    std::string path_;
};
