// The viewer's classes are made by the session's server connection, not the class factory.
void halvaneRegisterViewer() {}
