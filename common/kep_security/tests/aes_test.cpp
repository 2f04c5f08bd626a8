// AES: FIPS-197 and SP 800-38A vectors, the text forms, key state and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "AES.h"
#include "Base64.h"
#include "security_test_util.h"

using sectest::FromHex;
using sectest::ToHex;
using sectest::U;
using VESK::CAES;
using VESK::CBase64;

namespace {

const std::string kSp80038aPlain =
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51";

struct BlockVector {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

const BlockVector kBlockVectors[] = {
    {"fips197_128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"fips197_192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"fips197_256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"sp800_38a_ecb128", "2b7e151628aed2a6abf7158809cf4f3c", kSp80038aPlain.c_str(),
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
    {"sp800_38a_ecb256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", kSp80038aPlain.c_str(),
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
};

class AesBlockVectors : public ::testing::TestWithParam<BlockVector> {};

TEST_P(AesBlockVectors, EncryptAndDecryptBinary) {
    const BlockVector& v = GetParam();
    const std::string key = FromHex(v.key);
    const std::string plain = FromHex(v.plain);
    CAES aes;
    ASSERT_TRUE(aes.SetKey(U(key), static_cast<int>(key.size())));
    std::vector<unsigned char> out(plain.size());
    ASSERT_TRUE(aes.EncryptBinary(U(plain), static_cast<int>(plain.size()), out.data()));
    EXPECT_EQ(v.cipher, ToHex(out.data(), out.size()));
    std::vector<unsigned char> back(plain.size());
    ASSERT_TRUE(aes.DecryptBinary(out.data(), static_cast<int>(out.size()), back.data()));
    EXPECT_EQ(plain, std::string(back.begin(), back.end()));
    // In place works too.
    ASSERT_TRUE(aes.DecryptBinary(out.data(), static_cast<int>(out.size()), out.data()));
    EXPECT_EQ(plain, std::string(out.begin(), out.end()));
}

INSTANTIATE_TEST_SUITE_P(Vectors, AesBlockVectors, ::testing::ValuesIn(kBlockVectors),
                         [](const testing::TestParamInfo<BlockVector>& i) { return std::string(i.param.name); });

struct CbcVector {
    const char* name;
    const char* key;
    const char* cipher;
};

const CbcVector kCbcVectors[] = {
    {"sp800_38a_cbc128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
    {"sp800_38a_cbc256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
};

class AesCbcVectors : public ::testing::TestWithParam<CbcVector> {};

TEST_P(AesCbcVectors, CountedFormIsBase64OfCbc) {
    const CbcVector& v = GetParam();
    const std::string key = FromHex(v.key);
    const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string ivBefore = iv;
    const std::string plain = FromHex(kSp80038aPlain);
    CAES aes;
    ASSERT_TRUE(aes.SetKey(U(key), static_cast<int>(key.size())));

    char text[128];
    ASSERT_TRUE(
        aes.EncryptCbcByRandomIV(plain.data(), static_cast<int>(plain.size()), iv.data(), 16, text, sizeof text));
    unsigned char raw[64];
    int rawLen = sizeof raw;
    ASSERT_TRUE(CBase64::DecodeBinary(U(std::string(text)), static_cast<int>(std::strlen(text)), raw, rawLen));
    EXPECT_EQ(v.cipher, ToHex(raw, static_cast<size_t>(rawLen)));
    EXPECT_EQ(ivBefore, iv);

    char back[64];
    int backLen = sizeof back;
    ASSERT_TRUE(aes.DecryptCbcByRandomIV(text, iv.data(), 16, back, backLen));
    EXPECT_EQ(32, backLen);
    EXPECT_EQ(plain, std::string(back, 32));
    EXPECT_EQ(0, back[32]);
}

INSTANTIATE_TEST_SUITE_P(Vectors, AesCbcVectors, ::testing::ValuesIn(kCbcVectors),
                         [](const testing::TestParamInfo<CbcVector>& i) { return std::string(i.param.name); });

class AesKeyed : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 32; ++i) {
            m_key[i] = static_cast<unsigned char>(0xA0 + i);
        }
        ASSERT_TRUE(m_aes.SetKey(m_key, 32));
    }
    unsigned char m_key[32];
    CAES m_aes;
    const char* m_iv = "0123456789abcdefIGNORED";
};

TEST(AesKey, BadKeysLeaveNoKeyAndEveryOperationFails) {
    const unsigned char key[33] = {1};
    for (int len : {0, 15, 17, 31, 33}) {
        CAES aes;
        ASSERT_TRUE(aes.SetKey(key, 16));
        EXPECT_FALSE(aes.SetKey(key, len)) << len;  // also drops the earlier key
        char out[128] = "keep";
        int outLen = sizeof out;
        unsigned char bin[16] = {};
        EXPECT_FALSE(aes.EncryptString("abc", out, sizeof out));
        EXPECT_FALSE(aes.DecryptString("abc", out, sizeof out));
        EXPECT_FALSE(aes.EncryptBinary(bin, 16, bin));
        EXPECT_FALSE(aes.DecryptBinary(bin, 16, bin));
        EXPECT_FALSE(aes.EncryptCbcString("abc", "0123456789abcdef", out, sizeof out));
        EXPECT_FALSE(aes.DecryptCbcString("abc", "0123456789abcdef", out, sizeof out));
        EXPECT_FALSE(aes.EncryptCbcByRandomIV("abc", 3, "0123456789abcdef", 16, out, sizeof out));
        EXPECT_FALSE(aes.DecryptCbcByRandomIV("abc", "0123456789abcdef", 16, out, outLen));
        EXPECT_FALSE(aes.EncodeCbcSaltString("abc", out, sizeof out));
        EXPECT_FALSE(aes.DncodeCbcSaltString("abc", out, sizeof out));
        EXPECT_STREQ("keep", out);
    }
    CAES aes;
    EXPECT_FALSE(aes.SetKey(nullptr, 16));
    EXPECT_TRUE(aes.SetKey(key, 24));
}

TEST_F(AesKeyed, StringFormSizes) {
    char out[128];
    ASSERT_TRUE(m_aes.EncryptString("123456789012345", out, sizeof out));
    EXPECT_EQ(24u, std::strlen(out));
    ASSERT_TRUE(m_aes.EncryptString("1234567890123456", out, sizeof out));
    EXPECT_EQ(44u, std::strlen(out));
    EXPECT_EQ(46, CAES::GetStringEncryptedBufferLen(16));
    EXPECT_EQ(26, CAES::GetStringEncryptedBufferLen(15));
    EXPECT_EQ(26, CAES::GetStringEncryptedBufferLen("123456789012345"));
    EXPECT_EQ(0, CAES::GetStringEncryptedBufferLen(nullptr));
    EXPECT_EQ(0, CAES::GetStringEncryptedBufferLen(-1));
    EXPECT_EQ(CBase64::GetDecodeBinarySize(44), CAES::GetStringDecryptedBufferLen(44));
    EXPECT_EQ(0, CAES::GetStringDecryptedBufferLen(static_cast<const char*>(nullptr)));

    ASSERT_TRUE(m_aes.EncryptCbcString("1234567890123456", m_iv, out, sizeof out));
    EXPECT_EQ(24u, std::strlen(out));  // no terminator block in the CBC form
}

TEST_F(AesKeyed, StringFormIsBlockCipherOfTextAndTerminator) {
    const std::string text = "secret-password";  // 15 characters + terminator = one block
    char out[64];
    ASSERT_TRUE(m_aes.EncryptString(text.c_str(), out, sizeof out));
    unsigned char block[16] = {};
    std::memcpy(block, text.data(), text.size());
    unsigned char cipher[16];
    ASSERT_TRUE(m_aes.EncryptBinary(block, 16, cipher));
    unsigned char expect[32];
    int n = sizeof expect;
    ASSERT_TRUE(CBase64::EncodeBinary(cipher, 16, expect, n));
    EXPECT_STREQ(reinterpret_cast<char*>(expect), out);
}

TEST_F(AesKeyed, RoundTripsOfEveryForm) {
    const std::string texts[] = {"a",
                                 "123456789012345",
                                 "1234567890123456",
                                 "12345678901234567",
                                 std::string(100, 'z'),
                                 "utf-8 \xc3\xa9\xc3\xa8"};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        char enc[512];
        char dec[512];
        ASSERT_TRUE(m_aes.EncryptString(t.c_str(), enc, sizeof enc));
        ASSERT_TRUE(m_aes.DecryptString(enc, dec, sizeof dec));
        EXPECT_EQ(t, dec);

        ASSERT_TRUE(m_aes.EncryptCbcString(t.c_str(), m_iv, enc, sizeof enc));
        ASSERT_TRUE(m_aes.DecryptCbcString(enc, m_iv, dec, sizeof dec));
        EXPECT_EQ(t, dec);

        ASSERT_TRUE(m_aes.EncryptCbcByRandomIV(t.data(), static_cast<int>(t.size()), m_iv, 16, enc, sizeof enc));
        int decLen = sizeof dec;
        ASSERT_TRUE(m_aes.DecryptCbcByRandomIV(enc, m_iv, 16, dec, decLen));
        EXPECT_EQ((t.size() + 15) / 16 * 16, static_cast<size_t>(decLen));
        EXPECT_EQ(t, std::string(dec));

        ASSERT_TRUE(m_aes.EncodeCbcSaltString(t.c_str(), enc, sizeof enc));
        char plainB64[512];
        ASSERT_TRUE(CBase64::EncodeString(t.c_str(), plainB64, sizeof plainB64));
        EXPECT_STREQ(plainB64, enc);
    }
}

TEST_F(AesKeyed, EmptyInputGivesEmptyOutput) {
    char out[16] = "keep";
    int outLen = sizeof out;
    EXPECT_TRUE(m_aes.EncryptString("", out, sizeof out));
    EXPECT_STREQ("", out);
    std::strcpy(out, "keep");
    EXPECT_TRUE(m_aes.DecryptCbcString("", m_iv, out, sizeof out));
    EXPECT_STREQ("", out);
    std::strcpy(out, "keep");
    EXPECT_TRUE(m_aes.EncryptCbcByRandomIV("xyz", 0, m_iv, 16, out, sizeof out));
    EXPECT_STREQ("", out);
    std::strcpy(out, "keep");
    EXPECT_TRUE(m_aes.DecryptCbcByRandomIV("", m_iv, 16, out, outLen));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, outLen);
}

TEST_F(AesKeyed, OutputMustBeLongerThanTheText) {
    char exact[64];
    ASSERT_TRUE(m_aes.EncryptString("abc", exact, sizeof exact));
    const int len = static_cast<int>(std::strlen(exact));
    std::vector<char> out(static_cast<size_t>(len) + 8, 'x');
    EXPECT_FALSE(m_aes.EncryptString("abc", out.data(), len));
    EXPECT_EQ('\0', out[0]);
    EXPECT_EQ('x', out[static_cast<size_t>(len)]);
    EXPECT_TRUE(m_aes.EncryptString("abc", out.data(), len + 1));
    EXPECT_STREQ(exact, out.data());

    char dec[8];
    EXPECT_FALSE(m_aes.DecryptString(exact, dec, 3));  // "abc" needs 4
    EXPECT_STREQ("", dec);
    EXPECT_TRUE(m_aes.DecryptString(exact, dec, 4));
    EXPECT_STREQ("abc", dec);

    // The counted form checks the capacity before decoding.
    int cap = CBase64::GetDecodeBinarySize(len) - 1;
    EXPECT_FALSE(m_aes.DecryptCbcByRandomIV(exact, m_iv, 16, dec, cap));
}

TEST_F(AesKeyed, WrongKeyOrBrokenTextFails) {
    char enc[64];
    ASSERT_TRUE(m_aes.EncryptString("attack at dawn", enc, sizeof enc));
    CAES other;
    unsigned char key[32] = {9};
    ASSERT_TRUE(other.SetKey(key, 32));
    char out[64] = "keep";
    EXPECT_FALSE(other.DecryptString(enc, out, sizeof out));
    EXPECT_STREQ("", out);

    const char* broken[] = {"not base64!", "QUJD", "QUJDRA=="};  // bad text, 3 and 4 bytes
    for (const char* b : broken) {
        std::strcpy(out, "keep");
        EXPECT_FALSE(m_aes.DecryptString(b, out, sizeof out)) << b;
        EXPECT_STREQ("", out);
        std::strcpy(out, "keep");
        EXPECT_FALSE(m_aes.DecryptCbcString(b, m_iv, out, sizeof out)) << b;
        EXPECT_STREQ("", out);
    }
}

TEST_F(AesKeyed, CbcStringStopsAtTheFirstZeroByte) {
    char enc[64];
    char out[64];
    const char lead0[16] = {0, 'a', 'b'};
    ASSERT_TRUE(m_aes.EncryptCbcByRandomIV(lead0, 16, m_iv, 16, enc, sizeof enc));
    EXPECT_FALSE(m_aes.DecryptCbcString(enc, m_iv, out, sizeof out));

    const char mid0[16] = {'a', 'b', 0, 'c'};
    ASSERT_TRUE(m_aes.EncryptCbcByRandomIV(mid0, 16, m_iv, 16, enc, sizeof enc));
    ASSERT_TRUE(m_aes.DecryptCbcString(enc, m_iv, out, sizeof out));
    EXPECT_STREQ("ab", out);
}

TEST_F(AesKeyed, CallerIvIsNotChanged) {
    char iv[17] = "fedcba9876543210";
    char enc[64];
    ASSERT_TRUE(m_aes.EncryptCbcString("the same text twice", iv, enc, sizeof enc));
    char first[64];
    char second[64];
    ASSERT_TRUE(m_aes.DecryptCbcString(enc, iv, first, sizeof first));
    ASSERT_TRUE(m_aes.DecryptCbcString(enc, iv, second, sizeof second));
    EXPECT_STREQ("the same text twice", first);
    EXPECT_STREQ(first, second);
    EXPECT_STREQ("fedcba9876543210", iv);
}

TEST_F(AesKeyed, ShortIvIsRefused) {
    // The cipher reads 16 IV bytes; a shorter IV would be read past its end.
    char out[64] = "keep";
    int outLen = sizeof out;
    EXPECT_FALSE(m_aes.EncryptCbcByRandomIV("data", 4, "short", 5, out, sizeof out));
    EXPECT_FALSE(m_aes.DecryptCbcByRandomIV("QUJDRA==", "short", 5, out, outLen));
    EXPECT_FALSE(m_aes.EncryptCbcByRandomIV("data", -1, m_iv, 16, out, sizeof out));
    EXPECT_FALSE(m_aes.EncryptCbcByRandomIV("data", 4, m_iv, 0, out, sizeof out));
    EXPECT_STREQ("keep", out);
}

TEST_F(AesKeyed, SaltDecodingFillsTheWholeOutput) {
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    char text[32];
    int n = sizeof text;
    ASSERT_TRUE(CBase64::EncodeBinary(salt, 16, reinterpret_cast<unsigned char*>(text), n));
    ASSERT_EQ(24, n);
    char out[64];
    std::memset(out, 'x', sizeof out);
    ASSERT_TRUE(m_aes.DncodeCbcSaltString(text, out, sizeof out));
    EXPECT_EQ(0, std::memcmp(out, salt, 16));
    for (int i = 16; i < 64; ++i) {
        EXPECT_EQ(0, out[i]) << i;
    }
    EXPECT_FALSE(m_aes.DncodeCbcSaltString(text, out, 15));  // more than the size
    EXPECT_STREQ("", out);
    EXPECT_FALSE(m_aes.DncodeCbcSaltString("QUJD", out, sizeof out));  // 3 bytes
}

TEST_F(AesKeyed, SharedObjectServesSeveralThreads) {
    char expect[64];
    ASSERT_TRUE(m_aes.EncryptCbcString("shared", m_iv, expect, sizeof expect));
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                char enc[64];
                char dec[64];
                if (!m_aes.EncryptCbcString("shared", m_iv, enc, sizeof enc) || std::strcmp(enc, expect) != 0 ||
                    !m_aes.DecryptCbcString(enc, m_iv, dec, sizeof dec) || std::strcmp(dec, "shared") != 0) {
                    ++bad[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(std::vector<int>(4, 0), bad);
}

}  // namespace
