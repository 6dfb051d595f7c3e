// Registers the Qt back end's test harness. Nothing goes into the class factory: the tests call
// the harness and make the role driver themselves.

void halvaneRegisterUIQtTestHarness() {}
