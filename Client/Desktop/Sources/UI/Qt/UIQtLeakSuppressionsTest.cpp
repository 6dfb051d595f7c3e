// The test program keeps one QApplication for its whole life, and fontconfig under Qt's font
// database keeps the configuration it parsed at first use until the process ends (its blocks are
// freed only by FcFini); LeakSanitizer reports both at exit. The library ships without symbols,
// so the suppression names the library.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
