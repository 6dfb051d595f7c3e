#pragma once
// The partial-string checks of the text-field formatters: one that keeps the text at or under a
// maximum length (the field then shows the text cut to it), one for numeric fields that admits
// only an integer within its digit count and maximum, and one that keeps the text on one line.

#include "Client/Desktop/Sources/Models/UI/HVFormatter.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <limits>

class HVTextFieldMaxLengthFormatter : public HVFormatter {
public:
    int64_t maxLength() const { return m_maxLength; }
    void setMaxLength(int64_t length) { m_maxLength = length; }
    // True when the text is short enough; otherwise false, with its first maxLength characters
    // as the text the field is to show.
    bool isPartialStringValid(const YString* partial, YSmartPtr<YString>* shortened) const override;

private:
    int64_t m_maxLength = std::numeric_limits<int64_t>::max();
};

class HVTextFieldNumberFormatter : public HVFormatter {
public:
    void setMaximumIntegerDigits(int64_t digits) { maximumIntegerDigits_ = digits; }
    void setMaximum(int64_t maximum) { maximum_ = maximum; }
    // Empty is valid; longer than the digit count, no integer at the start (leading blanks and a
    // sign allowed), above the maximum or anything after the integer is not.
    bool isPartialStringValid(const YString* partial) const;
    // As a field's formatter: a refused text is never replaced.
    bool isPartialStringValid(const YString* partial, YSmartPtr<YString>*) const override { return isPartialStringValid(partial); }

private:
    int64_t maximumIntegerDigits_ = 42;
    int64_t maximum_ = std::numeric_limits<int64_t>::max();
};

// YmSingleLineFormatter's rule on a field: an edit with line breaks (a paste of several lines)
// shows the lines joined, each without the blanks before it.
class HVTextFieldSingleLineFormatter : public HVFormatter {
public:
    bool isPartialStringValid(const YString* partial, YSmartPtr<YString>* joined) const override;
};
