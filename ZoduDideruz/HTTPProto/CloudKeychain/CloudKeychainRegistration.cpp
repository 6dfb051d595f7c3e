// The cloud keychain's classes are made directly; nothing is registered.

void halvaneRegisterCloudKeychain() {}
