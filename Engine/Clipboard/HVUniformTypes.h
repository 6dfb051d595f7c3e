#pragma once
// Uniform type identifiers without a system registry: one table of the identifiers this program
// names, each with its preferred tag in every tag class (OSType, pasteboard type, filename
// extension, MIME type) and whether the system declares it. The Apple scrap derives its default
// tags from the same rows, and a system clipboard implementation maps identifiers to MIME types
// through it.
//
// A tag that no row carries gets a dynamic identifier made from its tag class and tag. It is the
// same every time and keeps the tag readable: preferredTag of a dynamic identifier gives back
// the tag it was made from.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <cstddef>

class HVUniformTypes {
public:
    static constexpr const char* kOSTypeTagClass = "com.apple.ostype";
    static constexpr const char* kPboardTypeTagClass = "com.apple.nspboard-type";
    static constexpr const char* kExtensionTagClass = "public.filename-extension";
    static constexpr const char* kMIMETypeTagClass = "public.mime-type";
    // The tag classes in the order their tags are listed.
    static constexpr size_t kTagClassCount = 4;
    static const char* const kTagClasses[kTagClassCount];
    // What dynamic identifiers made from a tag begin with.
    static constexpr const char* kTagDynamicPrefix = "dyn.hvt.";

    struct Entry {
        const char* identifier;
        // One per tag class, in kTagClasses order; null where the class has no tag.
        const char* tags[kTagClassCount];
        bool declared;
        // The Apple scrap writes these tags for a type that carries none of its own.
        bool scrapTags;
    };

    // The row of an identifier, or null.
    static const Entry* entryForIdentifier(const YString* identifier);
    // Declared by the system: a row that says so (never a dynamic identifier).
    static bool isDeclared(const YString* identifier);
    // The identifier's preferred tag in the class, or null.
    static YSmartPtr<YString> preferredTag(const YString* identifier, const char* tagClass);
    // Tag dictionaries ("tagClass", "tag") of every class that has a preferred tag, in class
    // order; empty when there is none.
    static YSmartPtr<YMutableArray> preferredTags(const YString* identifier);
    // The first row carrying the tag (extensions and MIME types compare without case), else the
    // dynamic identifier of the tag; null for an empty or missing class or tag.
    static YSmartPtr<YString> preferredIdentifierForTag(const YString* tagClass, const YString* tag);
    static YSmartPtr<YString> preferredIdentifierForTag(const char* tagClass, const char* tag);
};
