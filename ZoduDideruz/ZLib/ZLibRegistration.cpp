// The zlib helpers and gzip streams are made directly: nothing to register with the class
// factory.
void halvaneRegisterZLib() {}
