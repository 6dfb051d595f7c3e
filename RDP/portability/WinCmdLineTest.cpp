#include "RDP/portability/WinCmdLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parse {
    std::vector<std::string> arguments;
    std::vector<COMMAND_LINE_ARGUMENT_A> options;
    int result = 0;

    Parse(std::vector<std::string> args, DWORD flags)
        : arguments(std::move(args)),
          options({{"v", COMMAND_LINE_VALUE_REQUIRED, "<host>", nullptr, nullptr, -1, "server", nullptr},
                   {"sound", COMMAND_LINE_VALUE_BOOL, nullptr, nullptr, nullptr, -1, nullptr, nullptr},
                   {"f", COMMAND_LINE_VALUE_FLAG, nullptr, nullptr, nullptr, -1, nullptr, nullptr},
                   {"size", COMMAND_LINE_VALUE_OPTIONAL, nullptr, nullptr, nullptr, -1, nullptr, nullptr},
                   {"help", COMMAND_LINE_VALUE_FLAG | COMMAND_LINE_PRINT_HELP, nullptr, nullptr, nullptr, -1, "?", nullptr},
                   {nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}})
    {
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        result = CommandLineParseArgumentsA(int(argv.size()), argv.data(), options.data(), flags, nullptr, nullptr, nullptr);
    }

    COMMAND_LINE_ARGUMENT_A& get(const char* name) { return *CommandLineFindArgumentA(options.data(), name); }
    std::string text(const char* name) { return get(name).Value ? get(name).Value : "(null)"; }
};

constexpr DWORD kSlashColon = COMMAND_LINE_SIGIL_SLASH | COMMAND_LINE_SEPARATOR_COLON;

} // namespace

TEST(WinCmdLine, ValuesSwitchesAndBooleans)
{
    Parse windows({"prog", "/v:abc", "/f", "/size"}, kSlashColon);
    EXPECT_EQ(windows.result, 0);
    EXPECT_EQ(windows.text("v"), "abc");
    EXPECT_EQ(windows.get("v").Index, 1);
    EXPECT_TRUE(windows.get("v").Flags & COMMAND_LINE_VALUE_PRESENT);
    EXPECT_EQ(windows.get("f").Value, BoolValueTrue);
    EXPECT_TRUE(windows.get("size").Flags & COMMAND_LINE_ARGUMENT_PRESENT);
    EXPECT_FALSE(windows.get("size").Flags & COMMAND_LINE_VALUE_PRESENT);
    EXPECT_FALSE(windows.get("sound").Flags & COMMAND_LINE_ARGUMENT_PRESENT);

    Parse alias({"prog", "/server:h"}, kSlashColon);
    EXPECT_EQ(alias.text("v"), "h");

    Parse plusMinus({"prog", "-sound"}, COMMAND_LINE_SIGIL_PLUS_MINUS);
    EXPECT_EQ(plusMinus.get("sound").Value, BoolValueFalse);
    EXPECT_TRUE(plusMinus.get("sound").Flags & COMMAND_LINE_ARGUMENT_PRESENT);
    Parse plus({"prog", "+sound"}, COMMAND_LINE_SIGIL_PLUS_MINUS);
    EXPECT_EQ(plus.get("sound").Value, BoolValueTrue);

    Parse disable({"prog", "/disable-sound"}, kSlashColon | COMMAND_LINE_SIGIL_ENABLE_DISABLE);
    EXPECT_EQ(disable.get("sound").Value, BoolValueFalse);
    Parse enable({"prog", "/enable-sound"}, kSlashColon | COMMAND_LINE_SIGIL_ENABLE_DISABLE);
    EXPECT_EQ(enable.get("sound").Value, BoolValueTrue);

    Parse unix({"prog", "--v=host", "-size", "10"},
               COMMAND_LINE_SIGIL_DASH | COMMAND_LINE_SIGIL_DOUBLE_DASH | COMMAND_LINE_SEPARATOR_EQUAL |
                   COMMAND_LINE_SEPARATOR_SPACE);
    EXPECT_EQ(unix.result, 0);
    EXPECT_EQ(unix.text("v"), "host");
    EXPECT_EQ(unix.text("size"), "10");
    EXPECT_EQ(unix.get("size").Index, 2);

    Parse bare({"prog", "f", "other"}, COMMAND_LINE_IGN_UNKNOWN_KEYWORD);
    EXPECT_EQ(bare.get("f").Value, BoolValueTrue);
    EXPECT_EQ(CommandLineClearArgumentsA(bare.options.data()), 0);
    EXPECT_EQ(bare.get("f").Value, nullptr);
    EXPECT_EQ(bare.get("f").Flags, COMMAND_LINE_VALUE_FLAG);
}

TEST(WinCmdLine, ErrorsAndStatuses)
{
    struct Case {
        std::vector<std::string> arguments;
        DWORD flags;
        int expected;
    } cases[] = {
        {{"prog", "/"}, kSlashColon, COMMAND_LINE_ERROR_NO_KEYWORD},
        {{"prog", "/v"}, kSlashColon, COMMAND_LINE_ERROR_MISSING_VALUE},
        {{"prog", "/f:1"}, kSlashColon, COMMAND_LINE_ERROR_UNEXPECTED_VALUE},
        {{"prog"}, kSlashColon, COMMAND_LINE_STATUS_PRINT_HELP},
        {{"prog", "/?"}, kSlashColon, COMMAND_LINE_STATUS_PRINT_HELP},
        {{"prog", "/unknown", "plain"}, kSlashColon, 0},
        {{"prog", "-"}, COMMAND_LINE_SIGIL_DASH | COMMAND_LINE_SIGIL_DOUBLE_DASH, COMMAND_LINE_ERROR_NO_KEYWORD},
        {{"prog", "--"}, COMMAND_LINE_SIGIL_DASH | COMMAND_LINE_SIGIL_DOUBLE_DASH, 0}, // "-" then the name "-"
    };
    for (Case& c : cases) {
        Parse parse(c.arguments, c.flags);
        EXPECT_EQ(parse.result, c.expected) << (c.arguments.size() > 1 ? c.arguments[1] : "(none)");
    }
    EXPECT_EQ(CommandLineParseArgumentsA(2, nullptr, nullptr, kSlashColon, nullptr, nullptr, nullptr), 0);
}

TEST(WinCmdLine, FiltersAndLookups)
{
    std::string a0 = "prog", a1 = "skip", a2 = "/f", a3 = "/v:x";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data()};
    COMMAND_LINE_ARGUMENT_A options[] = {
        {"f", COMMAND_LINE_VALUE_FLAG, nullptr, nullptr, nullptr, -1, nullptr, nullptr},
        {"v", COMMAND_LINE_VALUE_REQUIRED, nullptr, nullptr, nullptr, -1, nullptr, nullptr},
        {nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}};
    int seen = 0;
    auto pre = [](void*, int index, int, LPSTR* args) { return std::string(args[index]) == "skip" ? 1 : 0; };
    auto post = [](void* context, COMMAND_LINE_ARGUMENT_A*) {
        ++*static_cast<int*>(context);
        return 0;
    };
    // "skip" claims itself and the next argument, so only /v:x is parsed.
    EXPECT_EQ(CommandLineParseArgumentsA(4, argv, options, kSlashColon, &seen, pre, post), 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(options[0].Value, nullptr);
    EXPECT_STREQ(options[1].Value, "x");
    auto failing = [](void*, int, int, LPSTR*) { return -1; };
    EXPECT_EQ(CommandLineParseArgumentsA(4, argv, options, kSlashColon, nullptr, failing, nullptr), COMMAND_LINE_ERROR);

    EXPECT_EQ(CommandLineFindNextArgumentA(&options[0]), &options[1]);
    EXPECT_EQ(CommandLineFindNextArgumentA(&options[1]), nullptr);
    EXPECT_EQ(CommandLineFindArgumentA(options, "none"), nullptr);

    std::u16string w0 = u"prog", w1 = u"/v:wide";
    WCHAR* wargv[] = {w0.data(), w1.data()};
    COMMAND_LINE_ARGUMENT_W wide[] = {{u"v", COMMAND_LINE_VALUE_REQUIRED, nullptr, nullptr, nullptr, -1, nullptr, nullptr},
                                      {nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}};
    EXPECT_EQ(CommandLineParseArgumentsW(2, wargv, wide, kSlashColon, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(CommandLineFindArgumentW(wide, u"v")->Value), u"wide");
}
