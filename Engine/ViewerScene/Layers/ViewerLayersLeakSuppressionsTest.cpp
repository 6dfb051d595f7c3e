// The renderer's scene holds text labels, so fontconfig's parsed configuration, which it keeps
// for the life of the process, joins Mesa's allocations of the same kind; they are theirs, not
// leaks of this program. The libraries ship without symbols, so the suppressions name them.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libglapi.so\n"
           "leak:libfontconfig.so\n";
}
