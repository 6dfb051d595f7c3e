// The viewer's models register nothing with the class factory: the connection dialog's window
// comes from the toolkit, or in tests from the stand-in (ViewerStandIns).
void halvaneRegisterViewer() {}
