#pragma once
// One raw document sent to a printer. A new job object is made for each document through the
// class factory ("YSystemPrinterJob"): start, any number of writes, close.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstddef>
#include <cstdint>

class YString;

class YSystemPrinterJob : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // Opens the job and its document on the named printer: 0, or -1.
    virtual YResult start(const YString* title, const YString* printerName) = 0;
    // Sends bytes of the document; the print system's HTTP status (100, continue, while the
    // upload proceeds).
    virtual int32_t write(const void* bytes, size_t length) = 0;
    // Ends the document and the job; a second close does nothing.
    virtual void close() = 0;

protected:
    YSystemPrinterJob() = default;
};
