// The updater against the scripted Python server on loopback over HTTPS, with packages signed by
// the openssl command line and a recording UI controller: the feed request, the version rules,
// the release notes, the package check and store, https only (a plain HTTP server beside it sees
// no request), the states, and the timers on the test clock.

#include "ZoduDideruz/AppServices/Updater/UpdaterRecordingController.h"
#include "ZoduDideruz/AppServices/Updater/UpdaterSigning.h"
#include "ZoduDideruz/AppServices/Updater/UpdaterTestSupport.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterFeedQuery.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

using namespace halvane::test;
using namespace halvane::test::updater;

constexpr int32_t kDebug = 3;

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string rss(const std::string& channels)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"urn:test:sparkle\">" +
           channels + "</rss>\n";
}

// One channel with one item of the enclosure's attributes and further children.
std::string feedOf(const std::string& enclosure, const std::string& more = "")
{
    return rss("<channel><title>Halvane</title><item><title>New</title>" + more +
               (enclosure.empty() ? "" : "<enclosure " + enclosure + "/>") + "</item></channel>");
}

// An install handler that keeps the paths it was given.
struct InstallRecorder : YObject {
    void install(YString* path) { paths.push_back(utf8(path)); }
    std::vector<std::string> paths;
};

void writeFileAt(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

class UpdaterTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_TRUE(Signer::shared().ready()) << "openssl made no DSA key";
        server_ = startUpdateServer("updater", true);
        ASSERT_TRUE(server_);
        controller_ = YMake<RecordingController>();
        updater_ = make(controller_);
        controller_->calls.clear();
    }
    void TearDown() override
    {
        if (updater_) updater_->setAutoCheck(false);
        if (updater_) updater_->cancelAllOperations();
    }

    YSmartPtr<YUpdater> make(YUpdaterUIController* controller, const std::string& feed = "/files/feed.xml")
    {
        YSmartPtr<YUpdater> updater = YMake<YUpdater>(controller);
        updater->setAppcastURL(str(url(*server_, feed)));
        updater->setApplicationInfo(str("Halvane"), str("1.9"), 1199);
        updater->setSystemInfo(str("Linux_6.1.0"));
        updater->setDownloadFolderName(str("Halvane Zull"));
        updater->setPublicKey(str(Signer::shared().publicKey()));
        return updater;
    }

    // The attributes of a signed package served as NAME.
    std::string packageAttributes(const std::string& name, const std::string& package, int build = 1200)
    {
        serve(*server_, name, package);
        return "url=\"" + url(*server_, "/files/" + name) + "\" length=\"" + std::to_string(package.size()) +
               "\" sparkle:version=\"" + std::to_string(build) + "\" sparkle:shortVersionString=\"2.0\"" +
               " sparkle:dsaSignature=\"" + Signer::shared().sign(package) + "\"";
    }

    // Runs a check until the feed was judged and, for an offer, the notes arrived.
    void check(bool silent, YUpdater* updater = nullptr)
    {
        YUpdater* target = updater ? updater : updater_.get();
        target->checkForUpdates(silent);
        ASSERT_TRUE(pumpUntil([&] { return target->state() != 1; }, kBound));
        if (target->state() == 2) {
            ASSERT_TRUE(pumpUntil([&] { return target->releaseNotes() != nullptr; }, kBound));
        }
    }

    // Offers the package and downloads it until the updater leaves state 3.
    void download(const std::string& attributes)
    {
        serve(*server_, "feed.xml", feedOf(attributes));
        check(false);
        ASSERT_EQ(updater_->state(), 2);
        updater_->downloadUpdate();
        ASSERT_TRUE(pumpUntil([&] { return updater_->state() != 3; }, kBound));
    }

    std::string dataFolder() const { return testHome() + "/.local/share/Halvane Zull"; }

    tls::TrustTestCA trust_;
    std::unique_ptr<TestDaemon> server_;
    YSmartPtr<RecordingController> controller_;
    YSmartPtr<YUpdater> updater_;
};

// The feed request carries the installation, the time, the application, the system and the dark flag,
// percent-escaped; the dark flag goes again when it is cleared.
TEST_F(UpdaterTest, FeedRequestCarriesTheQueryParameters)
{
    serve(*server_, "feed.xml", feedOf("sparkle:version=\"1199\" sparkle:shortVersionString=\"1.9\""));
    updater_->setApplicationInfo(str("Halvane & Co"), str("1.9 beta"), 1199);
    updater_->setDarkAppearance(true);
    const long before = static_cast<long>(std::time(nullptr));
    check(false);
    updater_->setDarkAppearance(false);
    check(false);
    const long after = static_cast<long>(std::time(nullptr));
    const std::string script = R"(
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
for l in lines:
    q = l['query']
    print('|'.join([l['path'], q.get('uid'), q.get('a'), q.get('si'), q.get('f', '-'), q.get('ts'),
          str(' ' in l['rawQuery'] or '&Co' in l['rawQuery'])]))
)";
    std::vector<std::string> lines = requests(*server_);
    ASSERT_EQ(lines.size(), 2u);
    server_->writeFile("check.py", script);
    FILE* pipe = popen(("python3 '" + server_->path("check.py") + "' '" + server_->path("requests.log") + "'").c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[1024];
    std::vector<std::string> rows;
    while (fgets(buffer, sizeof buffer, pipe)) rows.push_back(std::string(buffer, strcspn(buffer, "\n")));
    pclose(pipe);
    ASSERT_EQ(rows.size(), 2u);
    // The installation's identifier kept in the settings, not the machine's.
    const std::string uid = utf8(YUpdaterFeedQuery::installationIdentifier(YAppSettings::sharedSettings().get()));
    EXPECT_NE(uid, utf8(YDeviceInfo::sharedInfo()->deviceUID()));
    for (size_t i = 0; i < 2; ++i) {
        std::istringstream row(rows[i]);
        std::string path, gotUID, a, si, f, ts, unescaped;
        for (std::string* field : {&path, &gotUID, &a, &si, &f, &ts, &unescaped}) std::getline(row, *field, '|');
        EXPECT_EQ(path, "/files/feed.xml");
        EXPECT_EQ(gotUID, uid);
        EXPECT_EQ(a, "Halvane & Co:1.9 beta:1199");
        EXPECT_EQ(si, "Linux_6.1.0");
        EXPECT_EQ(f, i == 0 ? "dark" : "-");
        EXPECT_GE(std::atol(ts.c_str()), before);
        EXPECT_LE(std::atol(ts.c_str()), after);
        EXPECT_EQ(unescaped, "False") << rows[i];
    }
}

struct FeedCase {
    const char* name;
    std::string feed;
    bool silent;
    std::vector<std::string> calls;
};

// The version rules and the feed's errors, each for an interactive or a silent check; every
// check ends idle except an offer.
TEST_F(UpdaterTest, FeedRulesAndErrors)
{
    const std::string package = patternOf(4000);
    const std::string full = packageAttributes("package.bin", package);
    const std::string versions = "sparkle:shortVersionString=\"2.0\" sparkle:version=";
    const std::string newer = "url=\"" + url(*server_, "/files/package.bin") + "\" length=\"4000\" " + versions;
    const std::string signature = " sparkle:dsaSignature=\"" + Signer::shared().sign(package) + "\"";
    serve(*server_, "huge.xml", std::string(kYUpdaterMaxTextBody + 1, ' '));
    const FeedCase cases[] = {
        {"newer", feedOf(full), false, {"checking", "newUpdate 2.0 (1200) / 1.9 (1199)", "show",
                                         "changelog No release notes available."}},
        {"newer silent", feedOf(full), true, {"newUpdate 2.0 (1200) / 1.9 (1199)", "show",
                                               "changelog No release notes available."}},
        {"dotted build", feedOf(versions + "\"1.2\""), false, {"checking", "upToDate 2.0 (0)"}},
        {"equal", feedOf(versions + "\"1199\""), false, {"checking", "upToDate 2.0 (1199)"}},
        {"older", feedOf(versions + "\"7\""), false, {"checking", "upToDate 2.0 (7)"}},
        {"equal silent", feedOf(versions + "\"1199\""), true, {}},
        {"no enclosure", feedOf(""), false, {"checking", "error 2003", "show"}},
        {"no version", feedOf("sparkle:shortVersionString=\"2.0\""), true, {"error 2003", "show"}},
        {"no short version", feedOf("sparkle:version=\"1200\""), false, {"checking", "error 2003", "show"}},
        {"no url", feedOf("length=\"4000\" " + versions + "\"1200\"" + signature), true, {"error 2003", "show"}},
        {"length 0", feedOf("url=\"x\" length=\"0\" " + versions + "\"1200\"" + signature), false,
         {"checking", "error 2003", "show"}},
        {"length word", feedOf("url=\"x\" length=\"many\" " + versions + "\"1200\"" + signature), true,
         {"error 2003", "show"}},
        {"no signature", feedOf(newer + "\"1200\""), true, {"error 2003", "show"}},
        {"not newer, nothing else", feedOf(versions + "\"1100\""), false, {"checking", "upToDate 2.0 (1100)"}},
        {"second channel", rss("<channel><title>empty</title></channel><other/><channel><item>"
                               "<enclosure " + versions + "\"1199\"/></item><item><enclosure " + full +
                               "/></item></channel>"),
         false, {"checking", "upToDate 2.0 (1199)"}},
        {"not XML", "<rss><channel>", false, {"checking", "error 2001", "show"}},
        {"not XML silent", "no feed at all", true, {}},
        {"no item", rss("<channel><title>x</title></channel><channel/>"), false, {"checking", "error 2002", "show"}},
        {"no item silent", rss("<channel/>"), true, {}},
    };
    for (const FeedCase& each : cases) {
        SCOPED_TRACE(each.name);
        serve(*server_, "feed.xml", each.feed);
        controller_->calls.clear();
        check(each.silent);
        EXPECT_EQ(controller_->calls, each.calls);
        EXPECT_EQ(updater_->state(), std::string(each.name).rfind("newer", 0) == 0 ? 2 : 0);
        updater_->cancelAllOperations();
    }
    // A feed that cannot be had: missing, or above the limit.
    for (const char* feed : {"/missing", "/files/huge.xml"}) {
        SCOPED_TRACE(feed);
        YSmartPtr<YUpdater> updater = make(controller_, feed);
        controller_->calls.clear();
        check(false, updater);
        EXPECT_EQ(controller_->calls, (std::vector<std::string>{"checking", "error 2000", "show"}));
        check(true, updater);
        EXPECT_EQ(controller_->calls.size(), 3u);
        EXPECT_EQ(updater->state(), 0);
    }
}

// A skipped build stays quiet in silent checks only; the next build is offered; the skip is
// looked at only after the package attributes were found.
TEST_F(UpdaterTest, SkippedBuild)
{
    serve(*server_, "feed.xml", feedOf(packageAttributes("package.bin", "pkg")));
    check(false);
    controller_->calls.clear();
    updater_->skipVersion();
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"setSkipped 1200"}));
    EXPECT_EQ(updater_->state(), 0);
    LogCapture log;
    check(true);
    EXPECT_EQ(controller_->calls.size(), 1u);
    EXPECT_TRUE(log.contains("Updater", kDebug, "skipped version."));
    check(false);
    EXPECT_TRUE(controller_->has("newUpdate 2.0 (1200) / 1.9 (1199)"));
    updater_->cancelAllOperations();
    serve(*server_, "feed.xml", feedOf(packageAttributes("package.bin", "pkg", 1201)));
    controller_->calls.clear();
    check(true);
    EXPECT_TRUE(controller_->has("newUpdate 2.0 (1201) / 1.9 (1199)"));
    updater_->cancelAllOperations();
    serve(*server_, "feed.xml", feedOf("url=\"x\" length=\"3\" sparkle:version=\"1200\" sparkle:shortVersionString=\"2.0\""));
    controller_->calls.clear();
    check(true);
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"error 2003", "show"}));
}

// The notes' body reaches the controller; a failed or oversized download gives the fixed text;
// neither changes the state.
TEST_F(UpdaterTest, ReleaseNotes)
{
    serve(*server_, "notes.html", "<h1>Neu</h1><p>Grüße</p>");
    serve(*server_, "huge.html", std::string(kYUpdaterMaxTextBody + 1, 'x'));
    const std::string attributes = packageAttributes("package.bin", "pkg");
    const std::pair<std::string, std::string> cases[] = {
        {"/files/notes.html", "changelog <h1>Neu</h1><p>Grüße</p>"},
        {"/missing", "changelog Release notes download failed."},
        {"/files/huge.html", "changelog Release notes download failed."},
    };
    for (const auto& [link, expected] : cases) {
        SCOPED_TRACE(link);
        serve(*server_, "feed.xml",
              feedOf(attributes, "<sparkle:releaseNotesLink>" + url(*server_, link) + "</sparkle:releaseNotesLink>"));
        controller_->calls.clear();
        check(false);
        EXPECT_EQ(controller_->only("changelog"), std::vector<std::string>{expected});
        EXPECT_EQ(updater_->state(), 2);
        updater_->cancelAllOperations();
    }
}

// A package signed over its digest (with line breaks every 76 characters in the signature) is
// stored in the private data folder and offered for install; the progress starts at once and
// ends at the full size.
TEST_F(UpdaterTest, VerifiedPackageIsStoredAndReady)
{
    const std::string package = patternOf(200000);
    serve(*server_, "halvane-2.0.tar.gz", package);
    const std::string attributes = "url=\"" + url(*server_, "/files/halvane-2.0.tar.gz") +
                                   "\" length=\"200000\" sparkle:version=\"1200\" sparkle:shortVersionString=\"2.0\""
                                   " sparkle:dsaSignature=\"" + wrapped(Signer::shared().sign(package)) + "\"";
    controller_->calls.clear();
    download(attributes);
    EXPECT_EQ(updater_->state(), 4);
    const std::vector<std::string> progress = controller_->only("progress");
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front().rfind("progress ", 0), 0u);
    EXPECT_EQ(progress.front().substr(progress.front().rfind(' ')), " 200000");
    EXPECT_EQ(progress.back(), "progress 200000 200000");
    const std::vector<std::string>& calls = controller_->calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"progress 200000 200000", "show", "ready"}));
    EXPECT_TRUE(controller_->has("downloading"));
    const std::string path = dataFolder() + "/halvane-2.0.tar.gz";
    EXPECT_EQ(utf8(updater_->packagePath()), path);
    EXPECT_EQ(readWhole(path), package);
    struct stat info {};
    ASSERT_EQ(stat(dataFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    YSmartPtr<InstallRecorder> installer = YMake<InstallRecorder>();
    updater_->applyHandlers.addSynchronous(installer.get(), &InstallRecorder::install);
    updater_->applyUpdate();
    EXPECT_EQ(installer->paths, std::vector<std::string>{path});
    EXPECT_EQ(updater_->state(), 0);
    updater_->reportInstallFailure();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), (std::vector<std::string>{"error 2007", "show"}));
}

// Without a UI controller the install handlers get the path as soon as the package is stored.
TEST_F(UpdaterTest, WithoutControllerTheHandlersGetThePathAtOnce)
{
    updater_ = make(nullptr);
    YSmartPtr<InstallRecorder> installer = YMake<InstallRecorder>();
    updater_->applyHandlers.addSynchronous(installer.get(), &InstallRecorder::install);
    download(packageAttributes("package.bin", "the package"));
    EXPECT_EQ(installer->paths, std::vector<std::string>{dataFolder() + "/package.bin"});
    EXPECT_EQ(updater_->state(), 0);
}

// What keeps a package from being stored: a bad signature (over the package itself, or none
// that decodes, or no key), a failed download, a folder that cannot be had or a path that cannot
// be written; each reports its error and ends idle.
TEST_F(UpdaterTest, PackageFailures)
{
    const std::string package = patternOf(5000);
    const std::string base = "length=\"5000\" sparkle:version=\"1200\" sparkle:shortVersionString=\"2.0\" ";
    serve(*server_, "package.bin", package);
    const std::string at = "url=\"" + url(*server_, "/files/package.bin") + "\" " + base;
    const std::pair<std::string, int> cases[] = {
        {at + "sparkle:dsaSignature=\"" + Signer::shared().signPackageItself(package) + "\"", 2006},
        {at + "sparkle:dsaSignature=\"!!!!\"", 2006},
        {"url=\"" + url(*server_, "/missing") + "\" " + base + "sparkle:dsaSignature=\"x\"", 2004},
        {"url=\"" + url(*server_, "/reset/package.bin") + "\" " + base + "sparkle:dsaSignature=\"x\"", 2004},
    };
    for (const auto& [attributes, code] : cases) {
        SCOPED_TRACE(code);
        controller_->calls.clear();
        download(attributes);
        EXPECT_EQ(updater_->state(), 0);
        EXPECT_EQ(controller_->only("error"), std::vector<std::string>{"error " + std::to_string(code)});
        EXPECT_FALSE(std::filesystem::exists(dataFolder() + "/package.bin"));
    }
    // No key built in: every signature fails.
    updater_->setPublicKey(str(""));
    controller_->calls.clear();
    download(packageAttributes("package.bin", package));
    EXPECT_EQ(controller_->only("error"), std::vector<std::string>{"error 2006"});
    updater_->setPublicKey(str(Signer::shared().publicKey()));

    // The path is taken by a folder: the write fails and nothing there is lost.
    std::filesystem::create_directories(dataFolder() + "/package.bin/kept");
    controller_->calls.clear();
    download(packageAttributes("package.bin", package));
    EXPECT_EQ(controller_->only("error"), std::vector<std::string>{"error 2005"});
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() + "/package.bin/kept"));

    // The data folder cannot be made: 2005 before anything is downloaded.
    const std::string blocked = testHome() + "/blocked";
    writeFileAt(blocked, "a file");
    setenv("XDG_DATA_HOME", (blocked + "/share").c_str(), 1);
    serve(*server_, "feed.xml", feedOf(packageAttributes("package.bin", package)));
    check(false);
    const size_t requestsBefore = requests(*server_).size();
    controller_->calls.clear();
    updater_->downloadUpdate();
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"error 2005", "show"}));
    EXPECT_EQ(updater_->state(), 0);
    EXPECT_EQ(requests(*server_).size(), requestsBefore);
}

// Feed, notes and package come over https only: an http address of any of them, or a redirect
// from https to http, is refused before anything goes to the plain server; redirects within
// https are followed.
TEST_F(UpdaterTest, OnlyHttpsAddressesAndRedirectsAreFollowed)
{
    std::unique_ptr<TestDaemon> plain = startUpdateServer("updater-plain");
    ASSERT_TRUE(plain);
    const std::string package = "the package";
    const std::string attributes = packageAttributes("package.bin", package);
    serve(*plain, "package.bin", package);
    serve(*plain, "notes.html", "<p>plain</p>");
    serve(*server_, "notes.html", "<p>secure</p>");
    auto redirectTo = [&](const std::string& target) { return url(*server_, "/redirect-to?location=" + target); };
    const std::string plainNotes = "<sparkle:releaseNotesLink>" + url(*plain, "/files/notes.html") +
                                   "</sparkle:releaseNotesLink>";
    std::string plainPackage = attributes;
    plainPackage.replace(plainPackage.find(url(*server_, "/")), url(*server_, "/").size(), url(*plain, "/"));
    serve(*plain, "feed.xml", feedOf(attributes));
    serve(*server_, "plain-notes.xml", feedOf(attributes, plainNotes));
    serve(*server_, "plain-package.xml", feedOf(plainPackage));
    serve(*server_, "feed.xml", feedOf(attributes));
    const struct {
        const char* name;
        std::string feed;
        std::vector<std::string> calls;
    } cases[] = {
        {"feed over http", url(*plain, "/files/feed.xml"), {"checking", "error 2008", "show"}},
        {"feed redirected to http", redirectTo(url(*plain, "/files/feed.xml")), {"checking", "error 2000", "show"}},
        {"package over http", url(*server_, "/files/plain-package.xml"), {"checking", "error 2008", "show"}},
        {"notes over http", url(*server_, "/files/plain-notes.xml"),
         {"checking", "newUpdate 2.0 (1200) / 1.9 (1199)", "show", "changelog Release notes download failed."}},
        {"feed redirected within https", url(*server_, "/redirect/feed.xml"),
         {"checking", "newUpdate 2.0 (1200) / 1.9 (1199)", "show", "changelog No release notes available."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<YUpdater> updater = make(controller_, "/");
        updater->setAppcastURL(str(c.feed));
        controller_->calls.clear();
        check(false, updater);
        EXPECT_EQ(controller_->calls, c.calls);
        updater->cancelAllOperations();
    }
    // A package download redirected to http fails as a download.
    controller_->calls.clear();
    download("url=\"" + redirectTo(url(*plain, "/files/package.bin")) + "\" length=\"11\" sparkle:version=\"1200\" "
             "sparkle:shortVersionString=\"2.0\" sparkle:dsaSignature=\"" + Signer::shared().sign(package) + "\"");
    EXPECT_EQ(controller_->only("error"), std::vector<std::string>{"error 2004"});
    EXPECT_FALSE(std::filesystem::exists(dataFolder() + "/package.bin"));
    EXPECT_TRUE(requests(*plain).empty()) << requests(*plain).front();
}

TEST(UpdaterPackageName, OnlyPlainNamesAreKept)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://h:80/a/halvane-2.0_1.tar.gz", "halvane-2.0_1.tar.gz"},
        {"http://h/a/b.zip?name=/x/y#z", "b.zip"},
        {"http://h/a/..", "update"},
        {"http://h/a/%2e%2e", "update"},
        {"http://h/a/", "update"},
        {"http://h", "update"},
        {"http://h/a/.hidden", "update"},
        {"http://h/a/na%20me", "update"},
        {"http://h/a/a b", "update"},
        {"../../etc/passwd", "passwd"},
        {"plain-name", "plain-name"},
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(utf8(YUpdater::packageFileName(str(address))), name) << address;
}

// The signature check against openssl's signatures: line breaks, "=", blanks and characters
// outside the alphabet are skipped; anything else fails.
TEST(UpdaterSignature, VerifiesOpensslSignaturesOnly)
{
    HALVANE_REQUIRE_TOOL("openssl");
    ASSERT_TRUE(Signer::shared().ready());
    const std::string package = patternOf(10000);
    const std::string good = Signer::shared().sign(package);
    std::string noisy;
    for (size_t i = 0; i < good.size(); ++i) noisy += std::string(i % 9 == 0 ? " *" : "") + good[i];
    std::string unpadded = good;
    unpadded.erase(std::remove(unpadded.begin(), unpadded.end(), '='), unpadded.end());
    const YSmartPtr<YString> key = str(Signer::shared().publicKey());
    const YSmartPtr<YData> data = YData::dataWithBytes(package.data(), package.size());
    const std::string tampered = "x" + package.substr(1);
    const struct {
        const char* name;
        std::string signature;
        bool valid;
    } cases[] = {
        {"plain", good, true},
        {"76 columns", wrapped(good), true},
        {"CRLF", "\r\n" + good + "\r\n", true},
        {"no padding", unpadded, true},
        {"blanks and stars", noisy, true},
        {"over the package itself", Signer::shared().signPackageItself(package), false},
        {"cut", good.substr(0, good.size() / 2), false},
        {"empty", "", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(YUpdater::verifyUpdateSignature(data, str(each.signature), key), each.valid) << each.name;
    EXPECT_FALSE(YUpdater::verifyUpdateSignature(YData::dataWithBytes(tampered.data(), tampered.size()),
                                                 str(good), key));
    EXPECT_FALSE(YUpdater::verifyUpdateSignature(data, nullptr, key));
    for (const char* badKey : {"", "not a key", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"})
        EXPECT_FALSE(YUpdater::verifyUpdateSignature(data, str(good), str(badKey))) << badKey;
}

// The states: the wrong state for a call logs the mismatch and returns to idle; a second
// interactive check only brings the window forward; an interactive check during a silent one
// does nothing; switching automatic checks off stops the downloads.
TEST_F(UpdaterTest, StateRules)
{
    serve(*server_, "feed.xml", feedOf(packageAttributes("package.bin", "pkg")));
    LogCapture log;
    updater_->downloadUpdate();
    EXPECT_TRUE(log.contains("Updater", kDebug, "state mismatch (0)."));
    updater_->skipVersion();
    EXPECT_TRUE(controller_->calls.empty());

    YSmartPtr<YUpdater> stalled = make(controller_, "/stall/feed.xml");
    controller_->calls.clear();
    stalled->checkForUpdates(false);
    ASSERT_EQ(stalled->state(), 1);
    ASSERT_TRUE(pumpUntil([&] { return !requests(*server_).empty(); }, kBound));
    stalled->checkForUpdates(false);
    stalled->checkForUpdates(true);
    EXPECT_EQ(controller_->calls, (std::vector<std::string>{"checking", "show", "show"}));
    // No package address is known while the feed is read.
    log.clear();
    stalled->downloadUpdate();
    EXPECT_TRUE(log.contains("Updater", kDebug, "state mismatch (1)."));
    EXPECT_EQ(stalled->state(), 0);
    // The server's releases are not addressed: the stalled feed takes this one before the next
    // stalled request starts, or that one's reply could take it and end its check at once.
    release(*server_);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Updater", kDebug, "appcast fetched."); }, kBound));

    YSmartPtr<YUpdater> silent = make(controller_, "/stall/feed.xml");
    controller_->calls.clear();
    silent->checkForUpdates(true);
    ASSERT_TRUE(pumpUntil([&] { return requests(*server_).size() >= 3; }, kBound));
    silent->checkForUpdates(false);
    EXPECT_TRUE(controller_->calls.empty());
    silent->setAutoCheck(true);
    silent->setAutoCheck(false);
    EXPECT_EQ(silent->state(), 0);
    release(*server_);
    pumpPending();
    EXPECT_TRUE(controller_->calls.empty());
    EXPECT_EQ(silent->state(), 0);
}

// Progress goes to the controller at most every half second of the test clock, the first at
// once; the server hands the package over in thirds.
TEST_F(UpdaterTest, ProgressIsThrottled)
{
    FakeClock clock;
    const std::string package = patternOf(6000);
    serve(*server_, "gated.bin", package);
    std::string attributes = packageAttributes("gated.bin", package);
    attributes.replace(attributes.find("/files/"), 7, "/gated/");
    serve(*server_, "feed.xml", feedOf(attributes));
    check(false);
    controller_->calls.clear();
    updater_->downloadUpdate();
    ASSERT_TRUE(pumpUntil([&] { return !controller_->only("progress").empty(); }, kBound));
    EXPECT_EQ(controller_->only("progress"), std::vector<std::string>{"progress 2000 6000"});
    clock.advanceSeconds(0.4);
    release(*server_);
    ASSERT_TRUE(pumpUntil([&] { return updater_->packageBytes() == 4000; }, kBound));
    EXPECT_EQ(controller_->only("progress").size(), 1u);
    clock.advanceSeconds(0.2);
    release(*server_);
    ASSERT_TRUE(pumpUntil([&] { return updater_->state() != 3; }, kBound));
    EXPECT_EQ(controller_->only("progress"),
              (std::vector<std::string>{"progress 2000 6000", "progress 6000 6000", "progress 6000 6000"}));
    EXPECT_EQ(updater_->state(), 4);
}

// The timers on the test clock: the first check after 30 seconds, then one every interval (never
// below 30); an interactive check in the first 30 seconds takes the silent one's place.
TEST_F(UpdaterTest, ChecksRunOnTimers)
{
    FakeClock clock;
    serve(*server_, "feed.xml", feedOf("sparkle:version=\"1199\" sparkle:shortVersionString=\"1.9\""));
    LogCapture log;
    updater_->setCheckInterval(10);
    EXPECT_EQ(updater_->checkInterval(), 30);
    updater_->setCheckInterval(3600);
    updater_->setAutoCheck(true);
    EXPECT_TRUE(log.contains("Updater", kDebug, "scheduling first check in 30 seconds."));
    clock.advanceSeconds(29.9);
    pumpPending();
    EXPECT_FALSE(log.contains("Updater", kDebug, "first check timer fired."));
    clock.advanceSeconds(0.2);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Updater", kDebug, "checking for updates, silent: 1."); }, kBound));
    EXPECT_TRUE(log.contains("Updater", kDebug, "first check timer fired."));
    EXPECT_TRUE(log.contains("Updater", kDebug, "scheduling next check in 3600 seconds."));
    ASSERT_TRUE(pumpUntil([&] { return updater_->state() == 0; }, kBound));
    EXPECT_EQ(requests(*server_).size(), 1u);
    log.clear();
    clock.advanceSeconds(3600);
    pumpPending();
    EXPECT_FALSE(log.contains("Updater", kDebug, "check timer fired."));
    // A timer is due once the clock has passed its time.
    clock.advanceSeconds(0.1);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Updater", kDebug, "check timer fired."); }, kBound));
    EXPECT_TRUE(log.contains("Updater", kDebug, "scheduling next check in 3600 seconds."));
    ASSERT_TRUE(pumpUntil([&] { return requests(*server_).size() == 2 && updater_->state() == 0; }, kBound));
    EXPECT_TRUE(controller_->calls.empty());

    // A new address starts over; an interactive check in the first 30 seconds replaces the
    // silent one, whose timer then only schedules the next.
    updater_->setAppcastURL(str(url(*server_, "/redirect/feed.xml")));
    EXPECT_EQ(controller_->calls, std::vector<std::string>{"appcastURLChanged"});
    clock.advanceSeconds(5);
    check(false);
    // The redirect and its target.
    EXPECT_EQ(requests(*server_).size(), 4u);
    log.clear();
    clock.advanceSeconds(25.1);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("Updater", kDebug, "first check timer fired."); }, kBound));
    EXPECT_TRUE(log.contains("Updater", kDebug, "scheduling next check in 3600 seconds."));
    EXPECT_FALSE(log.contains("Updater", kDebug, "checking for updates"));
    updater_->setAutoCheck(false);
    EXPECT_TRUE(log.contains("Updater", kDebug, "stopping check timer."));
    log.clear();
    clock.advanceSeconds(7200);
    pumpPending();
    EXPECT_FALSE(log.contains("Updater", kDebug, "check timer fired."));
}

} // namespace
