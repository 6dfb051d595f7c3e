#!/bin/sh
# Mints the test PKI into the folder given as $1 with the openssl command-line tool: a CA, two
# intermediates, leaves for the TLS tests (valid, wrong host, self-signed, expired, RSA with a
# two-intermediate chain) and the name-rule certificates. P-256 keys where the key type does not
# matter (fast to make), 2048-bit RSA where it must be RSA.
set -e
cd "$1"
ec() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
rsa() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1" 2>/dev/null; }
ext() { printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n%s\n' "$1" > "$2"; }
# leaf NAME KEY CN ISSUER SAN-LINE
leaf() {
    openssl req -new -key "$2" -subj "/CN=$3" -out "$1.csr" 2>/dev/null
    ext "$5" "$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$4.pem" -CAkey "$4.key" -CAcreateserial -days 30 -sha256 \
        -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}
ec ca.key
openssl req -x509 -new -key ca.key -subj "/CN=Halvane Test CA" -days 30 -sha256 \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -out ca.pem 2>/dev/null
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > ca.ext
for n in 1 2; do
    ec int$n.key
    openssl req -new -key int$n.key -subj "/CN=Halvane Test Intermediate $n" -out int$n.csr 2>/dev/null
done
openssl x509 -req -in int1.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -sha256 -extfile ca.ext -out int1.pem 2>/dev/null
openssl x509 -req -in int2.csr -CA int1.pem -CAkey int1.key -CAcreateserial -days 30 -sha256 -extfile ca.ext -out int2.pem 2>/dev/null
ec leaf.key
leaf good leaf.key localhost ca "subjectAltName=DNS:localhost,IP:127.0.0.1"
leaf wronghost leaf.key wrong.example ca "subjectAltName=DNS:wrong.example"
openssl req -x509 -new -key leaf.key -subj "/CN=localhost" -days 30 -sha256 \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -out selfsigned.pem 2>/dev/null
# Expired: signed by the CA with a validity that ended long ago.
mkdir -p ca-db && : > ca-db/index.txt && echo 1000 > ca-db/serial
cat > ca.cnf <<'CNF'
[ca]
default_ca = test_ca
[test_ca]
database = ca-db/index.txt
new_certs_dir = ca-db
serial = ca-db/serial
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
CNF
ext "subjectAltName=DNS:localhost,IP:127.0.0.1" expired.ext
openssl req -new -key leaf.key -subj "/CN=localhost" -out expired.csr 2>/dev/null
openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr -out expired.pem -notext \
    -startdate 20200101000000Z -enddate 20200201000000Z -extfile expired.ext 2>/dev/null
# RSA server leaf under two intermediates, and its chain file (leaf, int2, int1).
rsa rsa.key
leaf rsaleaf rsa.key localhost int2 "subjectAltName=DNS:localhost,IP:127.0.0.1"
cat rsaleaf.pem int2.pem int1.pem > rsachain.pem
# Name-rule certificates.
leaf wildcard leaf.key "ignored.example.com" ca "subjectAltName=DNS:*.example.com"
leaf partial leaf.key "x" ca "subjectAltName=DNS:f*.example.com"
leaf doublestar leaf.key "x" ca "subjectAltName=DNS:*.*.example.com"
leaf cnonly leaf.key "Host.Example.COM" ca ""
leaf sanwins leaf.key "cn.example.com" ca "subjectAltName=DNS:san.example.com,DNS:other.example.com,email:a@b.example"
leaf emptysan leaf.key "cn.example.com" ca "subjectAltName=email:a@b.example"
echo minted
