"""Decodes an MCS Connect-Initial (T.125, BER) with pyasn1 and prints its fields.

Usage: mcs_connect_initial.py FILE, where FILE holds the PDU from its application tag on (no TPKT
or X.224 header). Prints one line per field:
  calling HEX / called HEX / upward BOOL / target|minimum|maximum EIGHT-NUMBERS / userData LENGTH
and "rest N" for bytes behind the PDU. The schema follows T.125's ASN.1 module.
"""
import sys

from pyasn1.codec.ber import decoder
from pyasn1.type import namedtype, tag, univ


class DomainParameters(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('maxChannelIds', univ.Integer()),
        namedtype.NamedType('maxUserIds', univ.Integer()),
        namedtype.NamedType('maxTokenIds', univ.Integer()),
        namedtype.NamedType('numPriorities', univ.Integer()),
        namedtype.NamedType('minThroughput', univ.Integer()),
        namedtype.NamedType('maxHeight', univ.Integer()),
        namedtype.NamedType('maxMCSPDUsize', univ.Integer()),
        namedtype.NamedType('protocolVersion', univ.Integer()),
    )


class ConnectInitial(univ.Sequence):
    tagSet = univ.Sequence.tagSet.tagImplicitly(
        tag.Tag(tag.tagClassApplication, tag.tagFormatConstructed, 101))
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('callingDomainSelector', univ.OctetString()),
        namedtype.NamedType('calledDomainSelector', univ.OctetString()),
        namedtype.NamedType('upwardFlag', univ.Boolean()),
        namedtype.NamedType('targetParameters', DomainParameters()),
        namedtype.NamedType('minimumParameters', DomainParameters()),
        namedtype.NamedType('maximumParameters', DomainParameters()),
        namedtype.NamedType('userData', univ.OctetString()),
    )


def main():
    data = open(sys.argv[1], 'rb').read()
    pdu, rest = decoder.decode(data, asn1Spec=ConnectInitial())
    print('calling', bytes(pdu['callingDomainSelector']).hex())
    print('called', bytes(pdu['calledDomainSelector']).hex())
    print('upward', bool(pdu['upwardFlag']))
    for name in ('target', 'minimum', 'maximum'):
        values = pdu[name + 'Parameters']
        print(name, ' '.join(str(int(values[i])) for i in range(8)))
    print('userData', len(bytes(pdu['userData'])))
    print('rest', len(rest))


main()
