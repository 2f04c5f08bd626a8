#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "kep_test_util.h"
#include "qelt.h"
#include "sealkit.h"

namespace {

class QeltTest : public ::testing::Test {
protected:
    void TearDown() override { VloxFinalizeEx(); }
    std::string primary() const { return dir.file("ks/keystore.txt"); }
    std::string backup() const { return dir.file("ks/keystorebackup.txt"); }
    int init() { return KEP_QELT_InitDefault(primary().c_str(), backup().c_str()); }

    std::string seal(const std::string& plain) {
        int room = 0;
        EXPECT_EQ(KEP_QELT_GetEncryptKeyLen(static_cast<unsigned>(plain.size()), &room), VLOX_OK);
        std::vector<char> out(static_cast<size_t>(room));
        int len = room;
        EXPECT_EQ(KEP_QELT_EncryptKey(plain.data(), static_cast<unsigned>(plain.size()), out.data(), &len, 1), VLOX_OK);
        return std::string(out.data(), static_cast<size_t>(len));
    }
    int open(const std::string& text, std::string& plain) {
        std::vector<char> out(text.size() + 1, 0);
        int rc = KEP_QELT_DecryptKey(text.c_str(), static_cast<unsigned>(text.size()), out.data(), 1);
        plain = out.data();
        return rc;
    }

    kep::test::TempDir dir{"qelt"};
};

TEST_F(QeltTest, FirstStartCreatesOwnerOnlyKeyStoreAndKeepsTheKey) {
    ASSERT_EQ(init(), VLOX_OK);
    for (const std::string& f : {primary(), backup()}) {
        struct stat st;
        ASSERT_EQ(stat(f.c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    struct stat ds;
    ASSERT_EQ(stat(dir.file("ks").c_str(), &ds), 0);
    EXPECT_EQ(ds.st_mode & 0077, 0u);

    std::string text = seal("link-key-123");
    std::string plain;
    ASSERT_EQ(open(text, plain), VLOX_OK);
    EXPECT_EQ(plain, "link-key-123");

    // A restart reads the same root key: old texts still open.
    ASSERT_EQ(VloxFinalizeEx(), VLOX_OK);
    EXPECT_EQ(open(text, plain), VLOX_ERR_NOT_INIT);
    ASSERT_EQ(init(), VLOX_OK);
    ASSERT_EQ(open(text, plain), VLOX_OK);
    EXPECT_EQ(plain, "link-key-123");
}

TEST_F(QeltTest, DamagedPrimaryIsRestoredFromBackupAndBothDamagedIsRefused) {
    ASSERT_EQ(init(), VLOX_OK);
    std::string text = seal("secret");
    VloxFinalizeEx();
    std::string good = kep::test::readFile(primary());

    kep::test::writeFile(primary(), "garbage\n");
    ASSERT_EQ(init(), VLOX_OK);
    EXPECT_EQ(kep::test::readFile(primary()), good);
    std::string plain;
    EXPECT_EQ(open(text, plain), VLOX_OK);
    VloxFinalizeEx();

    // Neither file sound: never make a new key over them.
    std::string flipped = good;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    kep::test::writeFile(primary(), flipped);
    kep::test::writeFile(backup(), flipped);
    EXPECT_EQ(init(), VLOX_ERR_KEYSTORE);
    EXPECT_EQ(kep::test::readFile(primary()), flipped);
    EXPECT_EQ(KEP_QELT_IsReady(), 0);
}

TEST_F(QeltTest, AlteredOrForeignTextIsRefused) {
    ASSERT_EQ(init(), VLOX_OK);
    std::string text = seal("db-password");
    std::string plain;
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one character changed",
         [&] {
             std::string t = text;
             t[t.size() / 2] = t[t.size() / 2] == 'A' ? 'B' : 'A';
             return t;
         }()},
        {"cut short", text.substr(0, text.size() - 8)},
        {"not Base64", "%%%%" + text.substr(4)},
        {"plain text", "db-password"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(open(c.text, plain), VLOX_OK) << c.name;
    }

    // A text sealed under another node's key store does not open here.
    VloxFinalizeEx();
    kep::test::TempDir other("qelt-other");
    ASSERT_EQ(KEP_QELT_InitDefault(other.file("a.txt").c_str(), other.file("b.txt").c_str()), VLOX_OK);
    EXPECT_EQ(open(text, plain), VLOX_ERR_CRYPTO);
}

TEST_F(QeltTest, ArgumentsAndBuffers) {
    EXPECT_EQ(VloxInitializeEx(1, nullptr, 0, nullptr), VLOX_ERR_PARAM);
    VLOX_KEYSTORE_INFO same = {"/tmp/x", "/tmp/x"};
    EXPECT_EQ(VloxInitializeEx(1, &same, 0, nullptr), VLOX_ERR_PARAM);
    ASSERT_EQ(init(), VLOX_OK);
    int room = 0;
    ASSERT_EQ(KEP_QELT_GetEncryptKeyLen(10, &room), VLOX_OK);
    std::vector<char> out(static_cast<size_t>(room));
    int len = room - 1;
    EXPECT_EQ(KEP_QELT_EncryptKey("0123456789", 10, out.data(), &len, 1), VLOX_ERR_BUFFER);
    len = room;
    EXPECT_EQ(KEP_QELT_EncryptKey("0123456789", 10, out.data(), &len, 2), VLOX_ERR_PARAM);
    EXPECT_EQ(KEP_QELT_DecryptKey("abcd", 0, out.data(), 1), VLOX_ERR_PARAM);

    // The output buffer never needs more than the text's length.
    std::string text = seal(std::string(100, 'k'));
    std::vector<char> exact(text.size(), 'x');
    ASSERT_EQ(KEP_QELT_DecryptKey(text.c_str(), static_cast<unsigned>(text.size()), exact.data(), 1), VLOX_OK);
    EXPECT_EQ(std::string(exact.data()), std::string(100, 'k'));

    // Memory of the component.
    void* p = VloxMemAlloc(64, "", 0);
    ASSERT_NE(p, nullptr);
    VloxMemFree(p, "", 0);
    EXPECT_EQ(VloxMemAlloc(0, "", 0), nullptr);
}

TEST(Sealkit, DomainsAndBuffers) {
    unsigned char root[SDP_ROOT_KEY_LEN];
    memset(root, 7, sizeof(root));
    SealkitClearRootKey();
    unsigned char cipher[64];
    unsigned int clen = sizeof(cipher);
    EXPECT_EQ(SdpEncrypt(0, 7, 0, reinterpret_cast<const unsigned char*>("abc"), 3, cipher, &clen), SDP_ERR_NOT_READY);
    ASSERT_EQ(SealkitSetRootKey(root, sizeof(root)), SDP_OK);
    unsigned int need = 0;
    ASSERT_EQ(SdpGetCipherDataLen(3, &need), SDP_OK);
    EXPECT_EQ(need, 3u + SDP_OVERHEAD);
    clen = sizeof(cipher);
    EXPECT_EQ(SdpEncrypt(0, 3, 0, reinterpret_cast<const unsigned char*>("abc"), 3, cipher, &clen), SDP_ERR_ALGORITHM);
    ASSERT_EQ(SdpEncrypt(0, 7, 0, reinterpret_cast<const unsigned char*>("abc"), 3, cipher, &clen), SDP_OK);
    EXPECT_EQ(clen, need);

    unsigned char plain[8] = {0};
    unsigned int plen = 2;
    EXPECT_EQ(SdpDecrypt(0, cipher, clen, plain, &plen), SDP_ERR_BUFFER);
    plen = sizeof(plain);
    EXPECT_EQ(SdpDecrypt(1, cipher, clen, plain, &plen), SDP_ERR_AUTH);
    EXPECT_EQ(plain[0], 0);  // nothing written for a refused value
    plen = sizeof(plain);
    // Bytes after the sealed value are ignored.
    unsigned char padded[80] = {0};
    memcpy(padded, cipher, clen);
    ASSERT_EQ(SdpDecrypt(0, padded, clen + 2, plain, &plen), SDP_OK);
    EXPECT_EQ(plen, 3u);
    EXPECT_EQ(memcmp(plain, "abc", 3), 0);
    SealkitClearRootKey();
}

}  // namespace
