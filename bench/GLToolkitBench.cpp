// The GL toolkit's property transactions and matrix product, each against a reference in the same
// program:
// - 100,000 plain sets over 1,000 objects submitted, committed and stepped, against a
//   mutex-guarded std::vector push of the same (object, value, key) and a plain apply of it;
// - a pending read with 10,000 entries queued under other keys, against the same read with empty
//   tables;
// - YGLMatrix4::multiply against GLM's mat4 product;
// - 10,000 mouse moves routed through a scene of 1,000 leaf objects nested three deep (10 x 10 x
//   10 tiles), against a plain recursive hit-test walk over the same tree that hands each move to
//   the deepest object hit.
// The boxed values are made once, outside the timed part, for both sides.

#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLObject.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "RizuDuvadudova/YNumber.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <mutex>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 1000;
constexpr int kSets = 100000;
constexpr int32_t kKey = 30;

class BenchObject : public YGLObject {
public:
    bool setValueForProperty(YObject* value, int32_t key) override
    {
        if (key != kKey) return YGLObject::setValueForProperty(value, key);
        const YNumber* number = YCastPtr<YNumber>(value);
        applied = number ? number->floatValue() : 0.0f;
        return true;
    }
    YSmartPtr<YObject> valueForProperty(int32_t key) const override
    {
        if (key == kKey) return YNumber::numberWithFloat(applied);
        return YGLObject::valueForProperty(key);
    }
    float applied = 0;
};

struct Scene {
    Scene()
    {
        manager = YGLRenderManager::create();
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(YMake<BenchObject>());
            objects.back()->setRenderManager(manager.get());
        }
        for (int i = 0; i < kSets; ++i)
            values.push_back(YNumber::numberWithFloat(float(i) + 0.5f));
    }
    ~Scene()
    {
        manager->stop();
        objects.clear();
    }
    YSmartPtr<YGLRenderManager> manager;
    std::vector<YSmartPtr<BenchObject>> objects;
    std::vector<YSmartPtr<YNumber>> values;
};

void BM_RenderManagerSubmitCommitStep(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < kSets; ++i)
            scene.manager->setProperty(scene.objects[size_t(i % kObjects)].get(), scene.values[size_t(i)].get(), kKey);
        scene.manager->commitTransactions();
        scene.manager->stepTransactions();
        benchmark::DoNotOptimize(scene.objects[0]->applied);
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_RenderManagerSubmitCommitStep)->Unit(benchmark::kMillisecond);

void BM_ReferenceMutexVectorAndApply(benchmark::State& state)
{
    Scene scene;
    struct Change {
        YSmartPtr<YGLObject> object;
        YSmartPtr<YObject> value;
        int32_t key;
    };
    std::mutex mutex;
    for (auto _ : state) {
        std::vector<Change> queue;
        for (int i = 0; i < kSets; ++i) {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(Change{scene.objects[size_t(i % kObjects)].get(), scene.values[size_t(i)].get(), kKey});
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const Change& change : queue)
                change.object->setValueForProperty(change.value.get(), change.key);
        }
        benchmark::DoNotOptimize(scene.objects[0]->applied);
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_ReferenceMutexVectorAndApply)->Unit(benchmark::kMillisecond);

// One object's pending read of key 17 while `others` entries of other objects wait under other
// keys (and one of its own under key 17).
void pendingRead(benchmark::State& state, int64_t others)
{
    Scene scene;
    BenchObject* reader = scene.objects[0].get();
    for (int64_t i = 0; i < others; ++i)
        scene.manager->setProperty(scene.objects[size_t(1 + i % (kObjects - 1))].get(), scene.values[size_t(i)].get(),
                                   int32_t(18 + i % 100));
    scene.manager->setProperty(reader, scene.values[0].get(), 17);
    for (auto _ : state) {
        YSmartPtr<YNumber> value = scene.manager->propertyValue<YNumber>(reader, 17);
        benchmark::DoNotOptimize(value.get());
    }
}

// The read with 10,000 other changes queued, against the same read with none queued.
void BM_RenderManagerPendingRead(benchmark::State& state)
{
    pendingRead(state, 10000);
}
BENCHMARK(BM_RenderManagerPendingRead);

void BM_RenderManagerPendingReadNoneQueued(benchmark::State& state)
{
    pendingRead(state, 0);
}
BENCHMARK(BM_RenderManagerPendingReadNoneQueued);

void BM_YGLMatrix4Multiply(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-1, 1);
    YGLMatrix4 a, b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = u(random);
        b.m[i] = u(random);
    }
    for (auto _ : state) {
        YGLMatrix4::multiply(a, a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_YGLMatrix4Multiply);

void BM_GLMMat4Product(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-1, 1);
    glm::mat4 a, b;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            a[c][r] = u(random);
            b[c][r] = u(random);
        }
    for (auto _ : state) {
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_GLMMat4Product);

// A tile that takes the moves inside it.
class Tile : public YGLSceneObject {
public:
    Tile(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}
    bool hitTestMouse(YGLMouseEvent* event) override
    {
        YPoint p = event->location;
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    void handleMouseEvent(YGLMouseEvent*) override { ++moves; }
    void handleEvent(YGLHiLevelEvent*) override {}
    double x, y, width, height;
    int64_t moves = 0;
};

struct TiledScene {
    TiledScene()
    {
        manager = YGLRenderManager::create();
        root = make(0, 0, 1000, 1000);
        for (int i = 0; i < 10; ++i) {
            YSmartPtr<Tile> column = make(i * 100, 0, 100, 1000);
            for (int j = 0; j < 10; ++j) {
                YSmartPtr<Tile> cell = make(i * 100, j * 100, 100, 100);
                for (int k = 0; k < 10; ++k)
                    cell->addChild(make(i * 100 + k * 10, j * 100, 10, 100).get());
                column->addChild(cell.get());
            }
            root->addChild(column.get());
        }
        manager->addRenderer(root.get());
        manager->commitTransactions();
        manager->stepTransactions();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(0, 1000);
        for (int i = 0; i < 10000; ++i)
            moves.push_back(YGLMouseEvent::createMove(coordinate(random), coordinate(random)));
    }
    ~TiledScene()
    {
        manager->stop();
        tiles.clear();
    }
    YSmartPtr<Tile> make(double x, double y, double width, double height)
    {
        tiles.push_back(YMake<Tile>(x, y, width, height));
        tiles.back()->setRenderManager(manager.get());
        return tiles.back();
    }
    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<Tile> root;
    std::vector<YSmartPtr<Tile>> tiles;
    std::vector<YSmartPtr<YGLMouseEvent>> moves;
};

void BM_RouteMouseMoves(benchmark::State& state)
{
    TiledScene scene;
    for (auto _ : state)
        for (const auto& move : scene.moves)
            scene.manager->dispatchEvent(move.get());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.moves.size()));
}
BENCHMARK(BM_RouteMouseMoves)->Unit(benchmark::kMillisecond);

// The deepest object hit, children from the last to the first, over the applied lists.
bool walk(YGLSceneObject* node, YGLMouseEvent* event)
{
    if (!node->hitTestMouse(event)) return false;
    const YMutableArray* children = node->appliedChildren();
    for (uint64_t i = children->count(); i > 0; --i)
        if (walk(static_cast<YGLSceneObject*>(children->objectAtIndex(i - 1)), event)) return true;
    node->handleMouseEvent(event);
    return true;
}

void BM_ReferenceHitTestWalk(benchmark::State& state)
{
    TiledScene scene;
    for (auto _ : state)
        for (const auto& move : scene.moves)
            walk(scene.root.get(), move.get());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.moves.size()));
}
BENCHMARK(BM_ReferenceHitTestWalk)->Unit(benchmark::kMillisecond);

} // namespace
