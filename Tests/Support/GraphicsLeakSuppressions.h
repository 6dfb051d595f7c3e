#pragma once
// LeakSanitizer's suppressions for a test program that draws on Mesa: Mesa keeps allocations for
// the life of the process (its screens, compiled state and the like) and fontconfig the
// configuration it parsed; they are theirs, not leaks of this program. The libraries ship without
// symbols, so the suppressions name the libraries. Included by exactly one test file of each
// such program, since the sanitizer asks the program for one definition.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libglapi.so\n"
           "leak:libfontconfig.so\n";
}
