/*
 * Keeps the text and one attribute record per byte in step through every edit, and folds equal
 * neighbours into runs when asked.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVAttributedText.h"

void HVAttributedText::append(const HVAttributedText& other)
{
    text_ += other.text_;
    attributes_.insert(attributes_.end(), other.attributes_.begin(), other.attributes_.end());
}

void HVAttributedText::setAttributes(const HVTextAttributes& attributes)
{
    attributes_.assign(text_.size(), attributes);
}

void HVAttributedText::replace(size_t start, size_t length, const HVAttributedText& text)
{
    if (start > text_.size()) return;
    // Start is at most the size here, so the subtraction cannot wrap: with 10 bytes, start 8 and
    // length 5 become length 2.
    if (length > text_.size() - start) length = text_.size() - start;
    text_.replace(start, length, text.text_);
    attributes_.erase(attributes_.begin() + long(start), attributes_.begin() + long(start + length));
    attributes_.insert(attributes_.begin() + long(start), text.attributes_.begin(), text.attributes_.end());
}

std::vector<HVAttributedRun> HVAttributedText::runs() const
{
    std::vector<HVAttributedRun> result;
    for (size_t i = 0; i < text_.size(); ++i) {
        // Bytes "aab" with another colour on the last give the runs "aa" and "b".
        if (result.empty() || !(result.back().attributes == attributes_[i]))
            result.push_back(HVAttributedRun{std::string(), attributes_[i]});
        result.back().text += text_[i];
    }
    return result;
}
