// The well-known folders with HOME and the XDG variables pointing into the test's home.

#include "RizuDuvadudova/YSystemDirectories.h"

#include "RizuDuvadudova/Platform/Linux/YSystemDirectoriesLinux.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using halvane::test::testHome;

// Gives a null answer its own marker text, so one string comparison covers both a path and a
// missing folder without dereferencing null.
std::string text(const YSmartPtr<YString>& s)
{
    return s ? s->UTF8String() : "<null>";
}

// stat follows symbolic links, so a link to a folder counts as one; a path that does not exist
// fails stat and gives false.
bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(YSystemDirectories, AnswersTheXDGFolders)
{
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    ASSERT_TRUE(folders);
    const std::string home = testHome();
    EXPECT_EQ(text(folders->homeDirectory()), home);
    EXPECT_EQ(text(folders->cachesDirectory()), home + "/.cache");
    EXPECT_EQ(text(folders->logsDirectory()), home + "/.local/state/Halvane");
    EXPECT_EQ(text(folders->temporaryDirectory()), home + "/tmp");
    YSmartPtr<YString> name = YString::stringWithUTF8String("Halvane Zull");
    EXPECT_EQ(text(folders->applicationSupportDirectory(name.get())), home + "/.local/share/Halvane Zull");
    // The lookup itself has to create the folder, so the disk is checked as well as the returned
    // path.
    EXPECT_TRUE(isFolder(home + "/.local/share/Halvane Zull"));
    EXPECT_EQ(text(folders->musicDirectory()), "<null>");
    EXPECT_EQ(text(folders->picturesDirectory()), "<null>");
    EXPECT_EQ(text(folders->moviesDirectory()), "<null>");

    // The account record is looked up by user id, so the two expectations below hold whatever HOME
    // says.
    passwd* account = ::getpwuid(::getuid());
    ASSERT_TRUE(account);
    EXPECT_EQ(text(folders->volumesDirectory()), std::string("/media/") + account->pw_name);
    EXPECT_EQ(text(folders->userHomeDirectory()), account->pw_dir);

    char program[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    ASSERT_GT(length, 0);
    // readlink writes no terminating zero, so the string has to be built from the returned length.
    std::string exe(program, static_cast<size_t>(length));
    EXPECT_EQ(text(folders->executablePath()), exe);
    // Two path components are cut off: /opt/x/bin/prog gives /opt/x/bin here, and the expected
    // answer is then /opt/x/share/halvane/.
    std::string binFolder = exe.substr(0, exe.rfind('/'));
    EXPECT_EQ(text(folders->resourcesDirectory()),
              binFolder.substr(0, binFolder.rfind('/')) + "/share/halvane/");

    ::unsetenv("TMPDIR");
    // The same object answered home + "/tmp" above, so the variable has to be read at each call
    // and not kept from the first.
    EXPECT_EQ(text(folders->temporaryDirectory()), "/tmp");
}

// Only the nine permission bits are kept. A path that cannot be read gives 0, which never equals
// the expected 0700.
uint32_t modeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(YSystemDirectories, TheDataFolderIsTheUsersAloneAndAWiderOneIsNarrowed)
{
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    ASSERT_TRUE(folders);
    // With this mask a plain mkdir with mode 0777 would leave 0755, so the 0700 expected below
    // cannot be the work of a strict inherited mask.
    const mode_t previous = ::umask(022);
    const std::string folder = testHome() + "/.local/share/Halvane Zull";
    YSmartPtr<YString> name = YString::stringWithUTF8String("Halvane Zull");
    ASSERT_EQ(text(folders->applicationSupportDirectory(name.get())), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    // As an older version or the user's own mkdir left it.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // The folder exists by now, so this call has nothing to create and must still correct the
    // mode.
    ASSERT_EQ(text(folders->applicationSupportDirectory(name.get())), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    ::umask(previous);
}

TEST(YSystemDirectories, ReadsTheUserDirsFile)
{
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    const std::string home = testHome();
    // Without the file: the desktop is ~/Desktop, the others the home folder.
    EXPECT_EQ(text(folders->desktopDirectory()), home + "/Desktop");
    EXPECT_EQ(text(folders->downloadsDirectory()), home);
    EXPECT_EQ(text(folders->documentsDirectoryWithSeparator()), home + "/");
    // Pictures: none until ~/Pictures exists, then that folder.
    EXPECT_EQ(text(folders->picturesDirectory()), "<null>");
    // The same object is asked before and after the folder appears, so a null answer must not be
    // remembered.
    std::filesystem::create_directories(home + "/Pictures");
    EXPECT_EQ(text(folders->picturesDirectory()), home + "/Pictures");

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the lookups read it. An ofstream creates no folders, so .config must already
    // exist in the test's home.
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                       "XDG_DOWNLOAD_DIR=\"/srv/down loads/\"\n"
                                                       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(text(folders->desktopDirectory()), home + "/Schreibtisch");
    // The space inside the quotes is kept and the closing slash is dropped.
    EXPECT_EQ(text(folders->downloadsDirectory()), "/srv/down loads");
    EXPECT_EQ(text(folders->documentsDirectory()), home + "/Dokumente");
    EXPECT_EQ(text(folders->documentsDirectoryWithSeparator()), home + "/Dokumente/");
    // The Pictures folder made above still exists, so this also shows that the file's entry wins
    // over it.
    EXPECT_EQ(text(folders->picturesDirectory()), home + "/Bilder");
}

TEST(YSystemDirectories, ParsesUserDirsLines)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // An empty expectation means that no line gave a usable folder: a relative, unquoted or
    // unterminated value, a commented line or a longer variable name. $HOME becomes the "/h"
    // passed in, a backslash before a quote is removed, and the later of two valid lines wins.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "/h/Desk"},
        {"  XDG_DESKTOP_DIR=\"/abs/a\\\"b\"", "/abs/a\"b"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", "/h"},
        {"XDG_DESKTOP_DIR=\"relative\"", ""},
        {"XDG_DESKTOP_DIR=$HOME/unquoted", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/unterminated", ""},
        {"#XDG_DESKTOP_DIR=\"$HOME/comment\"", ""},
        {"XDG_DESKTOP_DIRX=\"/other\"", ""},
        {"XDG_DESKTOP_DIR=\"/first\"\nXDG_DESKTOP_DIR=\"/second\"", "/second"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YSystemDirectoriesLinux::userDirectoryFromText(c.text, "DESKTOP", "/h"), c.expected)
            << c.text;
}

} // namespace
