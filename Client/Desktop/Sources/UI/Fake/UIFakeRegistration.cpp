// Registers the recording fake of the user-interface layer (nothing is registered by default:
// tests install the fake back end themselves).

void halvaneRegisterUIFake() {}
