// Registers the classes of the GL scene toolkit with the class factory. The math value types are
// header-only and need no registration.
void halvaneRegisterGLToolkit() {}
