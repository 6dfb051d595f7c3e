#pragma once
// A sidebar scanner whose entries the test sets by hand, for the scanner-view tests.

#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

namespace server_list_view_test {

class ScriptedScanner : public HVNetScanner {
public:
    explicit ScriptedScanner(const YString* uid, HVServerList* owner = nullptr) : HVNetScanner(owner, uid) {}
    void add(YObject* entry) { entries->addObject(entry); }

    YSmartPtr<YString> type() const override { return YString::stringWithUTF8String(kTypeStored); }
    int32_t kind() const override { return 0; }
    YSmartPtr<YDictionary> scannerDictionary() const override { return YDictionary::dictionary(); }
    bool isAvailable() override { return true; }
    bool canRefresh() const override { return false; }
    YSmartPtr<HVNetScannerForm> emptyListForm(const YString*, int64_t) override { return nullptr; }
    bool hasServers() const override { return entries->count() > 0; }
    YSmartPtr<YArray> servers() override
    {
        ++serverRequests;
        return entries;
    }
    YSmartPtr<YMutableArray> formItems(const YString*, const YObject*) override { return YMutableArray::array(); }

    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    int serverRequests = 0;
};

} // namespace server_list_view_test
