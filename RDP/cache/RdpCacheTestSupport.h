/*
 * Runs cache tests against bitmaps that draw nothing and only log their calls. CacheTest::SetUp
 * installs registry hooks that make numbered RecordingBitmapObjects, then creates the cache set;
 * the objects and the hooks write to the fixture's journal, which tests compare with the calls
 * they expect. TearDown destroys the caches before it checks that no bitmap is left alive.
 */
#pragma once
// Test support: an instance context with its settings, update object and cache set, whose
// graphics registry makes recording bitmap objects: each call is written to one shared journal.

#include "RDP/cache/RdpBitmapObject.h"
#include "RDP/cache/RdpCacheSet.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/update/RdpUpdate.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace halvane::test::rdp {

struct CacheJournal {
    std::vector<std::string> calls;
    int live = 0; // recording objects not yet deleted
    // What decodeData returns; a test sets it to false to take a cache down its failure path.
    bool decodes = true;
    // The current target: "screen", or a bitmap's name such as "bitmap2".
    std::string drawingSurface = "screen";
};

class RecordingBitmapObject : public rdpBitmapObject {
public:
    RecordingBitmapObject(CacheJournal* journal, int number) : journal_(journal), number_(number) { ++journal_->live; }
    ~RecordingBitmapObject() override
    {
        --journal_->live;
        note("delete");
    }
    void createSurface(rdpInstanceContext*) override { note("createSurface"); }
    void releaseSurface(rdpInstanceContext*) override { note("releaseSurface"); }
    void paintToScreen(rdpInstanceContext*) override { note("paintToScreen"); }
    bool decodeData(rdpInstanceContext*, const uint8_t*, uint32_t w, uint32_t h, uint32_t b, uint32_t length,
                    bool isCompressed, uint32_t codecId) override
    {
        // For example "bitmap1 decode 64x32 16 4096 c0": size, depth, length, then c or u for
        // compressed or not, joined to the codec id.
        note("decode " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(b) + " " +
             std::to_string(length) + (isCompressed ? " c" : " u") + std::to_string(codecId));
        return journal_->decodes;
    }
    void setAsDrawingSurface(rdpInstanceContext*, bool primary) override
    {
        journal_->drawingSurface = primary ? "screen" : name();
        note(std::string("setAsDrawingSurface ") + (primary ? "1" : "0"));
    }
    std::string name() const { return "bitmap" + std::to_string(number_); }

private:
    void note(const std::string& what) { journal_->calls.push_back(name() + " " + what); }
    CacheJournal* journal_;
    int number_;
};

class CacheTest : public RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        context = instance->context;
        update = core->update;
        current = &journal;
        // Numbering starts again at bitmap1 in each test, so expected journals don't depend on the
        // tests run before.
        made = 0;
        context->graphics->createBitmap = [](rdpInstanceContext*) -> rdpBitmapObject* {
            return new RecordingBitmapObject(current, ++made);
        };
        // The bitmap is touched only when primary is false, so it may be null for the screen;
        // otherwise it must be one made by the hook above.
        context->graphics->setDrawingSurface = [](rdpGraphicsRegistry*, rdpBitmapObject* bitmap, bool primary) {
            current->drawingSurface =
                primary ? "screen" : static_cast<RecordingBitmapObject*>(bitmap)->name();
            current->calls.push_back("select " + current->drawingSurface);
        };
        cacheSet = rdpCacheSet::create(context);
        context->cache = cacheSet;
    }
    void TearDown() override
    {
        // Bitmaps the caches still hold are deleted here and write their "delete" entries, so the
        // count below finds only those nobody owns.
        rdpCacheSet::destroy(cacheSet);
        context->cache = nullptr;
        EXPECT_EQ(journal.live, 0) << "bitmap objects leaked";
        RdpConnectionTest::TearDown();
    }

    // Static because the hooks are lambdas without captures and have no other way to reach the
    // running fixture.
    static inline CacheJournal* current = nullptr;
    static inline int made = 0;
    CacheJournal journal;
    rdpInstanceContext* context = nullptr;
    rdpUpdate* update = nullptr;
    rdpCacheSet* cacheSet = nullptr;
};

} // namespace halvane::test::rdp
