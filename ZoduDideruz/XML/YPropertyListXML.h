#pragma once
// XML property lists: reading a document into an object tree and writing a tree as a document
// in the published format (UTF-8, the format's DOCTYPE, no white space between elements).
//
// Reading: strings and keys are trimmed; integers are read as 64-bit values (unsigned above the
// signed range); data may be broken over lines; dates are "YYYY-MM-DDTHH:MM:SSZ" in UTC, and a
// date without its six separators is dropped together with its key. Malformed numbers read as 0.
//
// Writing: numbers as integer, real (the shortest text that reads back as the same value),
// true or false; strings, dictionaries (string keys only), arrays, dates (UTC, whole seconds) and
// data (Base64). Anything else, a key that is no string, a character XML cannot carry, or nesting
// deeper than the reader accepts makes the whole write fail.

#include "RizuDuvadudova/YObject.h"

class YData;
class YString;
class YXMLEmitter;

class YPropertyListXML {
public:
    // The root object, or null when the document is malformed, aborted or holds no value.
    static YSmartPtr<YObject> objectWithXMLData(const YData* data);
    // The same for a file read whole; null when it cannot be read.
    static YSmartPtr<YObject> objectWithXMLContentsOfFile(const YString* path);

    // The document as UTF-8, or null when the tree cannot be written.
    static YSmartPtr<YData> XMLDataWithObject(const YObject* object);
    // Writes that document, replacing the file; 0 or -1.
    static YResult writeXMLToFile(const YObject* object, const YString* path);
    // Writes one object (and what it holds) to the emitter; 0 or -1.
    static YResult writeXMLObject(const YObject* object, YXMLEmitter* emitter);

private:
    static YResult writeObject(const YObject* object, YXMLEmitter* emitter, int32_t depth);
};
