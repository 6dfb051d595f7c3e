#pragma once
// A table-driven parser for Windows- and Unix-style command lines: "/", "-", "--", "+" or no
// prefix before the option's name; its value after ":", "=" or in the next argument; booleans
// from a "+"/"-" prefix or from "enable-"/"disable-".

#include "RDP/portability/WinTypes.h"

// Option flags (the low 16 bits are the table's, the high ones the parser's).
inline constexpr DWORD COMMAND_LINE_VALUE_FLAG = 0x1;     // a switch: takes no value
inline constexpr DWORD COMMAND_LINE_VALUE_REQUIRED = 0x2;
inline constexpr DWORD COMMAND_LINE_VALUE_OPTIONAL = 0x4;
inline constexpr DWORD COMMAND_LINE_VALUE_BOOL = 0x8;      // value from the prefix
inline constexpr DWORD COMMAND_LINE_PRINT = 0x200;
inline constexpr DWORD COMMAND_LINE_PRINT_HELP = 0x400;
inline constexpr DWORD COMMAND_LINE_PRINT_VERSION = 0x800;
inline constexpr DWORD COMMAND_LINE_ARGUMENT_PRESENT = 0x80000000;
inline constexpr DWORD COMMAND_LINE_VALUE_PRESENT = 0x40000000;

// Parse flags.
inline constexpr DWORD COMMAND_LINE_IGN_UNKNOWN_KEYWORD = 0x1; // arguments without a prefix are names
inline constexpr DWORD COMMAND_LINE_SIGIL_SLASH = 0x2;
inline constexpr DWORD COMMAND_LINE_SIGIL_DASH = 0x4;
inline constexpr DWORD COMMAND_LINE_SIGIL_DOUBLE_DASH = 0x8;
inline constexpr DWORD COMMAND_LINE_SIGIL_PLUS_MINUS = 0x10;
inline constexpr DWORD COMMAND_LINE_SIGIL_ENABLE_DISABLE = 0x20;
inline constexpr DWORD COMMAND_LINE_SEPARATOR_COLON = 0x100;
inline constexpr DWORD COMMAND_LINE_SEPARATOR_EQUAL = 0x200;
inline constexpr DWORD COMMAND_LINE_SEPARATOR_SPACE = 0x400;

// Results.
inline constexpr int COMMAND_LINE_ERROR = -1000;              // a filter failed
inline constexpr int COMMAND_LINE_ERROR_NO_KEYWORD = -1001;   // an argument is its prefix only
inline constexpr int COMMAND_LINE_ERROR_UNEXPECTED_VALUE = -1002;
inline constexpr int COMMAND_LINE_ERROR_MISSING_VALUE = -1003;
inline constexpr int COMMAND_LINE_STATUS_PRINT = -2001;
inline constexpr int COMMAND_LINE_STATUS_PRINT_HELP = -2002; // also: no arguments at all
inline constexpr int COMMAND_LINE_STATUS_PRINT_VERSION = -2003;

// The value of a switch or boolean: these two pointer values.
#define BoolValueTrue (reinterpret_cast<char*>(1))
#define BoolValueFalse (static_cast<char*>(nullptr))

struct COMMAND_LINE_ARGUMENT_A {
    LPCSTR Name;
    DWORD Flags;
    LPCSTR Format;
    LPCSTR Default;
    LPSTR Value; // a pointer into the argument, or BoolValueTrue / BoolValueFalse
    LONG Index;
    LPCSTR Alias;
    LPCSTR Text;
};

struct COMMAND_LINE_ARGUMENT_W {
    LPCWSTR Name;
    DWORD Flags;
    LPCWSTR Format;
    LPCWSTR Default;
    LPWSTR Value;
    LONG Index;
    LPCWSTR Alias;
    LPCWSTR Text;
};

// pre-filter: a negative result fails the parse, n > 0 skips this argument and the next n.
using COMMAND_LINE_PRE_FILTER_FN_A = int (*)(void* context, int index, int argc, LPSTR* argv);
using COMMAND_LINE_PRE_FILTER_FN_W = int (*)(void* context, int index, int argc, LPWSTR* argv);
using COMMAND_LINE_POST_FILTER_FN_A = int (*)(void* context, COMMAND_LINE_ARGUMENT_A* argument);
using COMMAND_LINE_POST_FILTER_FN_W = int (*)(void* context, COMMAND_LINE_ARGUMENT_W* argument);

// The table ends with an entry whose name is null. 0, or one of the results above.
int CommandLineParseArgumentsA(int argc, LPSTR* argv, COMMAND_LINE_ARGUMENT_A* options, DWORD flags, void* context,
                               COMMAND_LINE_PRE_FILTER_FN_A preFilter, COMMAND_LINE_POST_FILTER_FN_A postFilter);
int CommandLineParseArgumentsW(int argc, LPWSTR* argv, COMMAND_LINE_ARGUMENT_W* options, DWORD flags, void* context,
                               COMMAND_LINE_PRE_FILTER_FN_W preFilter, COMMAND_LINE_POST_FILTER_FN_W postFilter);
// Clears what a parse stored (the parser's flag bits and the values); 0.
int CommandLineClearArgumentsA(COMMAND_LINE_ARGUMENT_A* options);
int CommandLineClearArgumentsW(COMMAND_LINE_ARGUMENT_W* options);
// The first entry whose name or alias is the name, or null.
COMMAND_LINE_ARGUMENT_A* CommandLineFindArgumentA(COMMAND_LINE_ARGUMENT_A* options, LPCSTR name);
COMMAND_LINE_ARGUMENT_W* CommandLineFindArgumentW(COMMAND_LINE_ARGUMENT_W* options, LPCWSTR name);
// The following entry, or null at the end of the table.
COMMAND_LINE_ARGUMENT_A* CommandLineFindNextArgumentA(COMMAND_LINE_ARGUMENT_A* argument);
