#include "ZoduDideruz/AppServices/YCommandLine.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YLoggerOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

const YClassName YCommandLine::kClassName = "YCommandLine";

namespace {

bool equals(const YString* text, const char* expected)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 && std::strcmp(utf8, expected) == 0;
}

const YString* part(const YArray* parts, uint64_t index)
{
    return parts && index < parts->count() ? YCastPtr<YString>(parts->objectAtIndex(index)) : nullptr;
}

const char* utf8Or(const YString* text, const char* fallback)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : fallback;
}

void applyLogLevel(const YString* value, YLogger* logger)
{
    if (!value) {
        YConsolePrint("Usage: --yloglevel=[debug|info|warn|none]");
        return;
    }
    int32_t level = kYLogLevelDebug;
    bool named = YCommandLine::logLevelFromString(value, &level) == 0;
    YSmartPtr<YLoggerOutputStdErr> output = YMake<YLoggerOutputStdErr>(level);
    if (level == kYLogLevelDebug) output->showThreadId = output->showTag = true;
    logger->setStdErrOutput(output);
    // A word that names no level still leaves the debug output in place.
    if (!named) YConsolePrint("Usage: --yloglevel=[debug|info|warn|none]");
}

void applyLogFile(const YString* value, YLogger* logger)
{
    static const char kUsage[] = "Usage: --ylogfile=[debug|info|warn|none],filename";
    YSmartPtr<YArray> parts = value ? value->componentsSeparatedByString(YStr(",")) : nullptr;
    int32_t level = 0;
    if (!parts || parts->count() != 2 || YCommandLine::logLevelFromString(part(parts, 0), &level) != 0) {
        YConsolePrint(kUsage);
        return;
    }
    const YString* path = part(parts, 1);
    YSmartPtr<YLoggerOutputStream> output = YLoggerOutputStream::outputWithFile(level, path);
    if (!output) {
        YConsolePrint("Failed to open %s", utf8Or(path, "(null)"));
        YConsolePrint(kUsage);
        return;
    }
    if (level == kYLogLevelDebug) output->showThreadId = output->showTag = true;
    logger->addOutput(output);
}

void applyStandardOutput(const YString* value, YLogger* logger, bool standardError)
{
    if (!value) {
        YConsolePrint("loglevel expected");
        return;
    }
    int32_t level = 0;
    if (YCommandLine::logLevelFromString(value, &level) != 0) {
        YConsolePrint(standardError ? "bad argument to --ylog:stderr" : "bad argument to --ylog:stdout");
        return;
    }
    if (standardError)
        logger->setStdErrOutput(YMake<YLoggerOutputStdErr>(level));
    else
        logger->setStdOutOutput(YMake<YLoggerOutputStdOut>(level));
}

void applyMute(const YString* value, YLogger* logger)
{
    if (!value || value->length() == 0) {
        YConsolePrint("bad argument to --ylog:mutemodule");
        return;
    }
    logger->muteTag(value);
}

} // namespace

YCommandLine::YCommandLine() : arguments_(YMutableArray::array()) {}

void* YCommandLine::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YObject* YCommandLine::create()
{
    return new YCommandLine;
}

void YCommandLine::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &YCommandLine::create);
}

YSmartPtr<YCommandLine> YCommandLine::sharedInstance()
{
    return YCast<YCommandLine>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

YResult YCommandLine::setArguments(int32_t count, const char* const* vector)
{
    arguments_->removeAllObjects();
    if (count <= 0 || !vector) return 0;
    programPath_ = YString::stringWithUTF8String(vector[0]);
    for (int32_t i = 1; i < count; ++i)
        if (YSmartPtr<YString> word = YString::stringWithUTF8String(vector[i])) arguments_->addObject(word);
    return 0;
}

YSmartPtr<YString> YCommandLine::programPath() const
{
    return programPath_;
}

YSmartPtr<YMutableArray> YCommandLine::arguments() const
{
    return arguments_;
}

YResult YCommandLine::logLevelFromString(const YString* word, int32_t* level)
{
    static const struct {
        const char* word;
        int32_t level;
    } kLevels[] = {
        {"none", 0}, {"debug", kYLogLevelDebug}, {"warn", kYLogLevelWarn}, {"info", kYLogLevelInfo}};
    for (const auto& entry : kLevels)
        if (equals(word, entry.word)) {
            if (level) *level = entry.level;
            return 0;
        }
    return -1;
}

bool YCommandLine::applyLogOption(const YString* argument, YLogger* logger)
{
    if (!argument || !logger) return false;
    YSmartPtr<YArray> parts = argument->componentsSeparatedByString(YStr("="));
    const YString* option = parts && parts->count() > 0 ? part(parts, 0) : argument;
    const YString* value = part(parts, 1);
    if (equals(option, "--yloglevel"))
        applyLogLevel(value, logger);
    else if (equals(option, "--ylogfile"))
        applyLogFile(value, logger);
    else if (equals(option, "--ylog:stderr"))
        applyStandardOutput(value, logger, true);
    else if (equals(option, "--ylog:stdout"))
        applyStandardOutput(value, logger, false);
    else if (equals(option, "--ylog:mutemodule"))
        applyMute(value, logger);
    else
        return false;
    return true;
}

bool YCommandLine::applyLogOptions(YLogger* logger, const YString* stop) const
{
    bool applied = false;
    for (uint64_t i = 0; i < arguments_->count(); ++i) {
        const YString* argument = YCastPtr<YString>(arguments_->objectAtIndex(i));
        if (stop && argument && argument->isEqualToString(stop)) break;
        if (applyLogOption(argument, logger)) applied = true;
    }
    return applied;
}
