// The tagged binary coder is made directly by the message classes: nothing to register with the
// class factory.
void halvaneRegisterBinaryCoder() {}
