// Nothing of this module registers with the class factory.
void halvaneRegisterViewerPrinting() {}
