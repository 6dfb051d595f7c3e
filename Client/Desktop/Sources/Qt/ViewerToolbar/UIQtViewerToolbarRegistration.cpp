// Nothing of this module registers with the class factory: it holds only the viewer toolbar's
// screenshot tests on Qt.
void halvaneRegisterUIQtViewerToolbar() {}
