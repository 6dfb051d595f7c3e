#pragma once
// Reusable packet buffers: a buffer handed back goes on a free list and is handed out again, so
// steady traffic allocates nothing; the buffers go back to the allocator with the pool. Not
// locked: its owner's mutex guards it.

#include <memory>
#include <vector>

template <typename Buffer> class YUDPBufferPool {
public:
    // A buffer from the free list, or a new one when the list is empty. Its contents are those
    // it had when it was handed back.
    Buffer* take()
    {
        if (free_.empty()) {
            all_.push_back(std::make_unique<Buffer>());
            return all_.back().get();
        }
        Buffer* buffer = free_.back();
        free_.pop_back();
        return buffer;
    }
    void giveBack(Buffer* buffer) { free_.push_back(buffer); }

    size_t allocated() const { return all_.size(); }
    size_t available() const { return free_.size(); }

private:
    std::vector<std::unique_ptr<Buffer>> all_;
    std::vector<Buffer*> free_;
};
