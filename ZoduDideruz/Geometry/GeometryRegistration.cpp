// The geometry functions are free functions: nothing to register with the class factory.
void halvaneRegisterGeometry() {}
