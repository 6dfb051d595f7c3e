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
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string("<none>");
}

inline std::string utf8(const YString* text)
{
    return text && text->UTF8String() ? std::string(text->UTF8String()) : std::string("<none>");
}

inline void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string readFile(const std::string& path)
{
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
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// Writes the script beside the test's files and runs it with python3 and the arguments.
inline std::string runPython(const std::string& folder, const std::string& script, const std::string& arguments)
{
    std::string path = folder + "/check.py";
    writeFile(path, script);
    return runCommand("python3 '" + path + "' " + arguments + " 2>&1");
}

} // namespace appservices::test
