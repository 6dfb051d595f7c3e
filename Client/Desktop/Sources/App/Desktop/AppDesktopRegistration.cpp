// The window program's start registers no class of its own.

void halvaneRegisterAppDesktop()
{
}
