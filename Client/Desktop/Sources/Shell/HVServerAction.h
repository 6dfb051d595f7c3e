#pragma once
// One action the main window offers for its selected computers (observe, control, curtain,
// file transfer, chat and the hub's pages for cloud computers, edit, duplicate, remove, layout
// markers), by name with its parameters, and the
// ordered list of them for a selection. Also answers whether an entry can be observed. Main
// thread; nothing is kept between calls.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVCloudSettings;
class HVCommonSettings;
class HVDispatcher;
class HVServerList;

class HVServerAction : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Bit 0 of the flags: the selection is shown in the all-servers group.
    static constexpr uint32_t kFlagAllServers = 0x1;

    HVServerAction(const YString* name, const YDictionary* parameters);
    ~HVServerAction() override;
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    YString* name() const { return name_; }
    YDictionary* parameters() const { return parameters_; }

    // Appends an action whose parameters hold the server UID (when given) and the extra ones.
    static void addAction(YMutableArray* list, const char* name, const YString* serverUID,
                          const YDictionary* extra);
    // The actions for the selected UIDs, in order; the dispatcher's server list and sessions
    // decide (null: the shared dispatcher).
    static YSmartPtr<YArray> actionsForServers(const YArray* uids, uint32_t flags, HVDispatcher* dispatcher = nullptr);
    // The title; observe, control and curtain name their protocol after it. Unknown names are
    // returned as they are.
    static YSmartPtr<YString> localizedTitle(const HVServerAction* action);
    // VNC and HVP entries (for a found computer, the stored entry it matches); never RDP.
    static bool supportsObserve(const HVCommonSettings* settings, HVServerList* serverList = nullptr);

private:
    // What the list of one selected entry depends on besides the entry.
    struct Selection {
        uint32_t flags;
        bool stored;
        bool connected;
        bool found;
    };
    static void addCloudActions(YMutableArray* list, HVCloudSettings* cloud, const Selection& selection);

    YSmartPtr<YString> name_;
    YSmartPtr<YDictionary> parameters_;
};
