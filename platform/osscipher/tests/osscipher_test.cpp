// Connection keys sealed under the node's key files open again, and nothing
// else does.
#include <gtest/gtest.h>

#include <string>

#include "kep_test_util.h"
#include "osscipher.h"

namespace {

class OssCipherFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RTN_OK, ossCipherCreateKeyFiles(Root().c_str(), Work().c_str())); }
    std::string Root() { return m_dir.file("root.key"); }
    std::string Work() { return m_dir.file("common_shared.key"); }
    kep::test::TempDir m_dir{"osscipher"};
};

}  // namespace

TEST_F(OssCipherFiles, SealedKeysOpenWithTheSameFiles) {
    OSS_CIPHER_CTX* ctx = nullptr;
    ASSERT_EQ(RTN_OK, ossCipherInitFromFile(&ctx, Root().c_str(), Work().c_str()));
    char cipher[4096];
    const std::string longest(OSS_MAX_PLAIN_LEN, 'k');
    for (const std::string& plain : {std::string("Abcdef0123456789Abcdef0123456789"), std::string("x"), longest}) {
        ASSERT_EQ(RTN_OK, ossEncrypt(ctx, plain.c_str(), cipher, sizeof(cipher)));
        char out[OSS_MAX_PLAIN_LEN + 1];
        ASSERT_EQ(RTN_OK, ossDecrypt(ctx, out, cipher));
        EXPECT_EQ(plain, out);
    }
    const std::string tooLong(OSS_MAX_PLAIN_LEN + 1, 'k');
    EXPECT_EQ(RTN_ERR_PARM, ossEncrypt(ctx, tooLong.c_str(), cipher, sizeof(cipher)));
    EXPECT_EQ(RTN_OK, ossCipherContextCleanup(ctx));
}

TEST_F(OssCipherFiles, BadFilesAndBadCipherTextsAreRefused) {
    OSS_CIPHER_CTX* ctx = reinterpret_cast<OSS_CIPHER_CTX*>(1);
    EXPECT_EQ(RTN_ERR_INIT_NO_FILE, ossCipherInitFromFile(&ctx, "", ""));
    EXPECT_EQ(nullptr, ctx);
    EXPECT_EQ(RTN_ERR_INIT_NO_FILE, ossCipherInitFromFile(&ctx, m_dir.file("none").c_str(), Work().c_str()));
    EXPECT_EQ(RTN_ERR_PARM, ossCipherInitFromFile(nullptr, Root().c_str(), Work().c_str()));

    kep::test::writeFile(m_dir.file("bad_root.key"), "not base64!\n");
    EXPECT_EQ(RTN_ERR_INIT_NO_ROOT_KEY,
              ossCipherInitFromFile(&ctx, m_dir.file("bad_root.key").c_str(), Work().c_str()));

    // Another node's root key does not open this work key.
    kep::test::TempDir other("osscipher2");
    ASSERT_EQ(RTN_OK, ossCipherCreateKeyFiles(other.file("r").c_str(), other.file("w").c_str()));
    const int wrongRoot = ossCipherInitFromFile(&ctx, other.file("r").c_str(), Work().c_str());
    EXPECT_EQ(RTN_ERR_INIT_FILE, wrongRoot);

    ASSERT_EQ(RTN_OK, ossCipherInitFromFile(&ctx, Root().c_str(), Work().c_str()));
    char out[OSS_MAX_PLAIN_LEN + 1];
    EXPECT_EQ(RTN_ERR_DECODE, ossDecrypt(ctx, out, "plain text"));
    EXPECT_EQ(RTN_ERR_DECODE, ossDecrypt(ctx, out, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    EXPECT_STREQ("", out);
    EXPECT_EQ(RTN_ERR_NOINIT, ossDecrypt(nullptr, out, "x"));
    EXPECT_EQ(RTN_ERR_PARM, ossDecrypt(ctx, nullptr, "x"));

    OSS_CIPHER_CTX* otherCtx = nullptr;
    ASSERT_EQ(RTN_OK, ossCipherInitFromFile(&otherCtx, other.file("r").c_str(), other.file("w").c_str()));
    char cipher[256];
    ASSERT_EQ(RTN_OK, ossEncrypt(otherCtx, "secret", cipher, sizeof(cipher)));
    const int r = ossDecrypt(ctx, out, cipher);
    EXPECT_TRUE(r != RTN_OK || std::string(out) != "secret") << "another work key";
    ossCipherContextCleanup(otherCtx);
    ossCipherContextCleanup(ctx);
}
