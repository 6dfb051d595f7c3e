// The crypt streams are made directly (they ask the class factory only for the random stream,
// which its own module registers): nothing to register here.
void halvaneRegisterCryptStream() {}
