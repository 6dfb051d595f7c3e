#pragma once
// The digest algorithms, fetched from OpenSSL's default provider once per process (a fetch per
// digest would cost more than hashing a short message).

struct evp_md_st;

namespace YDigestProvider {
// Null only when the provider lacks the algorithm.
const evp_md_st* md5();
const evp_md_st* sha1();
const evp_md_st* sha224();
const evp_md_st* sha256();
} // namespace YDigestProvider
