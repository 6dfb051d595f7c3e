#pragma once
// Builds an object tree from the events of an XML property list (plist, dict, key, array,
// string, date, data, integer, real, true, false) with a stack of open containers, pending keys
// and the value text being collected. Made for one parse.

#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/XML/MXMLParserDelegate.h"

class YMutableArray;

class YPropertyListXMLReader : public YObject, public MXMLParserDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YPropertyListXMLReader();
    void* cast(YClassName name) const override;

    // The finished top-level value (a later one replaces an earlier one), or null.
    YSmartPtr<YObject> root() const { return root_; }

    void didStartElement(const YString* name, const YDictionary* attributes) override;
    void didEndElement(const YString* name) override;
    void foundCharacters(const YString* text) override;
    void parseErrorOccurred(const YString* message) override;

private:
    void push(YObject* object);
    void pushText();
    YObject* top() const;
    void pop();
    void dropPendingKey();
    void attach();
    // Replaces the collected text on top by its value and attaches it; drops it (with its
    // pending key) when the text is no value of that kind.
    void finishValue(int kind);

    YSmartPtr<YMutableArray> stack_;
    YSmartPtr<YObject> root_;
    bool collecting_ = false;
};
