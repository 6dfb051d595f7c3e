// The TLS abstractions have no implementation of their own: the OpenSSL module registers its
// stream and system trust under their names.
void halvaneRegisterSSLStream() {}
