// RSA: the process key pair, key texts, and interoperation with the openssl
// command in both directions, with PKCS #1 v1.5 and OAEP padding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "RSAKey.h"
#include "kep_test_util.h"

using VESK::CRSA_Key;
using VESK::CRSA_Private_Key;
using VESK::CRSA_Public_Key;
using VESK::CRSA_Public_Key_Info;

namespace {

constexpr int kPkcs1 = 1;
constexpr int kNoPadding = 3;
constexpr int kOaep = 4;

const std::string kSecret = "0123456789ABCDEF";  // 16 bytes

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
        s.pop_back();
    }
    return s;
}

TEST(RsaKey, ProcessPairAndItsTexts) {
    CRSA_Key* pair = CRSA_Key::GetInstance();
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(pair, CRSA_Key::GetInstance());

    std::unique_ptr<CRSA_Public_Key> pub(pair->DupPublicKey());
    ASSERT_NE(nullptr, pub);
    EXPECT_EQ(256, pub->EncryptedBufferLength());

    std::unique_ptr<CRSA_Public_Key_Info> dec(pair->DupPublicKeyInfo());
    ASSERT_NE(nullptr, dec);
    EXPECT_TRUE(dec->HasInit());
    EXPECT_STREQ("65537", dec->GetPublicKeyE());
    const std::string n = dec->GetPublicKeyN();
    EXPECT_GT(n.size(), 600u);  // 2048 bits: 617 decimal digits
    EXPECT_EQ(std::string::npos, n.find_first_not_of("0123456789"));

    std::unique_ptr<CRSA_Public_Key_Info> hex(pair->DupPublicKeyInfo(0));
    ASSERT_NE(nullptr, hex);
    EXPECT_STREQ("010001", hex->GetPublicKeyE());
    EXPECT_EQ(512u, std::strlen(hex->GetPublicKeyN()));
    EXPECT_EQ(std::string::npos, std::string(hex->GetPublicKeyN()).find_first_not_of("0123456789ABCDEF"));
}

TEST(RsaKey, KeysFromTextsEncryptForThePrivateKey) {
    CRSA_Key* pair = CRSA_Key::GetInstance();
    std::unique_ptr<CRSA_Public_Key_Info> dec(pair->DupPublicKeyInfo());
    std::unique_ptr<CRSA_Public_Key_Info> hex(pair->DupPublicKeyInfo(1));
    std::unique_ptr<CRSA_Private_Key> priv(pair->DupPrivateKey());
    ASSERT_TRUE(dec && hex && priv);

    CRSA_Public_Key fromDec(dec->GetPublicKeyN(), dec->GetPublicKeyE());
    CRSA_Public_Key fromHex(hex->GetPublicKeyN(), hex->GetPublicKeyE(), 0);
    for (CRSA_Public_Key* pub : {&fromDec, &fromHex}) {
        ASSERT_EQ(256, pub->EncryptedBufferLength());
        for (int padding : {kPkcs1, kOaep}) {
            SCOPED_TRACE(padding);
            unsigned char cipher[256];
            int cipherLen = sizeof cipher;
            const bool ok = padding == kPkcs1 ? pub->Encrypt(kSecret.data(), 16, cipher, cipherLen)
                                              : pub->Encrypt(kSecret.data(), 16, cipher, cipherLen, padding);
            ASSERT_TRUE(ok);
            EXPECT_EQ(256, cipherLen);
            unsigned char plain[256];
            int plainLen = 0;
            ASSERT_TRUE(padding == kPkcs1 ? priv->Decrypt(cipher, cipherLen, plain, plainLen)
                                          : priv->Decrypt(cipher, cipherLen, plain, plainLen, padding));
            EXPECT_EQ(kSecret, std::string(reinterpret_cast<char*>(plain), static_cast<size_t>(plainLen)));
            if (padding == kPkcs1) {
                EXPECT_FALSE(priv->Decrypt(cipher, cipherLen, plain, plainLen, kOaep));
            }
        }
    }
}

TEST(RsaKey, EncryptFailures) {
    CRSA_Key* pair = CRSA_Key::GetInstance();
    std::unique_ptr<CRSA_Public_Key> pub(pair->DupPublicKey());
    ASSERT_NE(nullptr, pub);
    unsigned char cipher[512];
    int len = 255;
    EXPECT_FALSE(pub->Encrypt(kSecret.data(), 16, cipher, len));
    EXPECT_EQ(0, len);

    const std::string tooLong(250, 'x');  // over the 245 bytes PKCS #1 v1.5 allows
    len = 256;
    EXPECT_FALSE(pub->Encrypt(tooLong.data(), static_cast<int>(tooLong.size()), cipher, len));
    len = 256;
    EXPECT_FALSE(pub->Encrypt(kSecret.data(), 16, cipher, len, kNoPadding));  // needs exactly 256 bytes

    struct Text {
        const char* n;
        const char* e;
    };
    const Text bad[] = {{nullptr, "65537"}, {"12345", nullptr}, {"abc", "65537"},
                        {"12ab", "65537"},  {"", "65537"},      {"-12345", "65537"}};
    for (const Text& t : bad) {
        CRSA_Public_Key key(t.n, t.e);
        EXPECT_EQ(0, key.EncryptedBufferLength());
        len = 512;
        EXPECT_FALSE(key.Encrypt(kSecret.data(), 16, cipher, len));
    }
    CRSA_Public_Key badHex("XYZ", "010001", 0);
    EXPECT_EQ(0, badHex.EncryptedBufferLength());
}

TEST(RsaKey, EmptyWrappersFail) {
    CRSA_Private_Key priv(nullptr);
    unsigned char buf[256] = {};
    int len = 0;
    EXPECT_FALSE(priv.Decrypt(buf, 256, buf, len));
    CRSA_Public_Key pub(static_cast<evp_pkey_st*>(nullptr));
    EXPECT_EQ(0, pub.EncryptedBufferLength());
    len = 256;
    EXPECT_FALSE(pub.Encrypt(buf, 16, buf, len));
    CRSA_Public_Key_Info info(nullptr);
    EXPECT_FALSE(info.HasInit());
    EXPECT_EQ(nullptr, info.GetPublicKeyN());
    EXPECT_EQ(nullptr, info.GetPublicKeyE());

    std::unique_ptr<CRSA_Private_Key> real(CRSA_Key::GetInstance()->DupPrivateKey());
    ASSERT_NE(nullptr, real);
    EXPECT_FALSE(real->Decrypt(buf, 256, buf, len, kOaep));  // not a valid cipher text
    EXPECT_FALSE(real->Decrypt(buf, 16, buf, len));          // wrong length
}

// The public key as DER, built by the openssl command from the decimal texts.
std::string WritePublicDer(const kep::test::TempDir& dir, const char* n, const char* e) {
    const std::string conf = dir.file("pub.cnf");
    kep::test::writeFile(conf, std::string("asn1=SEQUENCE:pubkeyinfo\n"
                                           "[pubkeyinfo]\nalgorithm=SEQUENCE:rsa_alg\n"
                                           "pubkey=BITWRAP,SEQUENCE:rsapubkey\n"
                                           "[rsa_alg]\nalgorithm=OID:rsaEncryption\nparameter=NULL\n"
                                           "[rsapubkey]\nn=INTEGER:") +
                                   n + "\ne=INTEGER:" + e + "\n");
    const std::string der = dir.file("pub.der");
    std::string out;
    EXPECT_EQ(0, kep::test::runCommand({"openssl", "asn1parse", "-genconf", conf, "-out", der, "-noout"}, &out)) << out;
    return der;
}

TEST(RsaInterop, OpensslEncryptsWithOurPublicTextsAndWeDecrypt) {
    kep::test::TempDir dir("rsa");
    CRSA_Key* pair = CRSA_Key::GetInstance();
    std::unique_ptr<CRSA_Public_Key_Info> info(pair->DupPublicKeyInfo());
    std::unique_ptr<CRSA_Private_Key> priv(pair->DupPrivateKey());
    ASSERT_TRUE(info && priv);
    const std::string der = WritePublicDer(dir, info->GetPublicKeyN(), info->GetPublicKeyE());
    const std::string plainFile = dir.file("plain.bin");
    kep::test::writeFile(plainFile, kSecret);

    struct Mode {
        int padding;
        const char* opt;
    };
    for (const Mode& m : {Mode{kPkcs1, "rsa_padding_mode:pkcs1"}, Mode{kOaep, "rsa_padding_mode:oaep"}}) {
        SCOPED_TRACE(m.opt);
        const std::string cipherFile = dir.file(std::string("cipher") + std::to_string(m.padding));
        std::string out;
        ASSERT_EQ(0, kep::test::runCommand({"openssl", "pkeyutl", "-encrypt", "-pubin", "-keyform", "DER", "-inkey",
                                            der, "-pkeyopt", m.opt, "-in", plainFile, "-out", cipherFile},
                                           &out))
            << out;
        const std::string cipher = kep::test::readFile(cipherFile);
        ASSERT_EQ(256u, cipher.size());
        unsigned char plain[256];
        int plainLen = 0;
        ASSERT_TRUE(priv->Decrypt(cipher.data(), 256, plain, plainLen, m.padding));
        EXPECT_EQ(kSecret, std::string(reinterpret_cast<char*>(plain), static_cast<size_t>(plainLen)));
    }
}

TEST(RsaInterop, WeEncryptWithOpensslModulusAndOpensslDecrypts) {
    kep::test::TempDir dir("rsa");
    const std::string keyFile = dir.file("key.pem");
    std::string out;
    ASSERT_EQ(
        0, kep::test::runCommand(
               {"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", keyFile}, &out))
        << out;
    ASSERT_EQ(0, kep::test::runCommand({"openssl", "rsa", "-in", keyFile, "-noout", "-modulus"}, &out)) << out;
    const std::string prefix = "Modulus=";
    ASSERT_EQ(0u, out.find(prefix));
    const std::string modulus = Trim(out.substr(prefix.size()));

    CRSA_Public_Key pub(modulus.c_str(), "010001", 0);
    ASSERT_EQ(256, pub.EncryptedBufferLength());
    struct Mode {
        int padding;
        const char* opt;
    };
    for (const Mode& m : {Mode{kPkcs1, "rsa_padding_mode:pkcs1"}, Mode{kOaep, "rsa_padding_mode:oaep"}}) {
        SCOPED_TRACE(m.opt);
        unsigned char cipher[256];
        int cipherLen = sizeof cipher;
        ASSERT_TRUE(pub.Encrypt(kSecret.data(), 16, cipher, cipherLen, m.padding));
        const std::string cipherFile = dir.file(std::string("c") + std::to_string(m.padding));
        const std::string plainFile = dir.file(std::string("p") + std::to_string(m.padding));
        kep::test::writeFile(cipherFile, std::string(reinterpret_cast<char*>(cipher), 256));
        ASSERT_EQ(0, kep::test::runCommand({"openssl", "pkeyutl", "-decrypt", "-inkey", keyFile, "-pkeyopt", m.opt,
                                            "-in", cipherFile, "-out", plainFile},
                                           &out))
            << out;
        EXPECT_EQ(kSecret, kep::test::readFile(plainFile));
    }
}

}  // namespace
