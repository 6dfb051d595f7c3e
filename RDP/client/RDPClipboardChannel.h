#pragma once
// The clipboard channel on "cliprdr": the server's clipboard messages become events for the
// session (monitor ready, format list, data request, data response) and the session's events
// become messages. Registered formats go out under the client's fixed numbers with their names;
// the server's own numbers for them are kept from its last format list, so that a data request
// asks for what the server announced.
//
// Every read is checked against the bytes received: a message that does not hold what its header
// and fields say is dropped with a log line and the channel goes on. Log lines name message types,
// formats and sizes, never clipboard contents. Log tag "RDPClipboardChannel".

#include "RDP/channels/RDPChannel.h"
#include "RDP/encoding/HrdpEvent.h"

#include <cstdint>
#include <vector>

class RDPClipboardChannel : public RDPChannel {
    Y_DECLARE_CLASS_NAME()
public:
    enum MessageType : uint16_t {
        kMonitorReady = 1,
        kFormatList = 2,
        kFormatListResponse = 3,
        kFormatDataRequest = 4,
        kFormatDataResponse = 5,
        kTemporaryDirectory = 6,
        kClipCaps = 7,
        kFileContentsRequest = 8,
        kFileContentsResponse = 9,
        kLockClipData = 10,
        kUnlockClipData = 11,
    };
    static constexpr uint16_t kResponseOK = 0x1;
    static constexpr uint16_t kResponseFail = 0x2;
    static constexpr uint16_t kASCIINames = 0x4;
    static constexpr uint32_t kUseLongFormatNames = 0x2;
    static constexpr uint32_t kStreamFileClip = 0x4;
    static constexpr uint32_t kNoFilePaths = 0x8;
    static constexpr uint32_t kCanLockClipData = 0x10;
    // Short-name entries: a format number and a 32-byte name.
    static constexpr uint64_t kShortEntryBytes = 36;

    struct ServerFormat {
        uint32_t localFormat;
        uint32_t serverFormat;
    };

    explicit RDPClipboardChannel(RDPSVCPlugin* plugin = nullptr);
    void* cast(YClassName name) const override;

    void connecting() override;
    void receive(YSmartPtr<wStream> stream) override { receivePDU(std::move(stream)); }

    // One whole message from the server, read from its start.
    void receivePDU(YSmartPtr<wStream> stream);
    // An event of the session; freed afterwards.
    void processEvent(RDP_EVENT* event);

    bool capabilitiesReceived() const;
    bool usesLongFormatNames() const;
    std::vector<ServerFormat> serverFormatTable() const;

private:
    struct Header {
        uint16_t type;
        uint16_t flags;
        uint32_t length;
    };

    void onFormatList(const Header& header, const uint8_t* body);
    void onCapabilities(const uint8_t* body, uint32_t length);
    void onDataRequest(const uint8_t* body, uint32_t length);
    void onDataResponse(const uint8_t* body, uint32_t length);
    void postMonitorReady();

    void sendFormatList(const RDP_CB_FORMAT_LIST_EVENT* event);
    void sendFormatDataRequest(const RDP_CB_DATA_REQUEST_EVENT* event);
    void sendFormatDataResponse(const RDP_CB_DATA_RESPONSE_EVENT* event);
    void sendCapabilities();
    void sendFormatListResponse();
    // Sends a message of that type and flags with the body given.
    void sendMessage(uint16_t type, uint16_t flags, const uint8_t* body, uint64_t length);

    bool capabilitiesReceived_ = false;
    bool longFormatNames_ = false;
    bool streamFileClip_ = false;
    bool noFilePaths_ = false;
    bool canLockClipData_ = false;
    std::vector<ServerFormat> serverFormatTable_;
};
