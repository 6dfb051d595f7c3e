// The stack's utilities, capture files, sound conversion and USB records are plain functions and
// records: nothing to register with the class factory.
void halvaneRegisterRDPEncoding() {}
