// The program users start, `halvane`: the screenshot job without a window, or a hand-over to the
// window program (see HVRunHalvane). The declarations are the functions' own: the entry file
// includes nothing, so that every line of the program's code is in a module.

void halvaneRegisterLinkedModules();
int HVRunHalvane(int argc, char** argv, void (*registerLinkedModules)());

int main(int argc, char** argv)
{
    return HVRunHalvane(argc, argv, halvaneRegisterLinkedModules);
}
