#pragma once
// The text of a message, drawn by the view itself in its own style, so that a failed message
// shows in red and the sender line in bold on every toolkit; it wraps at word breaks. Web and
// mail addresses in it (HVChatLinks.h) show blue and underlined, and a click on one hands its
// address to the link handler.

#include "Client/Desktop/Sources/Windows/Chat/HVChatLinks.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <functional>
#include <string>
#include <vector>

class HVChatMessageTextView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    // One laid-out piece of a text with links: a word, a part of one, or the blanks after it.
    struct Fragment {
        std::string text;
        YRect rect; // top-down from the text's top-left
        const HVChatLink* link = nullptr;
    };

    // Only a view that detects links shows and opens them (the sender line does not).
    explicit HVChatMessageTextView(const HVTextStyle& style, bool detectsLinks = false);
    void* cast(YClassName name) const override;

    YString* stringValue() const { return m_text.get(); }
    void setStringValue(const YString* text);
    const HVTextStyle& textStyle() const { return m_style; }
    void setTextStyle(const HVTextStyle& style);
    const std::vector<HVChatLink>& links() const { return m_links; }
    void setLinkHandler(std::function<void(const std::string& url)> handler) { m_linkHandler = std::move(handler); }

    // The height of the text wrapped at the width, in this font size, as the view draws it.
    static double textHeight(const YString* text, double fontSize, double width);

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    void mouseUp(const HVEvent& event) override;
    // A click at a point of the view (bottom-left origin): opens the link under it, if any.
    void clickAt(YPoint point);

private:
    // A run of blanks, of other characters, or a line break, in bytes of the text.
    struct Piece {
        size_t location;
        size_t length;
        bool blank;
        bool lineBreak;
        const HVChatLink* link;
    };
    static std::vector<Piece> cut(const std::string& text, const std::vector<HVChatLink>& links);
    static size_t fittingPrefix(const std::string& text, double fontSize, double width);
    static size_t utf8CharacterLength(const std::string& text, size_t at);
    static std::vector<Fragment> layout(const std::string& text, const std::vector<HVChatLink>& links, double fontSize,
                                        double width, double* height);

    YSmartPtr<YString> m_text;
    HVTextStyle m_style;
    bool m_detectsLinks;
    std::vector<HVChatLink> m_links;
    std::function<void(const std::string&)> m_linkHandler;
};
