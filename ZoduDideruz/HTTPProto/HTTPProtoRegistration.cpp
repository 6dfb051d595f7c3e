// The HTTP vocabulary is made directly by its constructing functions; nothing registers yet.
void halvaneRegisterHTTPProto() {}
