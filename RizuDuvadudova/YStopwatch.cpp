#include "RizuDuvadudova/YStopwatch.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YTime.h"

YStopwatch::YStopwatch(const char* label)
    : label_(label ? label : ""), start_(YCurrentTimeSinceReferenceDate())
{
}

YStopwatch::~YStopwatch()
{
    end();
}

double YStopwatch::elapsed() const
{
    return YCurrentTimeSinceReferenceDate() - start_;
}

void YStopwatch::end()
{
    if (ended_) return;
    ended_ = true;
    if (YLibraryVerbosity() > 2) YConsolePrint("%s timeout %f", label_.c_str(), elapsed());
}
