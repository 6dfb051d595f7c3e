// The multi-viewer registers nothing of its own: the window and the OpenGL grid view it asks the
// class factory for are registered by the user-interface modules (and by the tests' recordings).

void halvaneRegisterMultiViewer() {}
