/*
 * Extracts the plain text of an RTF document in one pass over its bytes. The main loop tracks
 * groups on a stack and sends backslash sequences to the control handlers and other bytes to the
 * text path. Characters known at once go straight to the output, while code page bytes wait in a
 * buffer and a high surrogate waits for its partner. Whatever writes text must settle those two
 * first, or the output would be out of order.
 */
#include "Engine/Clipboard/HVRTFTextReader.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Destinations whose text is no part of the body.
const char* const kSkippedDestinations[] = {"fonttbl",
                                            "colortbl",
                                            "stylesheet",
                                            "info",
                                            "pict",
                                            "object",
                                            "header",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footer",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "footnote",
                                            "listtable",
                                            "listoverridetable",
                                            "revtbl",
                                            "rsidtbl",
                                            "generator",
                                            "xmlnstbl",
                                            "themedata",
                                            "colorschememapping",
                                            "datastore",
                                            "latentstyles",
                                            "fldinst",
                                            "bkmkstart",
                                            "bkmkend",
                                            "nonshppict",
                                            "shpinst",
                                            "filetbl",
                                            "pgdsctbl",
                                            "private"};

// Control words that stand for one character.
struct Replacement {
    const char* word;
    char16_t character;
};
// Cells end in a tab and rows in a newline, so a table row with cells a and b reads as a, tab, b,
// tab, newline.
const Replacement kReplacements[] = {
    {"par", u'\n'},           {"line", u'\n'},          {"sect", u'\n'},       {"row", u'\n'},
    {"page", u'\n'},          {"tab", u'\t'},           {"cell", u'\t'},       {"emdash", u'\u2014'},
    {"endash", u'\u2013'},    {"bullet", u'\u2022'},    {"lquote", u'\u2018'}, {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"emspace", u' '},     {"enspace", u' '},
    {"qmspace", u' '},
};

// Settings that a group inherits from its parent and that end with it.
struct GroupState {
    bool skipped = false;
    int fallbackCount = 1; // \ucN: characters after \uN that stand in for it
};

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Reads one document: construct it, call read once, then take text. The input bytes are borrowed
// and must outlive the call to read.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    bool read()
    {
        // The length is tested first so that the comparison stays inside the buffer.
        if (length_ < 5 || std::memcmp(bytes_, "{\\rtf", 5) != 0) return false;
        while (position_ < length_) {
            const uint8_t c = bytes_[position_++];
            if (c == '{') {
                // Bounds the stack against endlessly nested input; the whole document is then
                // refused, not cut short.
                if (groups_.size() >= size_t(HVRTFTextReader::kMaximumDepth)) return false;
                // The copy gives the child its parent's settings, so everything nested in a
                // skipped group is skipped too; popping restores the parent's.
                groups_.push_back(groups_.empty() ? GroupState{} : groups_.back());
                // A group boundary ends the run of fallback characters, even if fewer than
                // announced were found.
                pendingFallback_ = 0;
            } else if (c == '}') {
                pendingFallback_ = 0;
                if (groups_.empty()) continue;
                groups_.pop_back();
                // Bytes after the closing brace are ignored. Input that ends before it still
                // yields the text read so far.
                if (groups_.empty()) break; // the document's own group has closed
            } else if (c == '\\') {
                control();
            } else if (c != '\r' && c != '\n' && !groups_.empty()) {
                literalByte(c);
            }
        }
        // A waiting surrogate came before any waiting bytes, and flushBytes writes it first; the
        // call after it covers the case of no bytes.
        flushBytes();
        dropHighSurrogate();
        return true;
    }

    const std::u16string& text() const { return text_; }

private:
    GroupState& group() { return groups_.back(); }
    bool skipping() const { return groups_.empty() || groups_.back().skipped; }

    static bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int hexValue(uint8_t c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A fallback character of \uN is dropped; true when this one was.
    bool consumeFallback()
    {
        if (pendingFallback_ <= 0) return false;
        --pendingFallback_;
        return true;
    }

    void literalByte(uint8_t c)
    {
        // Skipped text is tested first and leaves the fallback count untouched.
        if (skipping() || consumeFallback()) return;
        if (c < 0x80) {
            emit(char16_t(c));
        } else {
            pendingBytes_.push_back(char(c));
        }
    }

    void append(char16_t c)
    {
        if (!skipping()) emit(c);
    }

    // Writes one finished character, after anything still waiting that precedes it in the
    // document.
    void emit(char16_t c)
    {
        flushBytes();
        dropHighSurrogate();
        text_.push_back(c);
    }

    // Entered with the position just after the backslash. A letter starts a control word; any
    // other byte is a complete one-character symbol.
    void control()
    {
        if (position_ >= length_) return;
        const uint8_t c = bytes_[position_];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++position_;
        switch (c) {
        case '\'':
            hexByte();
            break;
        case '*':
            // The star marks a destination that readers may ignore if they do not know it. Here
            // the rest of the group is skipped whichever word follows.
            if (!groups_.empty()) group().skipped = true;
            break;
        case '\\':
        case '{':
        case '}':
            if (!consumeFallback()) append(char16_t(c));
            break;
        case '~':
            append(u'\u00A0');
            break;
        case '_':
            append(u'\u2011');
            break;
        case '\r':
        case '\n':
            append(u'\n');
            break;
        default:
            break; // "\-" (optional hyphen) and unknown symbols show nothing
        }
    }

    void hexByte()
    {
        // Missing digits at the end of the input count as invalid ones, so nothing is read past
        // the buffer.
        int high = position_ < length_ ? hexValue(bytes_[position_]) : -1;
        int low = position_ + 1 < length_ ? hexValue(bytes_[position_ + 1]) : -1;
        if (high < 0 || low < 0) {
            // A broken escape stands for nothing; its one digit is not text either.
            if (high >= 0) ++position_;
            return;
        }
        position_ += 2;
        if (skipping() || consumeFallback()) return;
        // Values under 0x80 wait here too, since they may be the second half of a double-byte
        // character, as in \'83\'41 in code page 932. In code page 1252, \'e9 gives the single
        // byte 0xE9.
        pendingBytes_.push_back(char(high << 4 | low));
    }

    // Parses letters, an optional sign, digits and one delimiting space, and leaves the position
    // at the first byte after them.
    void controlWord()
    {
        std::string word;
        while (position_ < length_ && isLetter(bytes_[position_]) && word.size() < 32)
            word.push_back(char(bytes_[position_++]));
        while (position_ < length_ && isLetter(bytes_[position_]))
            ++position_; // an overlong word
        bool hasParameter = false;
        bool negative = false;
        int64_t parameter = 0;
        if (position_ < length_ && bytes_[position_] == '-') {
            negative = true;
            ++position_;
        }
        int digits = 0;
        while (position_ < length_ && bytes_[position_] >= '0' && bytes_[position_] <= '9') {
            // Only the first ten digits count, which keeps the value far from overflowing 64 bits;
            // the rest are still consumed so that they do not show up as text.
            if (digits < 10) parameter = parameter * 10 + (bytes_[position_] - '0');
            ++digits;
            ++position_;
            hasParameter = true;
        }
        if (negative) parameter = -parameter;
        // One space belongs to the word as its delimiter; a second one is text.
        if (position_ < length_ && bytes_[position_] == ' ') ++position_;
        applyWord(word, hasParameter, parameter);
    }

    // Runs in skipped groups as well, because \bin and the code page words matter there: binary
    // picture data may contain braces that must not be taken for groups.
    void applyWord(const std::string& word, bool hasParameter, int64_t parameter)
    {
        if (groups_.empty()) return;
        for (const char* destination : kSkippedDestinations)
            if (word == destination) {
                // Skips the rest of this group; the parent's own state is untouched, so text
                // resumes after the closing brace.
                group().skipped = true;
                return;
            }
        for (const Replacement& replacement : kReplacements)
            if (word == replacement.word) {
                append(replacement.character);
                return;
            }
        if (word == "u" && hasParameter)
            unicode(parameter);
        else if (word == "uc" && hasParameter)
            group().fallbackCount = parameter < 0 ? 0 : int(std::min<int64_t>(parameter, 16));
        else if (word == "bin" && hasParameter && parameter > 0)
            position_ += std::min<uint64_t>(uint64_t(parameter), length_ - position_);
        else if (word == "ansicpg" && hasParameter)
            setCodePage(parameter);
        else if (word == "ansi")
            setCodePage(1252);
        else if (word == "mac")
            setCodePage(10000);
        else if (word == "pc")
            setCodePage(437);
        else if (word == "pca")
            setCodePage(850);
    }

    void unicode(int64_t value)
    {
        // RTF writes values above 32767 as negative 16-bit numbers: -10179 becomes 55357, which is
        // 0xD83D.
        if (value < 0 && value >= -32768) value += 65536;
        if (!skipping()) {
            // Earlier code page bytes must be written before this character. With none waiting, a
            // high surrogate is left alone so that this value can complete it.
            flushBytes();
            appendCodePoint(value);
        }
        pendingFallback_ = group().fallbackCount;
    }

    void appendCodePoint(int64_t value)
    {
        const bool high = value >= 0xD800 && value <= 0xDBFF;
        const bool low = value >= 0xDC00 && value <= 0xDFFF;
        if (pendingHighSurrogate_ && low) {
            text_.push_back(pendingHighSurrogate_);
            text_.push_back(char16_t(value));
            pendingHighSurrogate_ = 0;
            return;
        }
        // Reached when the value does not complete a pair, so an earlier high half becomes U+FFFD
        // before this value is handled.
        dropHighSurrogate();
        if (high)
            pendingHighSurrogate_ = char16_t(value);
        else if (low || value < 0 || value > 0x10FFFF)
            text_.push_back(u'\uFFFD');
        else if (value > 0xFFFF) {
            // For 0x1F600 the offset is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            text_.push_back(char16_t(0xD800 + ((value - 0x10000) >> 10)));
            text_.push_back(char16_t(0xDC00 + ((value - 0x10000) & 0x3FF)));
        } else
            text_.push_back(char16_t(value));
    }

    // A high surrogate that no low one followed.
    void dropHighSurrogate()
    {
        // Zero can mean none because it is not a surrogate value.
        if (!pendingHighSurrogate_) return;
        text_.push_back(u'\uFFFD');
        pendingHighSurrogate_ = 0;
    }

    void setCodePage(int64_t codePage)
    {
        if (codePage <= 0 || codePage > 65535 || codePage == codePage_) return;
        // Waiting bytes were written under the old code page, so they are decoded before the
        // switch.
        flushBytes();
        codePage_ = int(codePage);
        // The next converter is opened only when bytes need it.
        converter_.reset();
    }

    // Opens the converter on first use by trying ICU names in turn, with windows-1252 as the last
    // resort. The result is null if none opens, and flushBytes handles that.
    UConverter* converter()
    {
        if (converter_) return converter_.get();
        const std::string names[] = {codePage_ == 10000 ? "macintosh" : "", "cp" + std::to_string(codePage_),
                                     "windows-" + std::to_string(codePage_),
                                     "ibm-" + std::to_string(codePage_), "windows-1252"};
        for (const std::string& name : names) {
            if (name.empty()) continue;
            // Reset for each name, because ICU calls do nothing when handed a status that already
            // holds a failure.
            UErrorCode status = U_ZERO_ERROR;
            UConverter* made = ucnv_open(name.c_str(), &status);
            if (U_SUCCESS(status) && made) {
                converter_.reset(made);
                break;
            }
            if (made) ucnv_close(made);
        }
        return converter_.get();
    }

    // Bytes of "\'hh" and raw high bytes are decoded together, so that double-byte code pages
    // see both halves of a character.
    void flushBytes()
    {
        // Returning here before the surrogate is dropped matters: unicode calls this between the
        // two halves of a pair.
        if (pendingBytes_.empty()) return;
        dropHighSurrogate();
        std::string bytes;
        bytes.swap(pendingBytes_);
        UConverter* decoder = converter();
        if (!decoder) {
            // One U+FFFD for each byte marks where undecodable text stood.
            text_.append(bytes.size(), u'\uFFFD');
            return;
        }
        // Room for two UTF-16 units per byte and a little more; if that were too small, the call
        // would report a failure and take the branch below.
        std::vector<UChar> units(bytes.size() * 2 + 4);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(decoder);
        int32_t count = ucnv_toUChars(decoder, units.data(), int32_t(units.size()), bytes.data(),
                                      int32_t(bytes.size()), &status);
        if (U_FAILURE(status)) {
            text_.append(bytes.size(), u'\uFFFD');
            return;
        }
        text_.append(reinterpret_cast<const char16_t*>(units.data()), size_t(count));
    }

    const uint8_t* bytes_;
    size_t length_;
    size_t position_ = 0;
    // The innermost group is last. The stack is empty only before the first brace and after the
    // document's own group has closed.
    std::vector<GroupState> groups_;
    std::u16string text_;
    std::string pendingBytes_;
    char16_t pendingHighSurrogate_ = 0;
    int pendingFallback_ = 0;
    int codePage_ = 1252;
    std::unique_ptr<UConverter, ConverterClose> converter_;
};

} // namespace

// Returns null for missing or empty data, for data without the RTF signature and for groups nested
// too deeply. A valid document without body text gives a string of length 0 instead.
YSmartPtr<YString> HVRTFTextReader::plainText(const YData* rtf)
{
    if (!rtf || rtf->length() == 0) return nullptr;
    Reader reader(static_cast<const uint8_t*>(rtf->bytes()), rtf->length());
    if (!reader.read()) return nullptr;
    return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(reader.text().data()),
                                         reader.text().size());
}
