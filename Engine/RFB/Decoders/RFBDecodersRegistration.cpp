// Registers the rectangle decoders with the class factory, each under its own name and as an
// implementation of RFBDecoder; RFBDecoder::decoderForEncoding makes them by encoding number.

#include "Engine/RFB/Decoders/RFBDecoderCoRRE.h"
#include "Engine/RFB/Decoders/RFBDecoderHextile.h"
#include "Engine/RFB/Decoders/RFBDecoderMVS.h"
#include "Engine/RFB/Decoders/RFBDecoderRRE.h"
#include "Engine/RFB/Decoders/RFBDecoderRaw.h"
#include "Engine/RFB/Decoders/RFBDecoderTight.h"
#include "Engine/RFB/Decoders/RFBDecoderZRLE.h"
#include "Engine/RFB/Decoders/RFBDecoderZlib.h"
#include "Engine/RFB/Decoders/RFBDecoderZlibHex.h"
#include "Engine/RFB/Decoders/RFBDecoderCursor.h"
#include "Engine/RFB/Decoders/RFBDecoderAppleCursor.h"

void halvaneRegisterRFBDecoders()
{
    RFBDecoderRaw::registerClass();
    RFBDecoderRRE::registerClass();
    RFBDecoderCoRRE::registerClass();
    RFBDecoderHextile::registerClass();
    RFBDecoderZlib::registerClass();
    RFBDecoderZlibHex::registerClass();
    RFBDecoderZRLE::registerClass();
    RFBDecoderTight::registerClass();
    RFBDecoderMVS::registerClass();
    RFBDecoderCursor::registerClass();
    RFBDecoderAppleCursor::registerClass();
}
