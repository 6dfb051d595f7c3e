// The chat window registers no classes of its own: the main window makes its controller.

void halvaneRegisterChatWindow() {}
