// The chat window's Qt tests register nothing of their own.

void halvaneRegisterUIQtChat() {}
