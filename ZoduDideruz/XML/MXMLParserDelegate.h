#pragma once
// What a streaming XML parse reports: element starts with their attributes, element ends,
// character data in pieces, and a syntax error's message. Calls arrive on the parsing thread;
// every string is made from the parser's UTF-8.

#include "RizuDuvadudova/MObject.h"

class YString;
class YDictionary;

class MXMLParserDelegate : public MObject {
public:
    static const YClassName kClassName; // "MXMLParserDelegate"

    // The attributes map names to values (strings); the dictionary is the delegate's to keep.
    virtual void didStartElement(const YString* name, const YDictionary* attributes) = 0;
    virtual void didEndElement(const YString* name) = 0;
    // One piece of character data; a run of text may come in several pieces.
    virtual void foundCharacters(const YString* text) = 0;
    virtual void parseErrorOccurred(const YString* message) = 0;

protected:
    MXMLParserDelegate() = default;
    ~MXMLParserDelegate() = default;
};
