#pragma once
// Several scanners run as one: the union starts, stops and rescans its member scanners and
// merges their latest lists into one list of new records (the first member that reported a
// computer gives the record; a later announcing member's name and services win over earlier
// ones; a computer without any service is left out). Member events reach the union posted to
// the main thread, where it merges and fires its own events; start, stop and rescan are called
// there too.
//
// The running mark follows the members' events: a member's start raises it to 1 when it is 0
// (it does not count), a member's finish lowers it by one and reports finished when it was 1.
// With two members the first finish therefore ends the union's scan.

#include "RizuDuvadudova/YMutableArray.h"
#include "ZoduDideruz/NetScanner/YNetScanner.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

class YNetScannerUnion : public YNetScanner {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YNetScannerUnion(const YArray* members);
    ~YNetScannerUnion() override;
    void* cast(YClassName name) const override;

    bool isAvailable() override;
    void start() override;
    bool isScanning() override;
    void stop() override;
    void rescan() override;

    YSmartPtr<YArray> members() const { return members_; }
    YSmartPtr<YMutableArray> mergedList() const { return merged_; }
    int64_t runningMark() const { return running_; }

    // Builds the merged list from the members' latest lists.
    void merge();
    // The first server of the list that shares an address with the server, failing that one with
    // the same name.
    static YSmartPtr<YNetScannerServer> findServer(const YArray* list, const YNetScannerServer* server);

    // The handlers bound to every member's events (on the main thread).
    void memberStarted(YNetScanner* member);
    void memberUpdated(YNetScanner* member, YArray* list);
    void memberFinished(YNetScanner* member);

private:
    static void mergeInto(YMutableArray* merged, YNetScannerServer* server, bool bonjour);

    YSmartPtr<YArray> members_;
    YSmartPtr<YMutableArray> latest_;
    YSmartPtr<YMutableArray> merged_;
    int64_t running_ = 0;
};
