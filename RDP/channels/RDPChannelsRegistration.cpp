void halvaneRegisterRDPChannels()
{
}
