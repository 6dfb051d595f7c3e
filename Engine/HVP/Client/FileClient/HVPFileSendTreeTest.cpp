// The send side of a transfer session: the messages a local tree becomes, read back by the
// channel's Python coder (Tests/HVPAgent/file_tool.py), and a tree sent into the receive side
// compared with the original by Python's filecmp and os.lstat.

#include "Engine/HVP/Client/FileClient/HVPFileSendTree.h"

#include "Engine/HVP/Client/FileClient/HVPFileReceiveTree.h"
#include "Engine/HVP/Protocol/File/HVPFileProto.h"
#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Works in a per-process temporary folder with "source" to send from and "copy" to receive into.
// sendAll records the coded messages in messages_, which summaries and replay then read in two
// independent ways: through the Python coder and through the C++ decoders.
class HVPFileSendTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = fs::path(testing::TempDir()) / ("send-tree-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "source");
        fs::create_directories(base_ / "copy");
    }
    void TearDown() override
    {
        // Folders a test made read-only would stop remove_all from deleting their contents. Links
        // are skipped because is_directory and permissions both follow them, and the change would
        // land on the target.
        for (auto& entry : fs::recursive_directory_iterator(base_))
            if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(base_);
    }
    // A sink given by the test replaces the recording one, so it must fill messages_ itself if
    // summaries is to be used afterwards. Messages pile up over several calls until the test
    // clears them.
    YResult sendAll(const fs::path& path, HVPFileSendTree::Sink sink = nullptr)
    {
        if (!sink)
            sink = [this](const uint8_t* bytes, uint64_t length) {
                messages_.emplace_back(bytes, bytes + length);
                return 0;
            };
        // The job id 7 is the second column in every expected summary.
        HVPFileSendTree tree(7, sink);
        return tree.sendItem(path.string());
    }
    // The messages as the Python coder reads them: type, kind, size and data length.
    std::vector<std::string> summaries()
    {
        const std::string file = (base_ / "messages.txt").string();
        {
            // The inner scope closes the stream, so the lines are on disk before the Python tool
            // opens the file.
            std::ofstream lines(file);
            for (const auto& message : messages_) lines << halvane::test::hex(message.data(), message.size()) << "\n";
        }
        const std::string tool = halvane::test::sourcePath("Tests/HVPAgent/file_tool.py").string();
        // A field the message lacks prints as an empty string, which leaves doubled spaces in the
        // expected lines. Data arrives as hex, so its length is halved to count bytes.
        const std::string script = "import json,sys\nfor line in sys.stdin:\n r=json.loads(line)\n"
                                   " print(r['type'],r['id'],r.get('kind',''),r.get('size',''),len(r.get('data',''))//2)\n";
        std::ofstream(base_ / "summary.py") << script;
        std::istringstream lines(halvane::test::commandOutput("python3 '" + tool + "' decode-lines '" + file + "' | python3 '" +
                                                              (base_ / "summary.py").string() + "'"));
        std::vector<std::string> out;
        for (std::string line; std::getline(lines, line);) out.push_back(line);
        return out;
    }
    // The messages replayed into a receive tree, as the session's dispatcher would.
    YResult replay(HVPFileReceiveTree* tree)
    {
        // Each step runs only while the result is still 0, so a failed envelope or decode reaches
        // the check at the end of the loop without touching the tree.
        for (const auto& message : messages_) {
            YReadByteBuffer reader(message.data(), message.size());
            uint8_t type = 0;
            int64_t id = 0;
            YResult result = HVPFileReadEnvelope(&reader, &type, &id);
            if (type == kHVPFileSessionCreateItem) {
                HVPFileMsgSessionCreateItem item;
                if (result == 0) result = item.decode(&reader);
                if (result == 0 && item.kind == HVPFileMsgSessionCreateItem::kFolder)
                    result = tree->createFolder(item.name.get(), item.attributes.get());
                else if (result == 0 && item.kind == HVPFileMsgSessionCreateItem::kFile)
                    result = tree->createFile(item.name.get(), item.size, item.attributes.get());
                else if (result == 0)
                    result = tree->createLink(item.name.get(), item.linkTarget.get(), item.attributes.get());
            } else if (type == kHVPFileSessionFileData) {
                HVPFileMsgSessionFileData data;
                if (result == 0) result = data.decode(&reader);
                if (result == 0) result = tree->writeData(data.data, data.length);
            } else if (type == kHVPFileSessionLevelUp) {
                if (result == 0) result = tree->levelUp();
            }
            if (result != 0) return result;
        }
        // Reached only when each message was accepted; a failure returns earlier and leaves the
        // tree as it stood.
        tree->finish();
        return 0;
    }

    fs::path base_;
    std::vector<std::vector<uint8_t>> messages_;
};

} // namespace

TEST_F(HVPFileSendTreeTest, ItemsBecomeCreateDataAndLevelUpMessages)
{
    HALVANE_REQUIRE_TOOL("python3");
    fs::create_directories(base_ / "source" / "empty");
    std::ofstream(base_ / "source" / "zero").close();
    std::ofstream(base_ / "source" / "big") << std::string(600000, 'b');
    struct Case {
        const char* item;
        std::vector<std::string> messages;
    };
    // Columns are type, id, kind, size and data bytes. In the message a folder is kind 2 and a
    // file kind 0, unlike the observer's numbering, where a folder is 0 and a file 1. The empty
    // file yields no data message, and 600000 bytes split into 262144 + 262144 + 75712.
    const Case cases[] = {
        {"empty", {"66 7 2  0", "68 7   0"}},
        {"zero", {"66 7 0 0 0"}},
        {"big", {"66 7 0 600000 0", "67 7   262144", "67 7   262144", "67 7   75712"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Without this the second case would also see the messages of the first.
        messages_.clear();
        ASSERT_EQ(sendAll(base_ / "source" / c.item), 0);
        EXPECT_EQ(summaries(), c.messages);
    }
}

// Folders (one read-only), files, links (one dangling) and an empty file arrive equal.
TEST_F(HVPFileSendTreeTest, ATreeSentIntoTheReceiveSideArrivesEqual)
{
    HALVANE_REQUIRE_TOOL("python3");
    const fs::path top = base_ / "source" / "top";
    fs::create_directories(top / "ro" / "inner");
    fs::create_directories(top / "empty");
    std::ofstream(top / "a.txt") << "alpha";
    std::ofstream(top / "ro" / "b.bin") << std::string(300000, 'x');
    std::ofstream(top / "ro" / "inner" / "zero").close();
    fs::create_symlink("../a.txt", top / "ro" / "link");
    fs::create_symlink("/nowhere/at/all", top / "dangling");
    fs::permissions(top / "a.txt", fs::perms(0640));
    // Set last, because nothing could be created inside the folder once it is read-only.
    fs::permissions(top / "ro", fs::perms(0555));
    ASSERT_EQ(sendAll(top), 0);

    HVPFileReceiveTree tree;
    ASSERT_EQ(tree.open((base_ / "copy").string()), 0);
    ASSERT_EQ(replay(&tree), 0);
    // Walks both trees in step. shallow=False compares file bytes rather than size and date, and
    // the slice [1:] holds the mismatched and unreadable names, which must both be empty. lstat
    // looks at links themselves, so the dangling one is compared by its target text. Dates are
    // compared in whole seconds.
    const std::string script =
        "import filecmp,os,stat,sys\n"
        "def same(a,b):\n"
        " c=filecmp.dircmp(a,b)\n"
        " assert not (c.left_only or c.right_only or c.funny_files), (a,c.left_only,c.right_only,c.funny_files)\n"
        " assert filecmp.cmpfiles(a,b,c.common_files,shallow=False)[1:] == ([],[]), a\n"
        " for n in c.common:\n"
        "  x,y=os.lstat(os.path.join(a,n)),os.lstat(os.path.join(b,n))\n"
        "  assert stat.S_IFMT(x.st_mode)==stat.S_IFMT(y.st_mode), n\n"
        "  if stat.S_ISLNK(x.st_mode):\n"
        "   assert os.readlink(os.path.join(a,n))==os.readlink(os.path.join(b,n)), n\n"
        "  else:\n"
        "   assert stat.S_IMODE(x.st_mode)==stat.S_IMODE(y.st_mode), (n,oct(x.st_mode),oct(y.st_mode))\n"
        "   assert int(x.st_mtime)==int(y.st_mtime), n\n"
        " for n in c.common_dirs:\n"
        "  if not os.path.islink(os.path.join(a,n)): same(os.path.join(a,n),os.path.join(b,n))\n"
        "same(sys.argv[1],sys.argv[2])\nprint('same')\n";
    std::ofstream(base_ / "same.py") << script;
    // Standard error is merged in, so a failed Python assertion shows up in the test's message.
    EXPECT_EQ(halvane::test::commandOutput("python3 '" + (base_ / "same.py").string() + "' '" + top.string() + "' '" +
                                           (base_ / "copy" / "top").string() + "' 2>&1"),
              "same\n");
}

// A file cut while it is read ends its item with -1 after the bytes it still had, and no empty
// data message goes out.
TEST_F(HVPFileSendTreeTest, AFileThatShrinksWhileSentEndsItsItem)
{
    HALVANE_REQUIRE_TOOL("python3");
    const fs::path file = base_ / "source" / "shrinking";
    std::ofstream(file) << std::string(600000, 's');
    YResult result = sendAll(file, [&](const uint8_t* bytes, uint64_t length) {
        messages_.emplace_back(bytes, bytes + length);
        // The first byte of a coded message is its type. The cut happens once the first chunk has
        // been read and coded, so that chunk is still full; cutting again to 300000 on the next
        // data message changes nothing.
        if (bytes[0] == kHVPFileSessionFileData) fs::resize_file(file, 300000);
        return 0;
    });
    EXPECT_EQ(result, -1);
    // The second read asks for 262144 bytes but finds 300000 - 262144 = 37856. The third finds
    // none, which gives the -1. The create-item still carries the 600000 announced at the start.
    EXPECT_EQ(summaries(), (std::vector<std::string>{"66 7 0 600000 0", "67 7   262144", "67 7   37856"}));
}
