#pragma once
// Names of fatal signals and of their codes for the report, by Linux's numbering; null where
// the report writes the number instead ("#%d").

const char* ymCrashSignalName(int signal);
const char* ymCrashSignalCodeName(int signal, int code);
