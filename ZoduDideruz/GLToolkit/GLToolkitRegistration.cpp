// Registers the classes of the GL scene toolkit with the class factory. None of them is made by
// name yet (the back ends' state managers are), so there is nothing to register.
void halvaneRegisterGLToolkit() {}
