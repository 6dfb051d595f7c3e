// Registers nothing with the class factory: the session base's classes are made by the protocols.

void halvaneRegisterRemoteConnection()
{
}
