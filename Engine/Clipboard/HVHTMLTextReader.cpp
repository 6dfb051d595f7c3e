/*
 * Parses HTML bytes into a libxml2 tree and flattens the tree to plain text. plainText checks the
 * input and picks the encoding, collect walks the nodes in document order, and a TextCollector
 * builds the output. The collector holds white space back as a flag and writes it when more text
 * follows on the same line, so a line end or a tab can still cancel it. plainText owns the tree,
 * which must outlive the walk because collect works on bare node pointers.
 */
#include "Engine/Clipboard/HVHTMLTextReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The whole subtree of these elements is left out, since collect does not descend into them. Names
// compare without regard to case.
const char* const kSkipped[] = {"head", "script", "style", "title", "template", "noscript"};
// Table cells are missing here on purpose: leaveElement ends them with a tab, not a line.
const char* const kBlocks[] = {
    "address",  "article",    "aside",  "blockquote", "dd",    "div", "dl",   "dt",
    "fieldset", "figcaption", "figure", "footer",     "form",  "h1",  "h2",   "h3",
    "h4",       "h5",         "h6",     "header",     "hr",    "li",  "main", "nav",
    "ol",       "p",          "pre",    "section",    "table", "tr",  "ul",   "caption"};

bool isOneOf(const xmlChar* name, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(names[i])) == 0) return true;
    return false;
}

// Takes the length from the array type, so a table can grow without a count to keep in step.
template <size_t N> bool isOneOf(const xmlChar* name, const char* const (&names)[N])
{
    return isOneOf(name, names, N);
}

bool named(const xmlNode* node, const char* name)
{
    return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Collects the text: runs of white space fold to one space except inside pre, and no line
// starts with the space of a fold.
class TextCollector {
public:
    // The pending space outlives the call, so folding works across nodes: "a", " b " and "  c" in
    // turn give "a b c".
    void text(const char* content, bool preformatted)
    {
        for (const char* p = content; *p; ++p) {
            if (preformatted || !isSpace(*p)) {
                if (pendingSpace_ && !atLineStart()) out_.push_back(' ');
                pendingSpace_ = false;
                out_.push_back(*p == '\r' && !preformatted ? ' ' : *p);
            } else {
                pendingSpace_ = true;
            }
        }
    }
    // Repeating it adds nothing, so nested blocks that end together give one newline and empty
    // blocks at the start give none. The tab after a row's last cell goes first: "a\tb\t" becomes
    // "a\tb\n".
    void endLine()
    {
        pendingSpace_ = false;
        if (!out_.empty() && out_.back() == '\t') out_.pop_back();
        if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
    }
    // Unlike endLine this adds a newline every time, so two breaks in a row leave an empty line.
    void lineBreak()
    {
        pendingSpace_ = false;
        out_.push_back('\n');
    }
    // A tab is written after text alone, not at the start of a line or after another tab.
    void cellBreak()
    {
        pendingSpace_ = false;
        if (!out_.empty() && out_.back() != '\n' && out_.back() != '\t') out_.push_back('\t');
    }
    std::string result() const
    {
        std::string text = out_;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\t'))
            text.pop_back();
        return text;
    }

private:
    // A tab counts as a line start, so a cell does not begin with a folded space.
    bool atLineStart() const { return out_.empty() || out_.back() == '\n' || out_.back() == '\t'; }

    std::string out_;
    bool pendingSpace_ = false;
};

void leaveElement(const xmlNode* node, TextCollector& text)
{
    if (isOneOf(node->name, kBlocks))
        text.endLine();
    else if (named(node, "td") || named(node, "th"))
        text.cellBreak();
}

// Walks the children of the root without recursion: a document nested thousands of levels deep
// costs no stack.
void collect(const xmlNode* root, TextCollector& text)
{
    const xmlNode* node = root->children;
    // Counts open pre elements, as they can nest. Every path that leaves one must lower the count,
    // or the text after it would keep its white space.
    int preDepth = 0;
    while (node) {
        bool descend = false;
        if (node->type == XML_ELEMENT_NODE && named(node, "br")) {
            text.lineBreak();
        } else if (node->type == XML_ELEMENT_NODE && !isOneOf(node->name, kSkipped)) {
            if (isOneOf(node->name, kBlocks)) text.endLine();
            if (named(node, "pre")) ++preDepth;
            descend = node->children != nullptr;
            // The climb below leaves an element from its last child, so one without children has
            // to be left here.
            if (!descend) {
                leaveElement(node, text);
                if (named(node, "pre")) --preDepth;
            }
        } else if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content) {
            text.text(reinterpret_cast<const char*>(node->content), preDepth > 0);
        }
        if (descend) {
            node = node->children;
            continue;
        }
        // With no sibling left, climbs until an ancestor has one, closing each element on the way.
        // Reaching the root ends the walk; the root itself is not left.
        while (node != root && !node->next) {
            node = node->parent;
            if (!node || node == root) return;
            leaveElement(node, text);
            if (named(node, "pre")) --preDepth;
        }
        node = node->next;
    }
}

// Relies on the string class refusing invalid bytes; one bad byte makes the answer false.
bool isUTF8(const uint8_t* bytes, size_t length)
{
    return YString::stringWithBytes(bytes, length, kYStringEncodingUTF8) != nullptr;
}

struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

} // namespace

YSmartPtr<YString> HVHTMLTextReader::plainText(const YData* html)
{
    // The parser takes the length as an int, so a longer document is refused before the cast below
    // could overflow.
    if (!html || html->length() == 0 || html->length() > uint64_t(INT_MAX)) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(html->bytes());
    const size_t length = html->length();
    xmlInitParser();
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    // A named encoding overrides the one the document declares, so it is given just when the whole
    // input has proved to be UTF-8, which includes plain ASCII.
    const char* encoding = isUTF8(bytes, length) ? "UTF-8" : nullptr;
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        htmlReadMemory(reinterpret_cast<const char*>(bytes), int(length), nullptr, encoding, options));
    if (!doc) return nullptr;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // A document without a root element was still read, so it gives an empty text and not null.
    if (!root) return YString::string();
    TextCollector text;
    collect(root, text);
    std::string result = text.result();
    return YString::stringWithBytes(result.data(), result.size(), kYStringEncodingUTF8);
}
