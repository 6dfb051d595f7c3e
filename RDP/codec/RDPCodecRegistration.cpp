// The codecs are plain functions and records: nothing to register with the class factory.
void halvaneRegisterRDPCodec() {}
