#pragma once
// Text with attributes per character: colour, size, bold, underline and a link (kept as the
// string it was written as). Held as UTF-8 with one attribute record per byte; runs are the
// longest stretches of equal attributes.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"

#include <string>
#include <vector>

struct HVTextAttributes {
    HVColorValue color;
    double fontSize = 13;
    bool bold = false;
    bool underline = false;
    // Empty: no link.
    std::string link;
    bool operator==(const HVTextAttributes&) const = default;
};

struct HVAttributedRun {
    std::string text;
    HVTextAttributes attributes;
};

class HVAttributedText {
public:
    HVAttributedText() = default;
    HVAttributedText(const std::string& text, const HVTextAttributes& attributes)
        : text_(text), attributes_(text.size(), attributes) {}

    const std::string& string() const { return text_; }
    bool empty() const { return text_.empty(); }
    void append(const HVAttributedText& other);
    // Sets the attributes of the whole text.
    void setAttributes(const HVTextAttributes& attributes);
    // Replaces the bytes [start, start + length) by the text, which carries only its own attributes.
    void replace(size_t start, size_t length, const HVAttributedText& text);
    const HVTextAttributes& attributesAt(size_t index) const { return attributes_[index]; }
    std::vector<HVAttributedRun> runs() const;

private:
    std::string text_;
    std::vector<HVTextAttributes> attributes_;
};
