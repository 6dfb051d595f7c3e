// The window program, `halvane-desktop` (see HVRunHalvaneDesktop). The declarations are the
// functions' own: the entry file includes nothing, so that every line of the program's code is in
// a module.

void halvaneRegisterLinkedModules();
int HVRunHalvaneDesktop(int argc, char** argv, void (*registerLinkedModules)());

int main(int argc, char** argv)
{
    return HVRunHalvaneDesktop(argc, argv, halvaneRegisterLinkedModules);
}

// For the sanitized build: Qt keeps its session bus connection, and with it libdbus's buffers,
// and fontconfig its parsed configuration, until the process ends; neither library ships
// symbols, so the suppressions name the libraries.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
