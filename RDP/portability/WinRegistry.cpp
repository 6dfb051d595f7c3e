/*
 * Parses a registry export into memory on the first open and answers key opens and value queries
 * from that copy. An open takes the lock, loads the file if nothing is loaded yet, and hands out
 * the address of the matching parsed key as the handle; a query casts that handle back and copies
 * one value out. Handles point straight into the copy, so unloading it invalidates them. The
 * unsupported calls share one stub answer.
 */
#include "RDP/portability/WinRegistry.h"
#include "RDP/portability/WinLog.h"

#include "RDP/portability/WinConfigurationFolder.h"
#include "RDP/portability/WinConversion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One value line. The type tells which data field is filled; for types other than REG_SZ and
// REG_DWORD neither is, and the value is kept for the dump alone.
struct RegistryValue {
    std::string name;
    DWORD type = REG_NONE;
    std::string text; // REG_SZ
    DWORD number = 0; // REG_DWORD
};

// One section with its values in file order. A section that appears twice gives two entries, not a
// merged one, and an open reaches the first.
struct RegistryKey {
    std::string name;    // as written between the brackets
    // Tells a section for the root itself, whose sub-path is empty, from one without the root
    // component, which cannot be opened.
    bool hasSubPath = false;
    std::string subPath; // after the HKEY_LOCAL_MACHINE component
    std::vector<RegistryValue> values;
};

struct Registry {
    std::list<RegistryKey> keys; // stable addresses: a key's address is its handle
};

// Guards loaded() and everything reached from it. The mutex is not recursive, so a function
// holding it must not call one that locks. Never deleted, it outlives threads that still run at
// exit.
std::mutex& registryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::unique_ptr<Registry>& loaded()
{
    static auto* registry = new std::unique_ptr<Registry>;
    return *registry;
}

// The strict conversion fails whole on ill-formed input.
bool validUtf8(std::string_view line)
{
    WCHAR* units = nullptr;
    const int count = ConvertToUnicode(CP_UTF8, 0, line.data(), int(line.size()), &units, 0);
    free(units);
    return count > 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Folds A to Z by hand, independent of the locale; other bytes, such as those of non-ASCII
// letters, must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A section line: "[" name "]" with the last "]" of the line. False when there is none.
bool parseSection(std::string_view line, RegistryKey* key)
{
    // Searching from the end lets a name hold "]" and leaves out what follows the last one, such
    // as a CR.
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) return false;
    key->name = std::string(line.substr(1, close - 1));
    std::string_view rest = key->name;
    // Tries each component between backslashes until one is exactly HKEY_LOCAL_MACHINE:
    // "HKEY_LOCAL_MACHINE\Software\WPL" gives the sub-path "Software\WPL". Without a match the
    // section is still kept for the dump.
    for (;;) {
        const size_t separator = rest.find('\\');
        if (rest.substr(0, separator) == "HKEY_LOCAL_MACHINE") {
            key->hasSubPath = true;
            key->subPath = separator == std::string_view::npos ? "" : std::string(rest.substr(separator + 1));
            return true;
        }
        if (separator == std::string_view::npos) return true;
        rest.remove_prefix(separator + 1);
    }
}

// The text up to the next double quote; false when it is not closed.
bool quoted(std::string_view text, std::string* out)
{
    // The opening quote was part of the prefix. There are no escapes: the first quote ends the
    // string, and the rest of the line is ignored.
    const size_t close = text.find('"');
    if (close == std::string_view::npos) return false;
    *out = std::string(text.substr(0, close));
    return true;
}

// Stops at the first character that is no hex digit, so a trailing CR does no harm; without any
// digit it fails.
bool parseNumber(std::string_view text, DWORD* number)
{
    size_t digits = 0;
    uint64_t value = 0;
    while (digits < text.size() && hexDigit(text[digits]) >= 0) {
        value = value * 16 + uint64_t(hexDigit(text[digits]));
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow 64 bits. "100000000" fails at its ninth digit.
        if (value > 0xFFFFFFFFu) return false;
        digits++;
    }
    *number = DWORD(value);
    return digits > 0;
}

struct Prefix {
    std::string_view text;
    DWORD type;
};

// Tried in this order; the first that matches decides. Only "\"", "dword:" and "str:\"" store data.
constexpr Prefix kPrefixes[] = {
    {"\"", REG_SZ},         {"dword:", REG_DWORD},       {"str:\"", REG_SZ},       {"str(2):\"", REG_EXPAND_SZ},
    {"str(7):\"", REG_MULTI_SZ}, {"hex:", REG_BINARY}, {"hex(2):\"", REG_EXPAND_SZ}, {"hex(7):\"", REG_MULTI_SZ},
    {"hex(b):\"", REG_QWORD},
};

// A value line: "\"" name "\"=" text. False when the line is malformed.
bool parseValue(std::string_view line, RegistryValue* value)
{
    // Starts at 1 to step over the opening quote. In "UseMIC"=dword:1 the closing quote is at 7,
    // so the name is 6 characters long and text begins at 9.
    const size_t end = line.find("\"=", 1);
    if (end == std::string_view::npos) return false;
    value->name = std::string(line.substr(1, end - 1));
    std::string_view text = line.substr(end + 2);
    for (const Prefix& prefix : kPrefixes) {
        if (text.substr(0, prefix.text.size()) != prefix.text) continue;
        value->type = prefix.type;
        std::string_view data = text.substr(prefix.text.size());
        if (prefix.type == REG_DWORD) return parseNumber(data, &value->number);
        if (prefix.type == REG_SZ) return quoted(data, &value->text);
        wpl_log("hrdp.portability", kYLogLevelDebug, "unimplemented format: %s\n", wpl::registryTypeName(prefix.type));
        // Counts as well formed: the value is stored with its type but no data, so registryDump()
        // can name it.
        return true;
    }
    value->type = REG_NONE;
    wpl_log("hrdp.portability", kYLogLevelDebug, "unimplemented format: %s\n", wpl::registryTypeName(REG_NONE));
    return true;
}

// Lines end at LF (a CR before it stays in the line); empty lines are skipped. A malformed
// section line drops its section; malformed or non-UTF-8 lines are ignored.
void parse(std::string_view text, Registry* registry)
{
    RegistryKey* current = nullptr;
    bool inSection = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || (line[0] != '[' && line[0] != '"')) continue;
        const bool wellFormed = validUtf8(line);
        if (line[0] == '[') {
            inSection = true;
            // Cleared before the section is parsed: if that fails, the values below have no key to
            // go to and are dropped instead of landing in the previous section.
            current = nullptr;
            RegistryKey key;
            if (wellFormed && parseSection(line, &key)) {
                registry->keys.push_back(std::move(key));
                current = &registry->keys.back();
            }
            continue;
        }
        RegistryValue value;
        if (inSection && current && wellFormed && parseValue(line, &value)) current->values.push_back(std::move(value));
    }
}

// 0 with the registry, or -1 when the file cannot be read.
int loadLocked()
{
    if (loaded()) return 0;
    const std::string path = wpl::configurationFile("HKLM.reg");
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    auto registry = std::make_unique<Registry>();
    std::string text;
    // An empty file, or one whose size cannot be told, still counts as loaded, with no keys: later
    // opens answer not found without reading it again.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size > 0) {
            text.resize(size_t(size));
            text.resize(std::fread(text.data(), 1, text.size(), file));
        }
    }
    std::fclose(file);
    parse(text, registry.get());
    loaded() = std::move(registry);
    return 0;
}

// Skips types stored without data, so a REG_BINARY value does not hide a later readable one of the
// same name. Otherwise the first match wins.
RegistryValue* findValue(RegistryKey* key, LPCSTR name)
{
    for (RegistryValue& value : key->values) {
        if ((value.type == REG_SZ || value.type == REG_DWORD) && value.name == name) return &value;
    }
    return nullptr;
}

// needed is what the buffer must hold, reported what *size becomes on success. They differ for
// strings: "WORKSTN-9" needs 10 bytes and reports 9, so a caller that asks for the size first must
// add one for the terminator.
LSTATUS copyOut(const void* bytes, DWORD needed, DWORD reported, BYTE* data, DWORD* size)
{
    if (data) {
        if (*size < needed) {
            *size = needed;
            return LSTATUS(ERROR_MORE_DATA);
        }
        memcpy(data, bytes, needed);
    }
    *size = reported;
    return LSTATUS(ERROR_SUCCESS);
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY, LPCSTR subKey, DWORD, REGSAM, HKEY* key)
{
    if (!key) return LSTATUS(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(registryLock());
    // Returns before *key is written, so the caller's value stays; the not-found path below sets
    // it to null.
    if (loadLocked() != 0) return LSTATUS(0xFFFFFFFF);
    for (RegistryKey& candidate : loaded()->keys) {
        // A null subKey matches nothing. The whole sub-path must match: a section
        // Software\WPL\NTLM does not make Software\WPL a key.
        if (candidate.hasSubPath && subKey && equalsIgnoringAsciiCase(candidate.subPath, subKey)) {
            *key = &candidate;
            return LSTATUS(ERROR_SUCCESS);
        }
    }
    *key = nullptr;
    return LSTATUS(ERROR_FILE_NOT_FOUND);
}

// Converts the path to UTF-8 and leaves the lookup to RegOpenKeyExA(), so both give the same
// handle. That call takes the lock, so this one must not.
LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* key)
{
    char* text = nullptr;
    if (!subKey || ConvertFromUnicode(CP_UTF8, 0, subKey, -1, &text, 0, nullptr, nullptr) <= 0) {
        return LSTATUS(ERROR_FILE_NOT_FOUND);
    }
    const LSTATUS status = RegOpenKeyExA(root, text, options, access, key);
    free(text);
    return status;
}

// key must come from an open since the last registryUnload(); the cast is not checked. The lock
// keeps the key from being unloaded during the copy.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (!key || !valueName) return LSTATUS(ERROR_FILE_NOT_FOUND);
    std::lock_guard guard(registryLock());
    RegistryValue* value = findValue(static_cast<RegistryKey*>(key), valueName);
    if (!value) return LSTATUS(ERROR_FILE_NOT_FOUND);
    // With neither data nor size the call only tells whether the value exists, and *type is not
    // written. A missing value was already answered above.
    if (!size) return LSTATUS(data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
    if (type) *type = value->type;
    if (value->type == REG_DWORD) return copyOut(&value->number, 4, 4, data, size);
    const DWORD length = DWORD(value->text.size());
    return copyOut(value->text.c_str(), length + 1, length, data, size);
}

// The key stays loaded, so the handle still works afterwards and may be closed twice.
LSTATUS RegCloseKey(HKEY) { return LSTATUS(ERROR_SUCCESS); }

namespace {
// The stubs below leave their parameters unnamed, so none of them can read a handle or write an
// output.
LSTATUS notImplemented() { return LSTATUS(ERROR_CALL_NOT_IMPLEMENTED); }
} // namespace

LSTATUS RegCopyTreeA(HKEY, LPCSTR, HKEY) { return notImplemented(); }
LSTATUS RegCopyTreeW(HKEY, LPCWSTR, HKEY) { return notImplemented(); }
LSTATUS RegCreateKeyExA(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY*,
                        DWORD*) { return notImplemented(); }
LSTATUS RegCreateKeyExW(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, void*, HKEY*,
                        DWORD*) { return notImplemented(); }
LSTATUS RegDeleteKeyExA(HKEY, LPCSTR, REGSAM, DWORD) { return notImplemented(); }
LSTATUS RegDeleteKeyExW(HKEY, LPCWSTR, REGSAM, DWORD) { return notImplemented(); }
LSTATUS RegDeleteTreeA(HKEY, LPCSTR) { return notImplemented(); }
LSTATUS RegDeleteTreeW(HKEY, LPCWSTR) { return notImplemented(); }
LSTATUS RegDeleteValueA(HKEY, LPCSTR) { return notImplemented(); }
LSTATUS RegDeleteValueW(HKEY, LPCWSTR) { return notImplemented(); }
LSTATUS RegDisablePredefinedCacheEx() { return notImplemented(); }
LSTATUS RegEnumKeyExA(HKEY, DWORD, LPSTR, DWORD*, DWORD*, LPSTR, DWORD*,
                      FILETIME*) { return notImplemented(); }
LSTATUS RegEnumKeyExW(HKEY, DWORD, LPWSTR, DWORD*, DWORD*, LPWSTR, DWORD*,
                      FILETIME*) { return notImplemented(); }
LSTATUS RegEnumValueA(HKEY, DWORD, LPSTR, DWORD*, DWORD*, DWORD*, BYTE*, DWORD*) { return notImplemented(); }
LSTATUS RegEnumValueW(HKEY, DWORD, LPWSTR, DWORD*, DWORD*, DWORD*, BYTE*, DWORD*) { return notImplemented(); }
LSTATUS RegFlushKey(HKEY) { return notImplemented(); }
LSTATUS RegGetKeySecurity(HKEY, DWORD, void*, DWORD*) { return notImplemented(); }
LSTATUS RegGetValueA(HKEY, LPCSTR, LPCSTR, DWORD, DWORD*, void*, DWORD*) { return notImplemented(); }
LSTATUS RegGetValueW(HKEY, LPCWSTR, LPCWSTR, DWORD, DWORD*, void*, DWORD*) { return notImplemented(); }
LSTATUS RegLoadAppKeyA(LPCSTR, HKEY*, REGSAM, DWORD, DWORD) { return notImplemented(); }
LSTATUS RegLoadAppKeyW(LPCWSTR, HKEY*, REGSAM, DWORD, DWORD) { return notImplemented(); }
LSTATUS RegLoadKeyA(HKEY, LPCSTR, LPCSTR) { return notImplemented(); }
LSTATUS RegLoadKeyW(HKEY, LPCWSTR, LPCWSTR) { return notImplemented(); }
LSTATUS RegLoadMUIStringA(HKEY, LPCSTR, LPSTR, DWORD, DWORD*, DWORD, LPCSTR) { return notImplemented(); }
LSTATUS RegLoadMUIStringW(HKEY, LPCWSTR, LPWSTR, DWORD, DWORD*, DWORD, LPCWSTR) { return notImplemented(); }
LSTATUS RegNotifyChangeKeyValue(HKEY, BOOL, DWORD, HANDLE, BOOL) { return notImplemented(); }
LSTATUS RegOpenCurrentUser(REGSAM, HKEY*) { return notImplemented(); }
LSTATUS RegOpenUserClassesRoot(HANDLE, DWORD, REGSAM, HKEY*) { return notImplemented(); }
LSTATUS RegQueryInfoKeyA(HKEY, LPSTR, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*,
                         FILETIME*) { return notImplemented(); }
LSTATUS RegQueryInfoKeyW(HKEY, LPWSTR, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*,
                         FILETIME*) { return notImplemented(); }
LSTATUS RegRestoreKeyA(HKEY, LPCSTR, DWORD) { return notImplemented(); }
LSTATUS RegRestoreKeyW(HKEY, LPCWSTR, DWORD) { return notImplemented(); }
LSTATUS RegSaveKeyExA(HKEY, LPCSTR, void*, DWORD) { return notImplemented(); }
LSTATUS RegSaveKeyExW(HKEY, LPCWSTR, void*, DWORD) { return notImplemented(); }
LSTATUS RegSetKeySecurity(HKEY, DWORD, void*) { return notImplemented(); }
LSTATUS RegSetValueExA(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) { return notImplemented(); }
LSTATUS RegSetValueExW(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) { return notImplemented(); }
LSTATUS RegUnLoadKeyA(HKEY, LPCSTR) { return notImplemented(); }
LSTATUS RegUnLoadKeyW(HKEY, LPCWSTR) { return notImplemented(); }

namespace wpl {

void registryDump()
{
    std::lock_guard guard(registryLock());
    // Does not load the file itself: before the first successful open nothing is written.
    if (!loaded()) return;
    for (const RegistryKey& key : loaded()->keys) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "[%s]\n", key.name.c_str());
        for (const RegistryValue& value : key.values) {
            if (value.type == REG_DWORD) {
                wpl_log("hrdp.portability", kYLogLevelDebug, "\"%s\"=dword:%08X", value.name.c_str(),
                        unsigned(value.number));
            } else if (value.type == REG_SZ) {
                wpl_log("hrdp.portability", kYLogLevelDebug, "\"%s\"=\"%s\"", value.name.c_str(), value.text.c_str());
            } else {
                wpl_log("hrdp.portability", kYLogLevelDebug, "\"%s\"=unimplemented format: %s", value.name.c_str(),
                        registryTypeName(value.type));
            }
        }
    }
}

void registryUnload()
{
    std::lock_guard guard(registryLock());
    loaded().reset();
}

const char* registryTypeName(DWORD type)
{
    // Indexed by the type number, so the order must follow the REG_ constants from 0 to 11.
    static const char* const names[] = {"REG_NONE",
                                        "REG_SZ",
                                        "REG_EXPAND_SZ",
                                        "REG_BINARY",
                                        "REG_DWORD",
                                        "REG_DWORD_BIG_ENDIAN",
                                        "REG_LINK",
                                        "REG_MULTI_SZ",
                                        "REG_RESOURCE_LIST",
                                        "REG_FULL_RESOURCE_DESCRIPTOR",
                                        "REG_RESOURCE_REQUIREMENTS_LIST",
                                        "REG_QWORD"};
    return type < sizeof names / sizeof names[0] ? names[type] : "REG_NONE";
}

} // namespace wpl
