#pragma once
// A printer of the print system as a redirected printer: its thread turns the server's create,
// write and close requests into a job of the printer.

#include "RDP/channels/RDPDevice.h"
#include "RDP/channels/RDPPrinter.h"

class RDPDevicePrinter : public RDPDevice {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    static YObject* create();

    RDPDevicePrinter();
    ~RDPDevicePrinter() override;
    void* cast(YClassName name) const override;

    void setPrinter(RDPPrinter* printer);
    RDPPrinter* printer() const { return printer_.get(); }
    void start() override;

protected:
    void handleIRP(RDPIRP* irp) override;

private:
    void createJob(RDPIRP* irp);
    void closeJob(RDPIRP* irp);
    void writeJob(RDPIRP* irp);

    YSmartPtr<RDPPrinter> printer_;
};
