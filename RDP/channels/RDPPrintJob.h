#pragma once
// One print job of a redirected printer, from the server's create to its close.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPPrinter;

class RDPPrintJob : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Passes the bytes on unchanged; false when the print system refused them.
    virtual bool write(const uint8_t* bytes, uint32_t length) = 0;
    virtual void close() = 0;

    uint32_t identifier() const { return identifier_; }
    RDPPrinter* printer() const { return printer_; }

protected:
    RDPPrintJob(uint32_t identifier, RDPPrinter* printer) : identifier_(identifier), printer_(printer) {}

private:
    uint32_t identifier_;
    RDPPrinter* printer_; // the printer holds its job
};
