#pragma once
// Replaces a file as a whole, so that a reader sees either the old bytes or the new ones: the data
// goes to a temporary file in the same folder (created private, name = prefix + six random
// characters), is flushed to disk and renamed over the target, and the folder is flushed. On
// any failure the temporary file is removed and the old file stays as it was. The rename
// replaces the item at the path itself: a symbolic link there becomes a regular file.

#include "RizuDuvadudova/YTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

class YData;

class YFileReplacement {
public:
    using WriteFunction = ssize_t (*)(int fd, const void* bytes, size_t length);

    // 0, or the negative code of the failing step (-1 for no data).
    static YResult replace(const std::string& path, const YData* data, const char* temporaryPrefix,
                           uint32_t mode);

    // The same for a file that must not exist yet: the item at the path is never replaced, and
    // one that is there already gives kYResultFileExists.
    static YResult createNew(const std::string& path, const YData* data, const char* temporaryPrefix,
                             uint32_t mode);

    // The same with the bytes written by `write` into the temporary file (open for reading and
    // writing, at its start) as they are made, so that they need not be held whole first; a
    // result of `write` other than 0 fails the replacement and is answered.
    using Writer = std::function<YResult(int fd)>;
    static YResult replaceWriting(const std::string& path, const Writer& write, const char* temporaryPrefix,
                                  uint32_t mode);

    // Tests put a write that fails part-way in place of write(2); null restores it.
    static void setWriteFunctionForTesting(WriteFunction function);

private:
    static YResult put(const std::string& path, const Writer& write, const char* temporaryPrefix, uint32_t mode,
                       unsigned renameFlags);
    static YResult writeAll(int fd, const uint8_t* bytes, uint64_t length);
};
