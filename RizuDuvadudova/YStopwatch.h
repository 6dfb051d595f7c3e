#pragma once
// A labelled stopwatch for diagnostics: made at the start of a step, it prints "<label> timeout
// <seconds>" on the console when the step ends (end(), or when it goes out of scope), but only
// above the default library verbosity. It reads the wall clock, as the console's time stamps do.

#include <string>

class YStopwatch {
public:
    explicit YStopwatch(const char* label);
    ~YStopwatch();
    YStopwatch(const YStopwatch&) = delete;
    YStopwatch& operator=(const YStopwatch&) = delete;

    // Seconds since the start.
    double elapsed() const;
    // Prints the line (once; later calls and the destructor print nothing more).
    void end();

private:
    std::string label_;
    double start_;
    bool ended_ = false;
};
