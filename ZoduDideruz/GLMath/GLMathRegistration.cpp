// The GL math types are plain values, now defined header-only with the GL scene toolkit: nothing
// to register with the class factory.
void halvaneRegisterGLMath() {}
