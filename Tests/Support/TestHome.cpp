/*
 * Listens to the test runner and swaps the environment around each test: OnTestStart makes a fresh
 * folder and points the variables into it, OnTestEnd deletes it and puts TMPDIR back. The two
 * share the current folder and the TMPDIR found at the first test, both process-wide.
 */
#include "Tests/Support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace halvane::test {

namespace {
std::string gHome;
std::string gOriginalTmp;
}

const std::string& testHome() { return gHome; }

std::string originalTemporaryFolder()
{
    if (!gOriginalTmp.empty()) return gOriginalTmp;
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

void TestHomeListener::OnTestStart(const testing::TestInfo&)
{
    const char* tmp = std::getenv("TMPDIR");
    // Stored only once, because TMPDIR is overwritten below.
    if (gOriginalTmp.empty()) gOriginalTmp = (tmp && *tmp) ? tmp : "/tmp";
    std::string templ = gOriginalTmp + "/halvane-test-XXXXXX";
    char* made = mkdtemp(templ.data());
    if (!made) {
        // Fails the test but does not stop it; gHome stays empty, so OnTestEnd has nothing to
        // remove.
        ADD_FAILURE() << "cannot make a temporary home folder under " << gOriginalTmp;
        return;
    }
    gHome = made;
    namespace fs = std::filesystem;
    const char* folders[][2] = {{"XDG_CONFIG_HOME", ".config"},
                                {"XDG_DATA_HOME", ".local/share"},
                                {"XDG_CACHE_HOME", ".cache"},
                                {"XDG_STATE_HOME", ".local/state"},
                                {"TMPDIR", "tmp"}};
    setenv("HOME", gHome.c_str(), 1);
    for (auto& f : folders) {
        std::string path = gHome + "/" + f[1];
        fs::create_directories(path);
        setenv(f[0], path.c_str(), 1);
    }
}

void TestHomeListener::OnTestEnd(const testing::TestInfo&)
{
    if (gHome.empty()) return;
    // The error code overload reports a failed removal here instead of throwing out of the
    // listener.
    std::error_code ignored;
    std::filesystem::remove_all(gHome, ignored);
    gHome.clear();
    setenv("TMPDIR", gOriginalTmp.c_str(), 1);
}

} // namespace halvane::test
