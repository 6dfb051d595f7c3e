// Registers the classes of the linked modules before a fuzz target's first input.

void halvaneRegisterLinkedModules();

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    halvaneRegisterLinkedModules();
    return 0;
}
