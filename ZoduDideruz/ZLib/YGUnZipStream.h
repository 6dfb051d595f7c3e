#pragma once
// An input stream that inflates what it reads from a source stream (raw, zlib or gzip). With a
// known compressed length it never asks the source for more than that many bytes. Bytes that
// come with the source's end are inflated like any others. In gzip mode every member is
// inflated in turn; zero bytes may pad the end, anything else after a member must be a member.

#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YGUnZipStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YGUnZipStream(int32_t mode);
    ~YGUnZipStream() override;
    void* cast(YClassName name) const override;

    void setSourceStream(YInputStream* stream);
    // The compressed bytes to expect (-1: unknown); counting starts anew.
    void setCompressedLength(int32_t total);

    // 0 with the bytes inflated (also short when the source has nothing now); -103 once the
    // compressed stream has ended; -1 when the expected compressed bytes, or the source, run out
    // before its end with nothing inflated in this read (the bytes inflated before the cut come
    // first); -130 for corrupt data; the source's failure.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    YResult waitForBytes(double seconds) override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;

private:
    // Inflates from the input buffer into the room left; the step's outcome.
    YResult inflateStep(uint8_t** out, uint32_t* room, bool allRead);
    // After the end of a compressed stream: true when a further gzip member is buffered (zero
    // padding before it is dropped); the inflater is then ready for it.
    bool startNextMember();
    YResult fetch();
    void dropInput(uint64_t count);

    const int32_t mode_;
    YSmartPtr<YInputStream> source_;
    int32_t total_ = -1;
    int32_t consumed_ = 0;
    YSmartPtr<YZLibHelper> decompressor_ = YMake<YZLibHelper>();
    // Keeps its block: it is emptied and refilled on every fetch.
    YTRawArray<uint8_t> input_{YTRawArray<uint8_t>::kGrowable | YTRawArray<uint8_t>::kKeep};
    uint64_t inputOffset_ = 0;
    bool pending_ = false;
    bool ended_ = false;
    // The source has reported its end.
    bool sourceEnded_ = false;
    // A gzip member has ended and the next has not begun.
    bool betweenMembers_ = false;
};
