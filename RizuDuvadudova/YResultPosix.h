#pragma once
// POSIX errno values as result codes. The mapping goes by symbolic name, so it holds whatever
// numbers the C library gives them.

#include "RizuDuvadudova/YResult.h"

namespace YResultPosix {

// The code of an errno value; an unmapped one is logged ("errno %d %s", debug) and gives -1.
YResult resultFromErrno(int error);
// resultFromErrno of the calling thread's errno.
YResult lastError();
// 0 for 0, -1 for anything else.
YResult resultFromFailureFlag(int flag);

} // namespace YResultPosix
