#pragma once
// The public half of a private key's text named as `ssh-keygen -lf` names it, without the
// comment: "256 SHA256:<unpadded base64 of the public key blob's SHA-256> (ED25519)". An OpenSSH
// key carries its public key in clear, also when its private part is encrypted; a PEM key
// (PKCS#1 RSA, PKCS#8 RSA, EC or Ed25519) is read when it is not encrypted. Null for any other
// text, a malformed key or one whose public half needs the passphrase.

#include "RizuDuvadudova/YString.h"

YSmartPtr<YString> YSSHPrivateKeyFingerprint(const YString* text);
