#pragma once
// The one concrete string class. It keeps its UTF-16 units, always followed by a zero unit, in a
// reference-counted buffer that copies share until a mutable string edits it; ICU supplies case
// mapping, case folding and the normal forms.

#include "RizuDuvadudova/YMutableString.h"

#include <atomic>
#include <string>

class YMutableStringCFString : public YMutableString {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YMutableStringCFString(bool isMutable);
    ~YMutableStringCFString() override;

    // A new string holding the units.
    static YSmartPtr<YMutableStringCFString> make(const YUniChar* units, uint64_t count, bool isMutable);
    // Fills an empty string from bytes in an encoding; -1 when they are invalid in it.
    YResult setBytes(const void* bytes, uint64_t length, YStringEncoding encoding);
    // Reserves room for `count` more units and answers where they go; `commitAppend` then
    // records how many were written.
    YUniChar* beginAppend(uint64_t count);
    void commitAppend(uint64_t written);
    bool isMutable() const { return isMutable_; }
    void setMutable(bool isMutable) { isMutable_ = isMutable; }
    // The units, zero-terminated (never null).
    const YUniChar* units() const;

    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;

    uint64_t length() const override { return length_; }
    YUniChar characterAtIndex(uint64_t index) const override;
    const char* cStringUsingEncoding(YStringEncoding encoding) const override;
    const YUniChar* UTF16String() const override { return units(); }
    const char* fileSystemRepresentation() const override;

    bool isEqualToString(const YString* other) const override;
    bool hasPrefix(const YString* prefix) const override;
    bool hasSuffix(const YString* suffix) const override;
    YSmartPtr<YString> substringWithRange(YRange range) const override;
    YSmartPtr<YArray> componentsSeparatedByString(const YString* separator) const override;
    YRange rangeOfStringWithOptionsInRange(const YString* target, YStringCompareOptions options,
                                           YRange range) const override;
    int32_t compareWithOptionsInRange(const YString* other, YStringCompareOptions options,
                                      YRange range) const override;

    YSmartPtr<YMutableString> lowercaseString() const override;
    YSmartPtr<YMutableString> uppercaseString() const override;
    YSmartPtr<YMutableString> stringByTrimmingWhitespace() const override;
    YSmartPtr<YString> decomposedStringWithCanonicalMapping() const override;
    YSmartPtr<YString> precomposedStringWithCanonicalMapping() const override;
    YSmartPtr<YString> decomposedStringWithCompatibilityMapping() const override;
    YSmartPtr<YString> precomposedStringWithCompatibilityMapping() const override;

    void appendString(const YString* text) override;
    void appendCString(const char* text, YStringEncoding encoding) override;
    void appendCharacter(YUniChar unit) override;
    void appendCharacters(const YUniChar* units, uint64_t count) override;
    void appendFormatV(const char* format, va_list arguments) override;
    void appendFormatV(const YString* format, va_list arguments) override;
    void appendStringRange(const YString* text, uint64_t location, uint64_t count) override;
    void appendRepeatedCharacter(YUniChar unit, uint64_t count) override;
    void uppercase() override;
    void lowercase() override;
    void trimWhitespace() override;
    void replaceCharactersInRange(YRange range, const YString* replacement) override;
    uint64_t replaceOccurrencesOfStringInRange(const YString* target, const YString* replacement,
                                               YStringCompareOptions options, YRange range) override;
    void setString(const YString* text) override;
    void deleteCharactersInRange(YRange range) override;
    void removeAllCharacters() override;
    void insertString(const YString* text, uint64_t index) override;

    // Replaces [location, location + removed) by `count` units (which may not point into this
    // string's own buffer).
    void replaceUnits(uint64_t location, uint64_t removed, const YUniChar* units, uint64_t count);

private:
    struct Storage;
    struct CachedConversion;

    // Makes the buffer this string's own with room for `capacity` units plus the terminator.
    void makeWritable(uint64_t capacity);
    // Called by every edit: the conversions handed out so far are superseded and freed.
    void discardConversions();
    void adoptUnits(std::u16string&& text);
    YSmartPtr<YMutableString> mappedCopy(int which) const;

    Storage* storage_ = nullptr;
    uint64_t length_ = 0;
    bool isMutable_ = false;
    mutable std::atomic<CachedConversion*> conversions_{nullptr};
};
