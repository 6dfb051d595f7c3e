#pragma once
// What the window program, `halvane-desktop`, does; `halvane` hands it every start but the
// screenshot job. "--help" and "--version" are answered at once, and a URL followed by a ".png"
// path still takes a screenshot without a window here. Otherwise it is the desktop application,
// which without a graphical session says so in one line and ends with status 1: a start while
// another instance of the user runs hands its URLs and paths to that one and ends; the first
// prepares the services, runs the event loop with the application delegate, and releases the
// class factory at the end.
// `registerLinkedModules` registers the classes of every module the program links.
int HVRunHalvaneDesktop(int argc, char** argv, void (*registerLinkedModules)());
