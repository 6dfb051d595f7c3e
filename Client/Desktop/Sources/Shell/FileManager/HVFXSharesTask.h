#pragma once
// Lists the remote computer's shares. Always a remote task; its separator is the remote side's.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "RizuDuvadudova/YArray.h"

class HVFXSharesTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVFXSharesTask(HVPFileClient* client);
    void* cast(YClassName name) const override;

    void start() override;
    YSmartPtr<YString> name() const override;

    YSmartPtr<HVPFileClient> fileClient;
    // HVPFileClientShare objects; null until loaded.
    YSmartPtr<YArray> shares;

protected:
    const char* cancelText() const override { return "Shares: canceled."; }

private:
    void loaded(MHVPFileJobShares* job, YResult code, YArray* list);
};
