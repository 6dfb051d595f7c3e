// Bit stream readers and writers are made directly: nothing to register with the class factory.
void halvaneRegisterBitStream() {}
