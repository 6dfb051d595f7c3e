// The GL math types are plain values: nothing to register with the class factory.
void halvaneRegisterGLMath() {}
