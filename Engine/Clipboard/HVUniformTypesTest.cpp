/*
 * Checks the identifier table in both directions, the dynamic identifiers made for tags outside
 * it, and the order of listed tags. Two helpers turn results into standard strings, with "(none)"
 * for null, so that a missing result can be compared like any other. Expected values repeat rows
 * of the table, so a change to those rows has to be made here as well.
 */
#include "Engine/Clipboard/HVUniformTypes.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "RizuDuvadudova/YDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clipboard_test::S;

std::string identifierFor(const char* tagClass, const char* tag)
{
    YSmartPtr<YString> made = HVUniformTypes::preferredIdentifierForTag(tagClass, tag);
    return made ? made->UTF8String() : "(none)";
}

std::string tagOf(const std::string& identifier, const char* tagClass)
{
    // The temporary identifier string lives until the call has returned, so passing its raw
    // pointer is enough.
    YSmartPtr<YString> tag = HVUniformTypes::preferredTag(S(identifier.c_str()).get(), tagClass);
    return tag ? tag->UTF8String() : "(none)";
}

TEST(HVUniformTypes, TagsLeadToTheirIdentifiersAndBack)
{
    struct Case {
        const char* tagClass;
        const char* tag;
        const char* identifier;
    };
    // "PNG" and "Text/HTML" differ in case from their rows, "png" and "text/html", and must still
    // be found.
    const Case cases[] = {
        {HVUniformTypes::kOSTypeTagClass, "utxt", "public.utf16-plain-text"},
        {HVUniformTypes::kOSTypeTagClass, "RTF ", "public.rtf"},
        {HVUniformTypes::kPboardTypeTagClass, "NSStringPboardType", "public.utf8-plain-text"},
        {HVUniformTypes::kExtensionTagClass, "PNG", "public.png"},
        {HVUniformTypes::kMIMETypeTagClass, "Text/HTML", "public.html"},
        {HVUniformTypes::kMIMETypeTagClass, "text/uri-list", "public.file-url"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identifierFor(c.tagClass, c.tag), c.identifier) << c.tag;
        // Holds only for rows marked as declared, so an undeclared type cannot be added to this
        // table of cases.
        EXPECT_TRUE(HVUniformTypes::isDeclared(S(c.identifier).get())) << c.identifier;
    }
    // OSTypes keep their case: "UTXT" is another tag.
    EXPECT_NE(identifierFor(HVUniformTypes::kOSTypeTagClass, "UTXT"), "public.utf16-plain-text");
    EXPECT_EQ(tagOf("public.rtf", HVUniformTypes::kMIMETypeTagClass), "text/rtf");
    // This identifier has a row, but no filename extension in it; the next one has neither a row
    // nor the dynamic prefix.
    EXPECT_EQ(tagOf("public.utf16-plain-text", HVUniformTypes::kExtensionTagClass), "(none)");
    EXPECT_EQ(tagOf("com.example.unlisted", HVUniformTypes::kOSTypeTagClass), "(none)");
    // Two ways to be undeclared: a row that says so, and no row at all.
    EXPECT_FALSE(HVUniformTypes::isDeclared(S("com.microsoft.dib").get()));
    EXPECT_FALSE(HVUniformTypes::isDeclared(S("com.example.unlisted").get()));
}

TEST(HVUniformTypes, AnUnknownTagGetsTheSameDynamicIdentifierEveryTimeAndGivesItsTagBack)
{
    const std::string made = identifierFor(HVUniformTypes::kMIMETypeTagClass, "application/x-example");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(made.rfind("dyn.", 0), 0u) << made;
    EXPECT_EQ(made, identifierFor(HVUniformTypes::kMIMETypeTagClass, "application/x-example"));
    // The class is spelled into the identifier along with the tag, so the same tag in another
    // class gets a different one.
    EXPECT_NE(made, identifierFor(HVUniformTypes::kOSTypeTagClass, "application/x-example"));
    EXPECT_NE(made, identifierFor(HVUniformTypes::kMIMETypeTagClass, "application/x-other"));
    EXPECT_EQ(tagOf(made, HVUniformTypes::kMIMETypeTagClass), "application/x-example");
    // The identifier decodes, but to the MIME class, and a tag is given only for the class it was
    // made from.
    EXPECT_EQ(tagOf(made, HVUniformTypes::kOSTypeTagClass), "(none)");
    EXPECT_FALSE(HVUniformTypes::isDeclared(S(made.c_str()).get()));
    // Any tag class makes one, only empty parts do not.
    EXPECT_EQ(tagOf(identifierFor("org.example.class", "x y"), "org.example.class"), "x y");
    EXPECT_EQ(identifierFor(HVUniformTypes::kOSTypeTagClass, ""), "(none)");
    EXPECT_EQ(identifierFor("", "utxt"), "(none)");
    // A hand-made dynamic identifier that does not decode names no tag.
    EXPECT_EQ(tagOf("dyn.hvt.zz.41", "\xff"), "(none)");
    // The pair 00 is rejected while the class half is decoded, so the tag half, 41 for "A", does
    // not count.
    EXPECT_EQ(tagOf("dyn.hvt.00.41", ""), "(none)");
}

TEST(HVUniformTypes, PreferredTagsComeInClassOrder)
{
    YSmartPtr<YMutableArray> tags = HVUniformTypes::preferredTags(S("public.tiff").get());
    std::vector<std::string> listed;
    for (uint64_t i = 0; i < tags->count(); ++i) {
        YSmartPtr<YDictionary> tag = tags->objectAtIndexAs<YDictionary>(i);
        listed.push_back(std::string(tag->stringForKey(S("tagClass").get())->UTF8String()) + "=" +
                         tag->stringForKey(S("tag").get())->UTF8String());
    }
    // Comparing the whole list checks the order and also that no class is missing or listed twice.
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "com.apple.ostype=TIFF", "com.apple.nspboard-type=NeXT TIFF v4.0 pasteboard type",
                          "public.filename-extension=tif", "public.mime-type=image/tiff"}));
    // This row has no tags in any class; the result is then an empty array, not null, so count()
    // can be called on it directly.
    EXPECT_EQ(HVUniformTypes::preferredTags(S("public.data").get())->count(), 0u);
}

} // namespace
