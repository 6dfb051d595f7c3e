#pragma once
// Sources are compiled with their paths relative to the tree's top (so the compiler cache serves
// every clone alike); a test finds the files beside it through this.

#include <filesystem>

namespace halvane::test {

// The absolute path of a file named as __FILE__ names it.
std::filesystem::path sourcePath(const char* file);

// The folder of that file.
inline std::filesystem::path sourceFolder(const char* file)
{
    return sourcePath(file).parent_path();
}

} // namespace halvane::test
