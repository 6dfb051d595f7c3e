#pragma once
// Helpers shared by the application-services tests: strings, files and a second process.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace appservices::test {

inline YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Passed on as a C string, so the text ends at its first NUL; bytes that hold a NUL go through
// dataOf, which passes the length.
inline YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

inline YSmartPtr<YString> units(std::u16string text)
{
    return YString::stringWithCharacters(text.data(), text.size());
}

inline YSmartPtr<YData> dataOf(const std::string& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

inline std::string bytesOf(const YData* data)
{
    // The marker keeps a null object apart from empty data, which gives an empty string.
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length())
                : std::string("<none>");
}

inline std::string utf8(const YString* text)
{
    return text && text->UTF8String() ? std::string(text->UTF8String()) : std::string("<none>");
}

inline void writeFile(const std::string& path, const std::string& contents)
{
    // The stream closes when it goes out of scope, so the contents are flushed before runPython
    // starts the process that reads them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string readFile(const std::string& path)
{
    // A file that can't be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs the command and gives what it printed on standard output.
inline std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    // Takes at most 511 characters a turn; a longer line arrives in pieces and is joined again in
    // output.
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // Waits for the command to end. Its exit status is not passed on, so callers judge by the
    // text.
    pclose(pipe);
    return output;
}

// Writes the script beside the test's files and runs it with python3 and the arguments.
inline std::string runPython(const std::string& folder, const std::string& script,
                             const std::string& arguments)
{
    std::string path = folder + "/check.py";
    writeFile(path, script);
    // Standard error is joined in, so a Python traceback shows up in the result. The arguments go
    // to the shell as they are; the caller quotes them, as plistlibCompare does.
    return runCommand("python3 '" + path + "' " + arguments + " 2>&1");
}

} // namespace appservices::test

// Settings values the tests write and read: the tree as library objects, and the same as a
// Python literal for plistlib.
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"

namespace appservices::test {

inline YSmartPtr<YDictionary> sampleSettings()
{
    // Each value comes before its key, and the null pointer ends the list.
    YSmartPtr<YDictionary> nested = YDictionary::dictionaryWithObjectsAndKeys(
        YArray::arrayWithObjects({YNumber::numberWithInt(1), str("two").get(),
                                  YArray::arrayWithObject(YNumber::numberFalse()).get(),
                                  YDictionary::dictionary().get()})
            .get(),
        str("list").get(), YArray::array().get(), str("empty").get(), nullptr);
    // The blob passes its length, 4, because its first byte is NUL. 1LL << 40 does not fit 32
    // bits, and 981173106 seconds is 2001-02-03 04:05:06 UTC, the datetime in the Python literal.
    return YDictionary::dictionaryWithObjectsAndKeys(
        YNumber::numberTrue().get(), str("flag").get(), YNumber::numberFalse().get(), str("off").get(),
        YNumber::numberWithInt(5).get(), str("count").get(), YNumber::numberWithLongLong(1LL << 40).get(),
        str("big").get(), YNumber::numberWithDouble(2.5).get(), str("ratio").get(), str("Grüße, ключ").get(),
        str("name").get(), dataOf(std::string("\x00\x01\xfe\xff", 4)).get(), str("blob").get(),
        YDate::dateWithTimeIntervalSince1970(981173106).get(), str("when").get(), nested.get(),
        str("nested").get(), str("v").get(), str("ключ🔑").get(), nullptr);
}

inline const char* sampleSettingsPython()
{
    // The doubled backslashes reach Python as single ones, so Python itself decodes the four bytes
    // of the blob.
    return "{'flag': True, 'off': False, 'count': 5, 'big': 2**40, 'ratio': 2.5, 'name': 'Grüße, ключ',"
           " 'blob': b'\\x00\\x01\\xfe\\xff', 'when': datetime.datetime(2001, 2, 3, 4, 5, 6),"
           " 'nested': {'list': [1, 'two', [False], {}], 'empty': []}, 'ключ🔑': 'v'}";
}

// Compares a binary property-list file with a Python literal, telling booleans, integers and
// reals apart: prints "equal" or what differs.
inline std::string plistlibCompare(const std::string& folder, const std::string& file,
                                   const std::string& expected)
{
    // bool is tested before int because Python's bool is a subclass of int and True == 1; the tags
    // also keep 1 and 1.0 apart. Dictionary items are sorted, so key order does not count.
    std::string script = R"(
import datetime, plistlib, sys
def t(v):
    if isinstance(v, bool): return ('bool', v)
    if isinstance(v, int): return ('int', v)
    if isinstance(v, float): return ('real', v)
    if isinstance(v, str): return ('str', v)
    if isinstance(v, bytes): return ('data', v)
    if isinstance(v, datetime.datetime): return ('date', v)
    if isinstance(v, list): return ('array', tuple(t(x) for x in v))
    if isinstance(v, dict): return ('dict', tuple(sorted((k, t(x)) for k, x in v.items())))
    return ('other', repr(v))
with open(sys.argv[1], 'rb') as f:
    raw = f.read()
got = plistlib.loads(raw, fmt=plistlib.FMT_BINARY)
expected = )" + expected +
                         R"(
if raw[:8] == b'bplist00' and t(got) == t(expected): print('equal')
else: print('differs', repr(got))
)";
    return runPython(folder, script, "'" + file + "'");
}

} // namespace appservices::test
