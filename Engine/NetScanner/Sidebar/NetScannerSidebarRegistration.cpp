// Registers the classes of the sidebar's scanners with the class factory. The scanners are made
// by their own factory functions, so there is nothing to register yet.

void halvaneRegisterNetScannerSidebar() {}
