#pragma once
// One group of stored computers in the sidebar (kind 0): the built-in group of all computers
// ("__allServers__") or a group the user made. Its rows are the server list's entries of the
// group, asked anew each time. Its scan finds no new computers: it probes the group's own hosts
// (VNC for its banner, RDP as a plain port, HVP located and pinged only), leaving out entries
// that are reached through the cloud agent, an SSH tunnel or an RD gateway, so that the list
// can show which stored computers answer.

#include "Engine/ServerList/Sidebar/HVNetScanner.h"

class HVNetScannerStored : public HVNetScanner {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kAllServersUID = "__allServers__";

    // The category UID, else a new GUID text; the name, else the empty string.
    static YSmartPtr<HVNetScannerStored> create(HVServerList* owner, const YString* categoryUID,
                                                const YString* categoryName);

    HVNetScannerStored(HVServerList* owner, const YString* categoryUID, const YString* categoryName);
    void* cast(YClassName name) const override;
    YSmartPtr<YObject> copy() const override;

    void configureScanner() override;
    YSmartPtr<YString> type() const override;
    int32_t kind() const override { return 0; }
    YSmartPtr<YDictionary> scannerDictionary() const override;
    bool isAvailable() override { return true; }
    bool canRefresh() const override;
    YSmartPtr<YString> typeDisplayName() const override { return categoryName_; }
    YSmartPtr<YString> name() const override { return categoryName_; }
    YSmartPtr<HVNetScannerForm> emptyListForm(const YString* filter, int64_t shownCount) override;
    bool hasServers() const override;
    bool isEditable() const override;
    YSmartPtr<YArray> servers() override;

    // Only the group's name can be read and written; a name that is not a text clears it.
    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options) override;
    YSmartPtr<YMutableArray> validate() override;

    YSmartPtr<YString> categoryName() const { return categoryName_; }
    void setCategoryName(const YString* name) { categoryName_ = const_cast<YString*>(name); }
    // The records the scan examines: one per probed entry, named by its address text.
    YSmartPtr<YArray> probeList() const;

private:
    bool isAllServers() const;

    YSmartPtr<YString> categoryName_;
};
