#pragma once
// The companion of a session that the statistics panel reads: how long the session has been up
// (without the time spent in automatic reconnects), byte rates sampled once a second, the remote
// user's name and picture when the server tells them, and the panel's text, one line per item.
// Main thread only.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HVRemoteConnection;
class YBitmap;
class YDictionary;
class YString;

class HVRemoteConnectionInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Wall-clock seconds; tests give a clock of their own.
    using Clock = std::function<double()>;

    explicit HVRemoteConnectionInfo(HVRemoteConnection* connection, Clock clock = nullptr);
    ~HVRemoteConnectionInfo() override;
    void* cast(YClassName name) const override;

    virtual YSmartPtr<YBitmap> userPicture() const;
    // The name of the session's current settings.
    virtual YSmartPtr<YString> entryName() const;
    // The remote user's name when known, else the entry's display address.
    virtual YSmartPtr<YString> userName() const;
    virtual YSmartPtr<YString> panelText() const;

    // At the first complete frame; the duration counts from here (00:00 until then).
    void markStarted();
    void markReconnectStarted();
    void markReconnectFinished();
    void setUserInfo(YBitmap* picture, const YString* name);
    // From a one-second timer: new rates from the session's byte counters. A sample with no time
    // passed since the last one keeps the old rates.
    void updateRates();
    float rateIn() const { return rateIn_; }
    float rateOut() const { return rateOut_; }

    static YSmartPtr<YString> sizeString(uint64_t bytes);
    static YSmartPtr<YString> rateString(float bytesPerSecond);

private:
    double now() const;
    std::string durationLine() const;
    std::string resolutionLine() const;
    void addStatisticsLines(const YDictionary* statistics, std::vector<std::string>* lines) const;
    static void addDisplayLines(const YDictionary* display, const std::string& prefix,
                                std::vector<std::string>* lines);

    YSmartPtr<HVRemoteConnection> connection_;
    YSmartPtr<YString> userName_;
    YSmartPtr<YBitmap> userPicture_;
    double started_ = 0;
    double reconnectStarted_ = 0;
    double reconnectTotal_ = 0;
    double lastSample_ = 0;
    int64_t lastBytesIn_ = 0;
    int64_t lastBytesOut_ = 0;
    float rateIn_ = 0;
    float rateOut_ = 0;
    Clock clock_;
};
