// URI lists of a drop, as another program may offer them.

#include "Client/Desktop/Sources/Windows/Viewer/HVDroppedFiles.h"
#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length)
{
    YSmartPtr<YData> data = YData::dataWithBytes(bytes, length);
    HVDroppedFiles::Result result = HVDroppedFiles::pathsFromURIList(data.get());
    for (uint64_t i = 0; i < result.paths->count(); ++i) (void)YCastPtr<YString>(result.paths->objectAtIndex(i))->length();
    return 0;
}
