#pragma once
// What the program users start, `halvane`, does: "--help" and "--version" are answered at once
// (see HVProgramCommandLine); a URL followed by a ".png" path takes a
// screenshot without a window, in this process, which links only the sessions and the PNG writer,
// so that the job starts quickly. Any other start is the desktop application: its arguments go
// unchanged to the window program beside this one, which takes over this process.
// `registerLinkedModules` registers the classes of every module the program links.
int HVRunHalvane(int argc, char** argv, void (*registerLinkedModules)());
