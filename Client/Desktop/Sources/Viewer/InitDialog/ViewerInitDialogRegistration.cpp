// The connection dialog's window registers with the window factory once it is built.

void halvaneRegisterViewerInitDialog() {}
