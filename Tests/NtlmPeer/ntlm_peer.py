#!/usr/bin/env python3
"""NTLM peer for the security package tests: gss-ntlmssp through python-gssapi, either side.

    ntlm_peer.py accept|initiate [--user U --domain D --password P] [--bindings HEX]

The accepting side reads its users from the file named by NTLM_USER_FILE (DOMAIN:USER:PASSWORD
lines), which the test writes. One request a line on standard input, one answer a line on
standard output:

    START             -> TOKEN <hex>       (initiator: its NEGOTIATE)
    TOKEN <hex>       -> TOKEN <hex> | DONE [<hex>] | ERROR <text>
    WRAP <hex>        -> DATA <hex>        (sealed: signature then data)
    UNWRAP <hex>      -> DATA <hex> | ERROR <text>
    MIC <hex>         -> DATA <hex>        (signature of the bytes)
    VERIFY <sig> <hex>-> OK | ERROR <text>
"""
import argparse
import sys

import gssapi
import gssapi.raw as raw

NTLM = gssapi.OID.from_int_seq("1.3.6.1.4.1.311.2.2.10")


def bindings(text):
    if not text:
        return None
    return raw.ChannelBindings(application_data=bytes.fromhex(text))


def answer(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("role", choices=["accept", "initiate"])
    parser.add_argument("--user", default="")
    parser.add_argument("--domain", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--target", default="HTTP@gateway.test")
    parser.add_argument("--bindings", default="")
    args = parser.parse_args()
    cb = bindings(args.bindings)

    if args.role == "accept":
        creds = gssapi.Credentials(usage="accept", mechs=[NTLM])
        ctx = gssapi.SecurityContext(creds=creds, usage="accept", channel_bindings=cb)
    else:
        who = args.user if not args.domain else args.domain + "\\" + args.user
        name = gssapi.Name(who, gssapi.NameType.user)
        acquired = raw.acquire_cred_with_password(name, args.password.encode(), usage="initiate", mechs=[NTLM])
        target = gssapi.Name(args.target, gssapi.NameType.hostbased_service)
        ctx = gssapi.SecurityContext(name=target, creds=acquired.creds, usage="initiate", mech=NTLM,
                                     flags=gssapi.RequirementFlag.confidentiality | gssapi.RequirementFlag.integrity,
                                     channel_bindings=cb)

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            verb = words[0]
            if verb in ("START", "TOKEN"):
                token = ctx.step(bytes.fromhex(words[1]) if len(words) > 1 else None)
                out = token.hex() if token else ""
                answer(("DONE " if ctx.complete else "TOKEN ") + out)
            elif verb == "WRAP":
                answer("DATA " + ctx.wrap(bytes.fromhex(words[1]), True).message.hex())
            elif verb == "UNWRAP":
                answer("DATA " + ctx.unwrap(bytes.fromhex(words[1])).message.hex())
            elif verb == "MIC":
                answer("DATA " + ctx.get_signature(bytes.fromhex(words[1] if len(words) > 1 else "")).hex())
            elif verb == "VERIFY":
                ctx.verify_signature(bytes.fromhex(words[2] if len(words) > 2 else ""), bytes.fromhex(words[1]))
                answer("OK")
            else:
                answer("ERROR unknown request")
        except Exception as error:  # every failure is an answer, the peer goes on
            answer("ERROR " + " ".join(str(error).split()))


if __name__ == "__main__":
    main()
