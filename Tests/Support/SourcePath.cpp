#include "Tests/Support/SourcePath.h"

namespace halvane::test {

std::filesystem::path sourcePath(const char* file)
{
    std::filesystem::path path(file);
    if (path.is_absolute()) return path;
    // Relative to the tree's top, or to a build folder inside it ("../Engine/...").
    std::filesystem::path rest;
    bool leading = true;
    for (const auto& part : path) {
        if (leading && (part == ".." || part == ".")) continue;
        leading = false;
        rest /= part;
    }
    return std::filesystem::path(HALVANE_SOURCE_ROOT) / rest;
}

} // namespace halvane::test
