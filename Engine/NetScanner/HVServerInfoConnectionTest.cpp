/*
 * Checks that an offer's identity is its type and port, that the link and version stay out of it,
 * and that the cast and the debug text hold for offers with and without a type. Two small helpers
 * build strings and offers from plain C text, and a null type stands for an offer without one.
 */
#include "Engine/NetScanner/HVServerInfoConnection.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

YSmartPtr<HVServerInfoConnection> offer(const char* type, int64_t port, int32_t major = 0, int32_t minor = 0)
{
    // The temporary string lives until the end of the full expression, so its raw pointer is still
    // valid while the new offer takes hold of it.
    return YMake<HVServerInfoConnection>(type ? str(type).get() : nullptr, port, major, minor);
}

TEST(HVServerInfoConnection, EqualByTypeAndPortOnly)
{
    struct EqualCase {
        const char* name;
        YSmartPtr<HVServerInfoConnection> a;
        YSmartPtr<HVServerInfoConnection> b;
        bool equal;
    };
    // Apart from the equal pairs, each case changes one thing: the port alone, the type alone, or
    // whether there is a type.
    const EqualCase cases[] = {
        {"VNC 5900, other versions", offer("connectionTypeVNC", 5900, 3, 8),
         offer("connectionTypeVNC", 5900, 3, 3), true},
        {"VNC 5900 and 5901", offer("connectionTypeVNC", 5900), offer("connectionTypeVNC", 5901), false},
        {"VNC and RDP on one port", offer("connectionTypeVNC", 3389), offer("connectionTypeRDP", 3389),
         false},
        {"no type on both", offer(nullptr, 22), offer(nullptr, 22), true},
        {"no type and a type", offer(nullptr, 22), offer("connectionTypeSSH", 22), false},
    };
    for (const EqualCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.a->isEqual(entry.b), entry.equal);
        // Asked in both directions, because equality has to be symmetric even when only one side
        // lacks a type.
        EXPECT_EQ(entry.b->isEqual(entry.a), entry.equal);
        // Hashes are compared only for equal pairs; unequal offers may collide without breaking
        // any rule.
        if (entry.equal) {
            EXPECT_EQ(entry.a->hash(), entry.b->hash());
        }
    }
}

TEST(HVServerInfoConnection, LinkedUIDIsNeverCompared)
{
    YSmartPtr<HVServerInfoConnection> a = offer("connectionTypeHVP", 0);
    YSmartPtr<HVServerInfoConnection> b = offer("connectionTypeHVP", 0);
    a->setLinkedServerUID(str("UID-1"));
    b->setLinkedServerUID(str("UID-2"));
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_TRUE(a->linkedServerUID()->isEqualToString(str("UID-1")));
    // Null removes the link again, and the offer still equals the one that keeps its link.
    a->setLinkedServerUID(nullptr);
    EXPECT_FALSE(a->linkedServerUID());
    EXPECT_TRUE(a->isEqual(b));
}

TEST(HVServerInfoConnection, UnequalToOtherClasses)
{
    YSmartPtr<HVServerInfoConnection> a = offer("connectionTypeVNC", 5900);
    // The string has the same text as the offer's type, so only the class check can tell them
    // apart.
    EXPECT_FALSE(a->isEqual(str("connectionTypeVNC")));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(a->cast(HVServerInfoConnection::kClassName), static_cast<void*>(a.get()));
    EXPECT_EQ(a->cast(YObject::kClassName), static_cast<void*>(a.get()));
    EXPECT_EQ(a->cast(YString::kClassName), nullptr);
}

TEST(HVServerInfoConnection, KeepsWhatItWasMadeWith)
{
    // Minor version 889 does not fit in a byte, so a field narrowed to eight bits would fail here.
    YSmartPtr<HVServerInfoConnection> a = offer("connectionTypeVNC", 5901, 3, 889);
    EXPECT_TRUE(a->connectionType()->isEqualToString(str("connectionTypeVNC")));
    EXPECT_EQ(a->port(), 5901);
    EXPECT_EQ(a->versionMajor(), 3);
    EXPECT_EQ(a->versionMinor(), 889);
    EXPECT_FALSE(a->linkedServerUID());
}

// The library's "%p" writes lower-case hex digits without a "0x" prefix.
std::string address(const void* pointer)
{
    // A 64-bit pointer needs at most 16 hex digits and a terminator, so 32 characters are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
    return text;
}

TEST(HVServerInfoConnection, Description)
{
    YSmartPtr<HVServerInfoConnection> typed = offer("connectionTypeRDP", 3389);
    YSmartPtr<HVServerInfoConnection> untyped = offer(nullptr, 0);
    // The address differs from run to run, so the expected text is built from the object itself.
    EXPECT_EQ(std::string(typed->description()->UTF8String()),
              "<HVServerInfoConnection {" + address(typed.get()) + "}: connectionTypeRDP>");
    EXPECT_EQ(std::string(untyped->description()->UTF8String()),
              "<HVServerInfoConnection {" + address(untyped.get()) + "}: NULL>");
}

} // namespace
