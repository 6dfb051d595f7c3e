// fontconfig keeps the configuration it parsed at first use for the life of the process (its
// parser's blocks are never freed before FcFini), which LeakSanitizer reports at exit. The library
// ships without symbols, so the suppression names the library.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
