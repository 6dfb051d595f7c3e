#pragma once
// Helpers of the cloud keychain's tests: signed-in storages on the fake files API with cloud
// keychains over them, recorders of the keychain's events, and Python (hashlib, the
// cryptography package's AES-256-ECB and plistlib) as another computer sharing the keychain.

#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudCrypto.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/CloudStorageTestSupport.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include "RizuDuvadudova/YDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::keychain_cloud {

using gs::str;
using gs::utf8;

// Every state the keychain reported, in order.
class CloudStates : public YObject {
public:
    void bind(YKeychainCloud* keychain) { keychain->stateChanged.addSynchronous(this, &CloudStates::changed); }
    void changed(MKeychainCloud* keychain) { states.push_back(keychain->state()); }
    std::vector<YKeychainCloudState> states;
};

// Every item the keychain reported as applied from the cloud.
class CloudItems : public YObject {
public:
    void bind(YKeychainCloud* keychain) { keychain->itemChanged.addSynchronous(this, &CloudItems::changed); }
    void changed(MKeychainCloud*, YDictionary* item) { items.push_back(item); }
    std::vector<YSmartPtr<YDictionary>> items;
};

// The Python side. Its input file is a JSON dictionary (the script reads it as `a`); the tree of
// the service is a["tree"]. Helpers: key(password), ecb(key, bytes, encrypt), block(bytes) and
// unblock(bytes) for the zigzag-varint blocks, info(password, content key) for the bytes of an
// info file and item(content key, dictionary, secret) for those of an item file.
inline const char* const kKeychainCloudPythonPrelude =
    "import hashlib, json, os, plistlib, re, sys\n"
    "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
    "a = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
    "def key(p): return hashlib.pbkdf2_hmac(\"sha256\", p.encode(), b\"tarny\", 5000, 32)\n"
    "def ecb(k, data, enc):\n"
    "    c = Cipher(algorithms.AES(k), modes.ECB())\n"
    "    x = c.encryptor() if enc else c.decryptor()\n"
    "    return x.update(data) + x.finalize()\n"
    "def varint(n):\n"
    "    n, out = n * 2, b\"\"\n"
    "    while True:\n"
    "        b = n & 0x7F\n"
    "        n >>= 7\n"
    "        if n == 0: return out + bytes([b])\n"
    "        out += bytes([b | 0x80])\n"
    "def block(b): return varint(len(b)) + b\n"
    "def unblock(p):\n"
    "    n, shift, i = 0, 0, 0\n"
    "    while True:\n"
    "        n |= (p[i] & 0x7F) << shift\n"
    "        shift += 7\n"
    "        i += 1\n"
    "        if p[i - 1] < 0x80: break\n"
    "    n >>= 1\n"
    "    return p[i:i + n], i + n\n"
    "def fill(p): return p + os.urandom(-len(p) % 16)\n"
    "MARKER = bytes.fromhex(a[\"marker\"])\n"
    "def info(password, content, version=1, keytype=\"aes256\"):\n"
    "    secret = ecb(key(password), fill(block(MARKER) + block(content)), True)\n"
    "    return plistlib.dumps({\"version\": version, \"keytype\": keytype, \"secret\": secret}, fmt=plistlib.FMT_BINARY)\n"
    "def item(content, d, secret):\n"
    "    d = dict(d)\n"
    "    if secret is not None:\n"
    "        d[\"data\"] = ecb(content, fill(block(secret)), True)\n"
    "        d[\"isEncrypted\"] = True\n"
    "    return plistlib.dumps(d, fmt=plistlib.FMT_BINARY)\n"
    "def tree(name): return open(os.path.join(a[\"tree\"], name), \"rb\").read()\n"
    "def items(): return sorted(n for n in os.listdir(a[\"tree\"]) if n.endswith(\".credentials\"))\n";

// Cloud keychains over storages of the fake service, one per computer.
class KeychainCloudTest : public cloud::StorageSessionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE(trimmed(runPython("import cryptography\nprint(1)\n", {})) == "1",
                        "python3-cryptography is missing");
        cloud::StorageSessionTest::SetUp();
    }
    void TearDown() override
    {
        keychains_.clear();
        cloud::StorageSessionTest::TearDown();
    }

    // A storage of top_/<name> over the session, enabled and in step.
    YCloudFileStorageDropbox* syncedStorage(const char* name, HVGSConnection* session)
    {
        YCloudFileStorageDropbox* storage = makeStorage(top_ / name, session);
        storage->setEnabled(true, nullptr);
        EXPECT_TRUE(inStep(storage));
        return storage;
    }
    // A cloud keychain over the local keychain with the storage's root as its folder.
    YKeychainCloud* cloudKeychain(YKeychain* local, YCloudFileStorage* storage)
    {
        YSmartPtr<YKeychainCloud> keychain = YMake<YKeychainCloud>(local);
        if (storage) keychain->setStorage(storage, str("/"));
        keychains_.push_back(keychain);
        return keychain.get();
    }

    // The script's output, after the prelude, with `extra` (a JSON object's members, without
    // braces) added to its input.
    std::string python(const std::string& body, const std::string& extra = "") const
    {
        const std::string input = "{\"tree\": \"" + treeFolder() + "\", \"marker\": \"" + markerHex() + "\"" +
                                  (extra.empty() ? "" : ", " + extra) + "}";
        return trimmed(runPython(std::string(kKeychainCloudPythonPrelude) + body,
                                 std::vector<uint8_t>(input.begin(), input.end())));
    }
    // Files that Python makes as another computer ("name hex" lines), uploaded by that
    // computer's session.
    void uploadFromPython(HVGSConnection* other, const std::string& body, const std::string& extra = "")
    {
        std::istringstream lines(python(body, extra));
        for (std::string name, hexBytes; lines >> name >> hexBytes;) {
            const std::vector<uint8_t> bytes = fromHex(hexBytes);
            const std::string data(bytes.begin(), bytes.end());
            cloud(other, "upload", ("/" + name).c_str(), &data);
        }
    }
    // The cloud holds one item, under another name than `name`. The names are read once: the
    // service replaces a file by removing the old one, so two reads can see two states.
    bool onlyItemOtherThan(const std::string& name) const
    {
        const std::vector<std::string> names = cloudItemNames();
        return names.size() == 1 && names[0] != name;
    }
    // The item files in the service's root, by name.
    std::vector<std::string> cloudItemNames() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(treeFolder(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 12 && name.compare(name.size() - 12, 12, ".credentials") == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    bool cloudItemCountIs(size_t count) const
    {
        return pumpUntil([&] { return cloudItemNames().size() == count; }, gs::kBound);
    }
    std::string treeFolder() const { return service_->folder() + "/tree"; }
    static std::string markerHex()
    {
        YSmartPtr<YData> marker = YKeychainCloudCrypto::marker();
        return hex(marker->bytes(), marker->length());
    }

    std::vector<YSmartPtr<YKeychainCloud>> keychains_;
};

// An item's attributes and secret as the server list writes them for an entry.
inline YSmartPtr<YMutableDictionary> entryItem(const char* service, const char* label, const char* account)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(str(kYKeychainClassGenericPassword), str(kYKeychainClass));
    item->setObjectForKey(str(service), str(kYKeychainService));
    if (label) item->setObjectForKey(str(label), str(kYKeychainLabel));
    if (account) item->setObjectForKey(str(account), str(kYKeychainAccount));
    return item;
}

inline std::string secretOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "<null>";
}

} // namespace halvane::test::keychain_cloud
