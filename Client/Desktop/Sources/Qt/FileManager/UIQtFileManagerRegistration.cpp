// The file manager's window registers itself; nothing of Qt is needed beyond the back end.

void halvaneRegisterUIQtFileManager() {}
