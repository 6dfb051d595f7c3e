// The cloud hub's connection registers no class with the class factory.

void halvaneRegisterHub()
{
}
