/*
 * Checks how effects rewrite their source for the desktop, derive variants with extra defines, and
 * are found in the shader repository by key. No state manager is involved, so no program is ever
 * built here. The helpers below turn literal pairs into a defines table and a source into a
 * std::string that can be compared.
 */
#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLEffectKey.h"
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

namespace {

// The pairs are name first, value second, while setObjectForKey takes the object first, so the
// arguments are swapped in the call.
YSmartPtr<YMutableDictionary> defines(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    YSmartPtr<YMutableDictionary> table = YMutableDictionary::dictionary();
    for (const auto& [name, value] : entries)
        table->setObjectForKey(YString::stringWithUTF8String(value).get(), YString::stringWithUTF8String(name).get());
    return table;
}

// Runs the static rewrite on the code and copies the result, so the temporary YString may go once
// the call returns.
std::string desktop(YGLEffectTypedSourceCode* code, const YString* text)
{
    return YGLEffect::desktopSource(code, text)->UTF8String();
}

TEST(YGLEffect, DesktopSourcesLosePrecisionWordsAndStartWithTheirDefines)
{
    YSmartPtr<YGLEffectTypedSourceCode> code = YGLEffectTypedSourceCode::create(
        "precision highp float;precision lowp int;attribute highp vec4 a_vertex;", "varying lowp vec4 v;");
    // Two precision statements went in and two leading spaces remain, whereas the highp inside the
    // declaration goes together with one space.
    EXPECT_EQ(desktop(code.get(), code->vertexSource()), "  attribute vec4 a_vertex;");
    EXPECT_EQ(desktop(code.get(), code->fragmentSource()), "varying vec4 v;");
    code->setDefines(defines({{"RADIUS", "0.485"}}).get());
    std::string text = desktop(code.get(), code->vertexSource());
    // The +1 takes the newline into the first part, so this also proves that the define ends its
    // line; the next check then sees the rest of the text unchanged.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "#define RADIUS 0.485\n");
    EXPECT_EQ(text.substr(text.find('\n') + 1), "  attribute vec4 a_vertex;");
}

TEST(YGLEffect, VariantsCopyTheCodeAndAddTheirDefines)
{
    YSmartPtr<YGLEffectTypedSourceCode> code = YGLEffectTypedSourceCode::create("v", "f");
    code->setDefines(defines({{"A", "1"}, {"B", "2"}}).get());
    YSmartPtr<YGLEffect> base = YGLEffect::create(9, code.get());
    // B is in both tables with different values: the variant must take 3 from the added table over
    // the 2 of its base.
    YSmartPtr<YGLEffect> variant = base->effectWithDefines(defines({{"B", "3"}}).get());
    EXPECT_EQ(variant->key(), 9);
    // A variant starts without a program, as nothing has attached it yet.
    EXPECT_FALSE(variant->program());
    YGLEffectTypedSourceCode* copied = YCastPtr<YGLEffectTypedSourceCode>(variant->code());
    ASSERT_TRUE(copied && copied != code.get());
    EXPECT_EQ(std::string(copied->defines()->stringForKey(YString::stringWithUTF8String("B").get())->UTF8String()), "3");
    // The code's copy() hands on the same defines table, so a variant that wrote into it would
    // show up here as a changed count or as B being 3.
    EXPECT_EQ(code->defines()->count(), 2);
    EXPECT_EQ(std::string(code->defines()->stringForKey(YString::stringWithUTF8String("B").get())->UTF8String()), "2");
}

TEST(YGLEffectKey, AMissingAndAnEmptyTableAreEqualEitherWay)
{
    YSmartPtr<YGLEffectKey> none = YGLEffectKey::create(4, nullptr);
    YSmartPtr<YGLEffectKey> empty = YGLEffectKey::create(4, YMutableDictionary::dictionary().get());
    YSmartPtr<YGLEffectKey> some = YGLEffectKey::create(4, defines({{"X", "1"}}).get());
    YSmartPtr<YGLEffectKey> same = YGLEffectKey::create(4, defines({{"X", "1"}}).get());
    // Equality is asked from both sides, since isEqual looks at the defines of the receiver and of
    // the argument separately.
    EXPECT_TRUE(none->isEqual(empty.get()));
    EXPECT_TRUE(empty->isEqual(none.get()));
    EXPECT_EQ(none->hash(), empty->hash());
    EXPECT_EQ(none->hash(), 4u);
    // The two tables are separate objects with equal entries, so the match comes from their
    // content.
    EXPECT_TRUE(some->isEqual(same.get()));
    EXPECT_EQ(some->hash(), same->hash());
    EXPECT_FALSE(some->isEqual(none.get()));
    EXPECT_FALSE(none->isEqual(some.get()));
    EXPECT_FALSE(YGLEffectKey::create(5, nullptr)->isEqual(none.get()));
}

TEST(YGLShaderRepo, AKeyWithDefinesDerivesItsVariantOnce)
{
    YSmartPtr<YGLShaderRepo> repo = YMake<YGLShaderRepo>();
    repo->addEffect(YGLEffect::create(3, YGLEffectTypedSourceCode::create("v", "f").get()).get());
    YSmartPtr<YGLEffectKey> key = YGLEffectKey::create(3, YMutableDictionary::dictionary().get());
    YSmartPtr<YGLEffect> variant = repo->effectForEffectKey(key.get());
    ASSERT_TRUE(variant);
    // Even an empty defines table leads to a derived effect, not to the base effect stored under
    // number 3.
    EXPECT_NE(variant.get(), repo->effectForKey(3).get());
    // The second lookup must give the same object, so the variant is kept after the first.
    EXPECT_EQ(repo->effectForEffectKey(key.get()).get(), variant.get());
    // No effect was added under 8, so there is nothing to derive from and the answer is null, as
    // it is for a null key.
    EXPECT_FALSE(repo->effectForEffectKey(YGLEffectKey::create(8, nullptr).get()));
    EXPECT_FALSE(repo->effectForEffectKey(nullptr));
}

} // namespace
