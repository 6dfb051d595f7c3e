#pragma once
// The words the process was started with, kept for every part of the program (the shared
// instance of the class factory), and the logging options that configure the logger from them:
//
//   --yloglevel=<level>            the standard-error output at that level (debug: thread id and tag)
//   --ylogfile=<level>,<file>      a file output appended to, or created private (debug: thread id and tag)
//   --ylog:stderr=<level>          the standard-error output at that level, time only
//   --ylog:stdout=<level>          the standard-output output at that level, time only
//   --ylog:mutemodule=<tag>        drops every record with that tag
//
// Levels are "none", "warn", "info" and "debug" (exact case). A malformed option is reported on
// the console and otherwise ignored.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YLogger;

class YCommandLine : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YCommandLine();
    void* cast(YClassName name) const override;

    static void registerClass();
    // The class factory's shared holder; null only when the class was not registered.
    static YSmartPtr<YCommandLine> sharedInstance();

    // Empties the arguments; with a count above 0 keeps the first word as the program path and
    // every later one, in order, as an argument. A word that is not UTF-8 is left out. Returns 0.
    YResult setArguments(int32_t count, const char* const* vector);
    // Null before the first setArguments with words.
    YSmartPtr<YString> programPath() const;
    // The arguments array itself.
    YSmartPtr<YMutableArray> arguments() const;

    // 0 with the level for "none" (0), "debug" (3), "warn" (1) or "info" (2); -1 with `level`
    // untouched for any other word or none.
    static YResult logLevelFromString(const YString* word, int32_t* level);
    // Applies one argument to the logger; true when it was one of the logging options, whatever
    // became of it.
    static bool applyLogOption(const YString* argument, YLogger* logger);
    // Applies the arguments in order, stopping before the first equal to `stop` (none: all);
    // true when at least one was a logging option.
    bool applyLogOptions(YLogger* logger, const YString* stop) const;

private:
    static YObject* create();

    YSmartPtr<YString> programPath_;
    YSmartPtr<YMutableArray> arguments_;
};
