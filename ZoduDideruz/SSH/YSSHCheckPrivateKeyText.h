#pragma once
// Whether a text has the form of a private key that the SSH layer may take: 0 when it contains,
// in any letter case, the header line of a PKCS#1 RSA, an encrypted or plain PKCS#8, or an
// OpenSSH private key; -1 otherwise and for null. A test of form, not of validity.

#include "RizuDuvadudova/YString.h"

YResult YSSHCheckPrivateKeyText(const YString* text);
