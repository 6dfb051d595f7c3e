// The password rating is called directly: nothing to register with the class factory.
void halvaneRegisterPasswordStrength() {}
