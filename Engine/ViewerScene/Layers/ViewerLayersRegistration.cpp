// The viewer's layer sprites register nothing in the class factory.
void halvaneRegisterViewerLayers() {}
