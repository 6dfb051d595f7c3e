// Registers the classes of the VNC input module with the class factory. The network source is
// made directly, so nothing registers here.

void halvaneRegisterRFBStream()
{
}
