#!/bin/sh
# Mints the RDP TLS test certificates into the folder given as $1 with the openssl tool: an RSA
# test CA, a server certificate of that CA for 127.0.0.1 and localhost, a self-signed one, a
# CA-signed one whose signature uses SHA-384, and a self-signed one of a 1024-bit key; and
# chains of the same server key through an intermediate CA of the test CA, as a server sends
# them (leaf, then intermediate): for 127.0.0.1, for another host, and with a wrong intermediate
# of the same name under another key.
set -e
cd "$1"
rsa() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
rsa ca.key
openssl req -x509 -new -key ca.key -subj "/CN=Halvane RDP Test CA" -days 30 -sha256 \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -out ca.pem 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n' > leaf.ext
rsa server.key
openssl req -new -key server.key -subj "/CN=127.0.0.1" -out server.csr 2>/dev/null
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -sha256 -extfile leaf.ext \
    -out server.pem 2>/dev/null
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -sha384 -extfile leaf.ext \
    -out sha384.pem 2>/dev/null
openssl req -x509 -new -key server.key -subj "/CN=127.0.0.1" -days 30 -sha256 \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -out selfsigned.pem 2>/dev/null
# A 1024-bit key (its DER modulus has a leading zero) for the standard-security certificate
# reader, and DER copies of the certificates it reads as chains.
rsa1024() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$1" 2>/dev/null; }
rsa1024 small.key
openssl req -x509 -new -key small.key -subj "/CN=Halvane RDP 1024" -days 30 -sha256 -out small.pem 2>/dev/null
for name in small server ca; do openssl x509 -in "$name.pem" -outform DER -out "$name.der"; done
printf 'basicConstraints=critical,CA:TRUE,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n' > inter.ext
intermediate() {
    rsa "$1.key"
    openssl req -new -key "$1.key" -subj "/CN=Halvane RDP Test Intermediate" -out "$1.csr" 2>/dev/null
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -sha256 -extfile inter.ext \
        -out "$1.pem" 2>/dev/null
}
intermediate inter
intermediate wrong-inter
printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:other.example\n' > other.ext
openssl x509 -req -in server.csr -CA inter.pem -CAkey inter.key -CAcreateserial -days 30 -sha256 -extfile leaf.ext \
    -out chained-leaf.pem 2>/dev/null
openssl req -new -key server.key -subj "/CN=other.example" -out other.csr 2>/dev/null
openssl x509 -req -in other.csr -CA inter.pem -CAkey inter.key -CAcreateserial -days 30 -sha256 -extfile other.ext \
    -out other-leaf.pem 2>/dev/null
cat chained-leaf.pem inter.pem > chain.pem
cat other-leaf.pem inter.pem > other-host-chain.pem
cat chained-leaf.pem wrong-inter.pem > wrong-intermediate-chain.pem
