#include "RDP/portability/WinCmdLine.h"

#include <cstring>

namespace {

template <class Char> size_t length(const Char* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

template <class Char> bool equalText(const Char* a, const Char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// True when text begins with the ASCII word.
template <class Char> bool beginsWith(const Char* text, size_t textLength, const char* word)
{
    size_t n = std::strlen(word);
    if (textLength < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] != Char(word[i])) return false;
    return true;
}

// The entry's name or alias equals the name of nameLength characters.
template <class Char> bool names(const Char* entryName, const Char* name, size_t nameLength)
{
    if (!entryName || length(entryName) != nameLength) return false;
    for (size_t i = 0; i < nameLength; ++i)
        if (entryName[i] != name[i]) return false;
    return true;
}

template <class Char> size_t prefixLength(const Char* argument, size_t argumentLength, DWORD flags, bool& found)
{
    found = true;
    if ((flags & COMMAND_LINE_SIGIL_SLASH) && argument[0] == Char('/')) return 1;
    if (flags & COMMAND_LINE_SIGIL_DASH) {
        if ((flags & COMMAND_LINE_SIGIL_DOUBLE_DASH) && argumentLength >= 3 && argument[0] == Char('-') &&
            argument[1] == Char('-'))
            return 2;
        if (argument[0] == Char('-')) return 1;
    }
    if ((flags & COMMAND_LINE_SIGIL_PLUS_MINUS) && (argument[0] == Char('+') || argument[0] == Char('-'))) return 1;
    found = false;
    return 0;
}

template <class Char, class Entry, class PostFilter>
int processEntry(Entry* entry, int index, int argc, Char** argv, int& next, Char* value, bool enable, bool minus,
                 bool enableDisableUsed, DWORD flags, void* context, PostFilter postFilter)
{
    entry->Index = index;
    bool takesValue = entry->Flags & (COMMAND_LINE_VALUE_REQUIRED | COMMAND_LINE_VALUE_OPTIONAL);
    if (!value && (flags & COMMAND_LINE_SEPARATOR_SPACE) && takesValue && next < argc) value = argv[next++];
    if (value) {
        if (entry->Flags & COMMAND_LINE_VALUE_FLAG) return COMMAND_LINE_ERROR_UNEXPECTED_VALUE;
        entry->Value = value;
        entry->Flags |= COMMAND_LINE_ARGUMENT_PRESENT | COMMAND_LINE_VALUE_PRESENT;
    } else {
        if (entry->Flags & COMMAND_LINE_VALUE_REQUIRED) return COMMAND_LINE_ERROR_MISSING_VALUE;
        entry->Flags |= COMMAND_LINE_ARGUMENT_PRESENT;
        if (entry->Flags & COMMAND_LINE_VALUE_FLAG) {
            entry->Value = reinterpret_cast<Char*>(1);
            entry->Flags |= COMMAND_LINE_VALUE_PRESENT;
        } else if (entry->Flags & COMMAND_LINE_VALUE_BOOL) {
            bool on = enableDisableUsed ? enable : !minus;
            entry->Value = on ? reinterpret_cast<Char*>(1) : nullptr;
            entry->Flags |= COMMAND_LINE_VALUE_PRESENT;
        }
    }
    if (postFilter) postFilter(context, entry);
    if (entry->Flags & COMMAND_LINE_PRINT) return COMMAND_LINE_STATUS_PRINT;
    if (entry->Flags & COMMAND_LINE_PRINT_HELP) return COMMAND_LINE_STATUS_PRINT_HELP;
    if (entry->Flags & COMMAND_LINE_PRINT_VERSION) return COMMAND_LINE_STATUS_PRINT_VERSION;
    return 0;
}

template <class Char, class Entry, class PreFilter, class PostFilter>
int parse(int argc, Char** argv, Entry* options, DWORD flags, void* context, PreFilter preFilter, PostFilter postFilter)
{
    if (!argv) return 0;
    if (argc <= 1) return COMMAND_LINE_STATUS_PRINT_HELP;
    if (!options) return COMMAND_LINE_ERROR;
    for (int i = 1; i < argc; ++i) {
        if (preFilter) {
            int claimed = preFilter(context, i, argc, argv);
            if (claimed < 0) return COMMAND_LINE_ERROR;
            if (claimed > 0) {
                i += claimed;
                continue;
            }
        }
        Char* argument = argv[i];
        if (!argument) continue;
        size_t argumentLength = length(argument);
        bool found;
        size_t prefix = prefixLength(argument, argumentLength, flags, found);
        if (!found && !(flags & COMMAND_LINE_IGN_UNKNOWN_KEYWORD)) continue;
        if (found && prefix == argumentLength) return COMMAND_LINE_ERROR_NO_KEYWORD;
        bool minus = found && argument[0] == Char('-');
        Char* name = argument + prefix;
        size_t nameLength = argumentLength - prefix;
        bool enableDisableUsed = false;
        bool enable = true;
        if (flags & COMMAND_LINE_SIGIL_ENABLE_DISABLE) {
            if (beginsWith(name, nameLength, "enable-")) {
                name += 7;
                nameLength -= 7;
                enableDisableUsed = true;
            } else if (beginsWith(name, nameLength, "disable-")) {
                name += 8;
                nameLength -= 8;
                enableDisableUsed = true;
                enable = false;
            }
        }
        Char* value = nullptr;
        for (size_t k = 0; k < nameLength; ++k) {
            bool separator = ((flags & COMMAND_LINE_SEPARATOR_COLON) && name[k] == Char(':')) ||
                             (!(flags & COMMAND_LINE_SEPARATOR_COLON) && (flags & COMMAND_LINE_SEPARATOR_EQUAL) &&
                              name[k] == Char('='));
            if (separator) {
                value = name + k + 1;
                nameLength = k;
                break;
            }
        }
        int next = i + 1;
        for (Entry* entry = options; entry->Name; ++entry) {
            if (!names(entry->Name, name, nameLength) && !names(entry->Alias, name, nameLength)) continue;
            int result = processEntry(entry, i, argc, argv, next, value, enable, minus, enableDisableUsed, flags,
                                      context, postFilter);
            if (result != 0) return result;
        }
        i = next - 1;
    }
    return 0;
}

template <class Entry> int clear(Entry* options)
{
    for (Entry* entry = options; entry && entry->Name; ++entry) {
        entry->Flags &= 0xFFFF;
        entry->Value = nullptr;
    }
    return 0;
}

template <class Char, class Entry> Entry* find(Entry* options, const Char* name)
{
    if (!options || !name) return nullptr;
    for (Entry* entry = options; entry->Name; ++entry)
        if (equalText(entry->Name, name) || (entry->Alias && equalText(entry->Alias, name))) return entry;
    return nullptr;
}

} // namespace

int CommandLineParseArgumentsA(int argc, LPSTR* argv, COMMAND_LINE_ARGUMENT_A* options, DWORD flags, void* context,
                               COMMAND_LINE_PRE_FILTER_FN_A preFilter, COMMAND_LINE_POST_FILTER_FN_A postFilter)
{
    return parse(argc, argv, options, flags, context, preFilter, postFilter);
}

int CommandLineParseArgumentsW(int argc, LPWSTR* argv, COMMAND_LINE_ARGUMENT_W* options, DWORD flags, void* context,
                               COMMAND_LINE_PRE_FILTER_FN_W preFilter, COMMAND_LINE_POST_FILTER_FN_W postFilter)
{
    return parse(argc, argv, options, flags, context, preFilter, postFilter);
}

int CommandLineClearArgumentsA(COMMAND_LINE_ARGUMENT_A* options) { return clear(options); }
int CommandLineClearArgumentsW(COMMAND_LINE_ARGUMENT_W* options) { return clear(options); }

COMMAND_LINE_ARGUMENT_A* CommandLineFindArgumentA(COMMAND_LINE_ARGUMENT_A* options, LPCSTR name)
{
    return find(options, name);
}

COMMAND_LINE_ARGUMENT_W* CommandLineFindArgumentW(COMMAND_LINE_ARGUMENT_W* options, LPCWSTR name)
{
    return find(options, name);
}

COMMAND_LINE_ARGUMENT_A* CommandLineFindNextArgumentA(COMMAND_LINE_ARGUMENT_A* argument)
{
    if (!argument || !argument->Name) return nullptr;
    ++argument;
    return argument->Name ? argument : nullptr;
}
