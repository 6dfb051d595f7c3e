// The viewer widgets register nothing with the class factory: their owners make them through
// their create functions.

void halvaneRegisterViewerWidgets() {}
