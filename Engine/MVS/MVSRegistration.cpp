// The MVS codec is made directly by its rectangle decoder, so nothing registers here.

void halvaneRegisterMVS()
{
}
