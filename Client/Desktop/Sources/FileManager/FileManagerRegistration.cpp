// The file manager's tasks register nothing with the class factory: the controller makes them.

void halvaneRegisterFileManager() {}
