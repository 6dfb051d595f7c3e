#pragma once
// The small part of the Desktop Entry format that login items need: reading the program of an
// entry (the first word of its Exec key), writing an entry that starts a program, and setting one
// key of an entry while every other byte stays as it was. Texts are UTF-8 bytes.
//
// Reading checks every bound: the text must be a key file whose first group is
// "[Desktop Entry]", no longer than kLongestEntry, and its Exec value must follow the string
// escapes and the quoting rules of the format.

#include "RizuDuvadudova/YTypes.h"

#include <cstddef>
#include <functional>
#include <string>

class YDesktopEntry {
public:
    // Entries are a few lines; anything far larger is none.
    static constexpr size_t kLongestEntry = 64 * 1024;

    // 0 with the program of the entry's Exec; kYResultOverflow for a text that is too long,
    // kYResultFail for one that is no desktop entry, kYResultNotFound without Exec,
    // kYResultInvalidArguments for an Exec that does not parse.
    static YResult programOfEntry(const std::string& text, std::string& program);

    // A new entry of type Application named after the program's file, whose Exec starts the
    // program and nothing else, with the given extra key set to the value.
    static std::string entryForProgram(const std::string& program, const std::string& key,
                                       const std::string& value);

    // The text with the key of the [Desktop Entry] group set to the value: an existing line of the
    // key is replaced, else one is added after the group's last entry. kYResultFail (the text left
    // alone) for a text that is no desktop entry.
    static YResult setKey(std::string& text, const std::string& key, const std::string& value);

    // The Exec form of one program path: quoted, with the characters the quoting reserves and
    // "%" escaped, then escaped as a string value.
    static std::string execValueForProgram(const std::string& program);
    // The value as stored: backslash, newline, tab and carriage return escaped, a leading blank
    // written as "\s".
    static std::string escapedString(const std::string& value);
    // The stored form undone; false for an unknown escape or a lone backslash at the end.
    static bool unescapeString(const std::string& stored, std::string& value);
    // The first word of an unescaped Exec value; false when it does not parse (an unterminated
    // or misplaced quote, a bad escape inside quotes, a field code, nothing at all).
    static bool firstExecWord(const std::string& exec, std::string& word);

private:
    struct Line {
        size_t begin;
        size_t end; // past the line's last character, before its newline
    };
    // Called with each entry of the [Desktop Entry] group, in order.
    using EntryVisitor = std::function<void(const std::string& key, const std::string& value, const Line& line)>;
    // 0, with the end of the main group's last line, or kYResultFail for a text that is no desktop
    // entry.
    static YResult walkMainGroup(const std::string& text, const EntryVisitor& visit, size_t& groupEnd);
    static bool nextLine(const std::string& text, size_t& at, Line& line);
    static bool isBlankOrComment(const std::string& text, const Line& line);
    static bool isGroupHeader(const std::string& text, const Line& line);
    // The key and value of an entry line; false when the line is none.
    static bool splitEntry(const std::string& text, const Line& line, std::string& key, std::string& value);
    static bool readQuoted(const std::string& exec, size_t& at, std::string& word);
    static bool readUnquoted(const std::string& exec, size_t& at, std::string& word);
};
