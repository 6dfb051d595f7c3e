// The render tree's prepare pass over 10,000 sprites (one tree, a hundred rows of a hundred
// sprites, every one moved by its own transform), against a plain loop of the same 10,000
// matrix products (the tree's world matrix times each sprite's transform) into a vector.
// Both run in the same program over the same matrices; the scene is committed and stepped
// once before the timed part, so only the pass is measured.

#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSprites = 10000;

YGLMatrix4 transformOf(int i) { return YGLMatrix4::makeTranslation(float(i % 100), float(i / 100), 0); }

struct Scene {
    Scene()
    {
        manager = YGLRenderManager::create();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame(YMakeRect(0, 0, 1000, 1000));
        YSmartPtr<YMutableArray> sprites = YMutableArray::array();
        for (int i = 0; i < kSprites; ++i) {
            YSmartPtr<YGLSprite> sprite = YGLSprite::create(manager.get());
            sprite->setFrame(YMakeRect(0, 0, 8, 8));
            sprite->setTransform(transformOf(i));
            sprites->addObject(sprite.get());
        }
        tree->addChildren(sprites.get());
        manager->addRenderer(tree.get());
        manager->commitTransactions();
        manager->stepTransactions();
    }
    ~Scene() { manager->stop(); }
    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<YGLRenderTree> tree;
};

void BM_RenderTreePreparePass(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.tree->runPreparePass(1.0f / 60));
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_RenderTreePreparePass)->Unit(benchmark::kMicrosecond);

void BM_ReferenceMatrixProducts(benchmark::State& state)
{
    std::vector<YGLMatrix4> transforms, worlds(kSprites);
    for (int i = 0; i < kSprites; ++i)
        transforms.push_back(transformOf(i));
    YGLMatrix4 parent = YGLMatrix4::makeTranslation(1, 2, 0);
    for (auto _ : state) {
        for (int i = 0; i < kSprites; ++i)
            YGLMatrix4::multiply(worlds[size_t(i)], parent, transforms[size_t(i)]);
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_ReferenceMatrixProducts)->Unit(benchmark::kMicrosecond);

} // namespace
