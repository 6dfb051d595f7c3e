#pragma once
// The plain text of an HTML document, as a pasteboard gives it beside the HTML: libxml2's HTML
// parser (recovering, never reaching the network) builds the tree, and the text of its nodes is
// joined with white space folded as a browser shows it, block elements and line breaks ending
// lines, table cells apart by tabs. Script, style and the document head add nothing.
//
// Bytes that are valid UTF-8 are read as UTF-8; others by the document's own declaration, else
// as Latin-1. Malformed or deeply nested markup gives what the parser recovered.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

class HVHTMLTextReader {
public:
    // Null when there is no document to read (no bytes, or the parser gave up).
    static YSmartPtr<YString> plainText(const YData* html);
};
