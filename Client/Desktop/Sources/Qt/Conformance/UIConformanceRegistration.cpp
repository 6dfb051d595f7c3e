// The conformance drivers register nothing with the class factory.

void halvaneRegisterUIConformance() {}
