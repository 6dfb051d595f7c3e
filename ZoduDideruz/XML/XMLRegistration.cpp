// The XML classes and the XML property list coder are made directly: nothing to register.
void halvaneRegisterXML() {}
