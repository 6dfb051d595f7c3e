// The screenshot job registers no class of its own: it finds the sessions through the names
// their modules register.

void halvaneRegisterAppScreenshot()
{
}
