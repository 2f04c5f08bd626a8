// Digests (RFC 1321, FIPS 180), HMAC-SHA256 (RFC 4231), PBKDF2 (RFC 6070,
// RFC 7914) and HTTP digest authentication (RFC 2617, RFC 7616).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KepSecurity.h"
#include "kep_test_util.h"
#include "security_test_util.h"

using sectest::FromHex;
using sectest::ToHex;

namespace {

enum class Algo { Md5, Sha1, Sha256 };

struct DigestVector {
    Algo algo;
    std::string data;
    const char* hex;
};

const DigestVector kDigests[] = {
    {Algo::Md5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {Algo::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {Algo::Md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {Algo::Md5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {Algo::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {Algo::Sha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {Algo::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {Algo::Sha256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {Algo::Sha256, std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Digest, PublishedVectorsRawAndHex) {
    for (const DigestVector& v : kDigests) {
        SCOPED_TRACE(v.hex);
        const int len = static_cast<int>(v.data.size());
        unsigned char raw[40];
        char hex[80];
        std::memset(hex, 'x', sizeof hex);
        int rawN = 0;
        int hexN = 0;
        switch (v.algo) {
            case Algo::Md5:
                rawN = KEP_Security_MD5(v.data.data(), len, raw);
                hexN = KEP_Security_MD5_Hex(v.data.data(), len, hex);
                break;
            case Algo::Sha1:
                rawN = KEP_Security_SHA1(v.data.data(), len, raw);
                hexN = KEP_Security_SHA1_Hex(v.data.data(), len, hex);
                break;
            case Algo::Sha256:
                rawN = KEP_Security_SHA256(v.data.data(), len, raw);
                hexN = KEP_Security_SHA256_Hex(v.data.data(), len, hex);
                break;
        }
        const size_t digits = std::strlen(v.hex);
        EXPECT_EQ(static_cast<int>(digits / 2), rawN);
        EXPECT_EQ(v.hex, ToHex(raw, digits / 2));
        EXPECT_EQ(static_cast<int>(digits + 1), hexN);
        EXPECT_STREQ(v.hex, hex);
        EXPECT_EQ('x', hex[digits + 1]);
    }
}

TEST(Digest, BadArgumentsGiveZero) {
    unsigned char raw[32];
    char hex[65] = "keep";
    EXPECT_EQ(0, KEP_Security_MD5("abc", 0, raw));
    EXPECT_EQ(0, KEP_Security_MD5_Hex("abc", 0, hex));
    EXPECT_EQ(0, KEP_Security_SHA1(nullptr, 3, raw));
    EXPECT_EQ(0, KEP_Security_SHA1_Hex("abc", 3, nullptr));
    EXPECT_EQ(0, KEP_Security_SHA256("abc", -1, raw));
    EXPECT_EQ(0, KEP_Security_SHA256_Hex("abc", 3, nullptr));
    EXPECT_EQ(0, KEP_Security_SHA256(nullptr, 3, raw));
    EXPECT_STREQ("keep", hex);
}

struct HmacVector {
    const char* name;
    std::string key;
    std::string data;
    const char* hex;
};

const HmacVector kRfc4231[] = {
    {"tc1", std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {"tc2", "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {"tc3", std::string(20, '\xaa'), std::string(50, '\xdd'),
     "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
    {"tc4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
     "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
    {"tc6", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {"tc7", std::string(131, '\xaa'),
     "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
     "hashed before being used by the HMAC algorithm.",
     "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
};

TEST(Hmac, Rfc4231Vectors) {
    for (const HmacVector& v : kRfc4231) {
        SCOPED_TRACE(v.name);
        char out[66];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(65, KEP_Security_HMAC_SHA256_Hex(v.data.data(), static_cast<int>(v.data.size()), v.key.data(),
                                                   static_cast<int>(v.key.size()), out));
        EXPECT_STREQ(v.hex, out);
        EXPECT_EQ('x', out[65]);
    }
}

TEST(Hmac, ConcurrentCallsAgree) {
    const HmacVector& v = kRfc4231[1];
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                char out[65];
                if (KEP_Security_HMAC_SHA256_Hex(v.data.data(), static_cast<int>(v.data.size()), v.key.data(),
                                                 static_cast<int>(v.key.size()), out) != 65 ||
                    std::strcmp(out, v.hex) != 0) {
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

TEST(Hmac, BadArgumentsWriteNothing) {
    char out[65] = "keep";
    EXPECT_EQ(0, KEP_Security_HMAC_SHA256_Hex("msg", 3, "", 0, out));  // an empty key text
    EXPECT_EQ(0, KEP_Security_HMAC_SHA256_Hex("msg", 0, "key", 3, out));
    EXPECT_EQ(0, KEP_Security_HMAC_SHA256_Hex(nullptr, 3, "key", 3, out));
    EXPECT_EQ(0, KEP_Security_HMAC_SHA256_Hex("msg", 3, nullptr, 3, out));
    EXPECT_EQ(0, KEP_Security_HMAC_SHA256_Hex("msg", 3, "key", 3, nullptr));
    EXPECT_STREQ("keep", out);
}

struct Pbkdf2Sha1Vector {
    const char* password;
    const char* salt;
    unsigned iterations;
    const char* hex;
};

const Pbkdf2Sha1Vector kRfc6070[] = {
    {"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
    {"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
    {"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
     "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
};

TEST(DeriveKey, Rfc6070Vectors) {
    for (const Pbkdf2Sha1Vector& v : kRfc6070) {
        SCOPED_TRACE(v.hex);
        const size_t n = std::strlen(v.hex) / 2;
        unsigned char out[32];
        EXPECT_EQ(0, KEP_Security_Derive_Key(out, static_cast<unsigned>(n), v.password,
                                             static_cast<unsigned>(std::strlen(v.password)), v.salt,
                                             static_cast<unsigned>(std::strlen(v.salt)), v.iterations));
        EXPECT_EQ(v.hex, ToHex(out, n));
        // Lengths of 0 mean the text lengths.
        unsigned char zero[32];
        EXPECT_EQ(0, KEP_Security_Derive_Key(zero, static_cast<unsigned>(n), v.password, 0, v.salt, 0, v.iterations));
        EXPECT_EQ(0, std::memcmp(out, zero, n));
    }
}

TEST(DeriveKey, DefaultsAndLengthRules) {
    unsigned char a[16];
    unsigned char b[16];
    unsigned char c[20];
    ASSERT_EQ(0, KEP_Security_Derive_Key(a, 16, "secret", 6, "salty", 5, 0));
    ASSERT_EQ(0, KEP_Security_Derive_Key(b, 16, "secret", 6, "salty", 5, 2048));
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    ASSERT_EQ(0, KEP_Security_Derive_Key(c, 20, "secret", 6, "salty", 5, 2048));
    EXPECT_EQ(0, std::memcmp(a, c, 16));  // a shorter key is a prefix

    // A length beyond the text stops at its terminator, without reading past it.
    const char pw[] = "pass\0word";
    const char salt[] = "sa\0lt";
    ASSERT_EQ(0, KEP_Security_Derive_Key(a, 16, pw, 9, salt, 5, 4096));
    ASSERT_EQ(0, KEP_Security_Derive_Key(b, 16, "pass", 4, "sa", 2, 4096));
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    ASSERT_EQ(0, KEP_Security_Derive_Key(a, 16, "secret", 100, "salty", 100, 0));
    ASSERT_EQ(0, KEP_Security_Derive_Key(b, 16, "secret", 6, "salty", 5, 0));
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    // A length inside the text takes that prefix.
    ASSERT_EQ(0, KEP_Security_Derive_Key(a, 16, "secretXYZ", 6, "salty", 5, 0));
    EXPECT_EQ(0, std::memcmp(a, b, 16));

    EXPECT_EQ(1, KEP_Security_Derive_Key(nullptr, 16, "p", 1, "s", 1, 1));
    EXPECT_EQ(1, KEP_Security_Derive_Key(a, 0, "p", 1, "s", 1, 1));
    EXPECT_EQ(1, KEP_Security_Derive_Key(a, 16, nullptr, 1, "s", 1, 1));
    EXPECT_EQ(1, KEP_Security_Derive_Key(a, 16, "p", 1, nullptr, 1, 1));
}

TEST(Pbkdf2Sha256, Rfc7914VectorsAndDefaultIterations) {
    unsigned char out[32];
    ASSERT_EQ(32, KEP_Security_PBKDF2_SHA256_WithIter("passwd", 6, "salt", 4, out, 1));
    EXPECT_EQ("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", ToHex(out, 32));
    ASSERT_EQ(32, KEP_Security_PBKDF2_SHA256_WithIter("Password", 8, "NaCl", 4, out, 80000));
    EXPECT_EQ("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56", ToHex(out, 32));

    // 10000 iterations by default, checked against the openssl command.
    std::string cli;
    ASSERT_EQ(
        0, kep::test::runCommand({"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                                  "pass:correct horse", "-kdfopt", "salt:NaCl-salt", "-kdfopt", "iter:10000", "PBKDF2"},
                                 &cli))
        << cli;
    std::string expect;
    for (char ch : cli) {
        if (std::isxdigit(static_cast<unsigned char>(ch))) {
            expect.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
        }
    }
    ASSERT_EQ(32, KEP_Security_PBKDF2_SHA256("correct horse", 13, "NaCl-salt", 9, out));
    EXPECT_EQ(expect, ToHex(out, 32));
    char hex[66];
    std::memset(hex, 'x', sizeof hex);
    ASSERT_EQ(65, KEP_Security_PBKDF2_SHA256_Hex("correct horse", 13, "NaCl-salt", 9, hex));
    EXPECT_EQ(expect, std::string(hex));
    EXPECT_EQ('x', hex[65]);

    EXPECT_EQ(0, KEP_Security_PBKDF2_SHA256("p", 0, "s", 1, out));
    EXPECT_EQ(0, KEP_Security_PBKDF2_SHA256("p", 1, nullptr, 1, out));
    EXPECT_EQ(0, KEP_Security_PBKDF2_SHA256_WithIter("p", 1, "s", 1, out, 0));
    EXPECT_EQ(0, KEP_Security_PBKDF2_SHA256_Hex("p", 1, "s", 1, nullptr));
}

// ---- HTTP digest ----

TEST(HttpDigest, Rfc2617Example) {
    char ha1[33];
    char response[33];
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcHA1("MD5", "Mufasa", "testrealm@host.com", "Circle Of Life",
                                                     "dcd98b7102dd2f0e8b11d0f600bfb0c093", "0a4f113b", ha1));
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcResponse(ha1, "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001",
                                                          "0a4f113b", "auth", "GET", "/dir/index.html", "", response));
    EXPECT_STREQ("6629fae49393a05397450978507c4ef1", response);
}

struct Rfc7616Case {
    const char* name;
    bool sha256;
    const char* response;
};

TEST(HttpDigest, Rfc7616Examples) {
    const char* nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    const char* cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    const Rfc7616Case cases[] = {{"md5", false, "8ca523f5e9506fed4657c9700eebdbec"},
                                 {"sha256", true, "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"}};
    for (const Rfc7616Case& c : cases) {
        SCOPED_TRACE(c.name);
        char ha1[65];
        char response[65];
        if (c.sha256) {
            ASSERT_EQ(0, KEP_Security_Http_SHA256_DigestCalcHA1("SHA-256", "Mufasa", "http-auth@example.org",
                                                                "Circle of Life", nonce, cnonce, ha1));
            ASSERT_EQ(0, KEP_Security_Http_SHA256_DigestCalcResponse(ha1, nonce, "00000001", cnonce, "auth", "GET",
                                                                     "/dir/index.html", "", response));
        } else {
            ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcHA1("MD5", "Mufasa", "http-auth@example.org", "Circle of Life",
                                                             nonce, cnonce, ha1));
            ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcResponse(ha1, nonce, "00000001", cnonce, "auth", "GET",
                                                                  "/dir/index.html", "", response));
        }
        EXPECT_STREQ(c.response, response);
    }
}

std::string Md5Hex(const std::string& s) {
    char out[33];
    EXPECT_EQ(33, KEP_Security_MD5_Hex(s.data(), static_cast<int>(s.size()), out));
    return out;
}

std::string Sha256Hex(const std::string& s) {
    char out[65];
    EXPECT_EQ(65, KEP_Security_SHA256_Hex(s.data(), static_cast<int>(s.size()), out));
    return out;
}

TEST(HttpDigest, SessionVariantHashesTheRawFirstDigest) {
    char plain[33];
    char sess[33];
    char upper[33];
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcHA1("MD5", "u", "r", "p", "n", "c", plain));
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcHA1("md5-sess", "u", "r", "p", "n", "c", sess));
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcHA1("MD5-SESS", "u", "r", "p", "n", "c", upper));
    EXPECT_STRNE(plain, sess);
    EXPECT_STREQ(sess, upper);
    EXPECT_EQ(Md5Hex("u:r:p"), plain);
    EXPECT_EQ(Md5Hex(FromHex(plain) + ":n:c"), sess);

    char sha[65];
    char shaSess[65];
    ASSERT_EQ(0, KEP_Security_Http_SHA256_DigestCalcHA1("", "u", "r", "p", "n", "c", sha));
    ASSERT_EQ(0, KEP_Security_Http_SHA256_DigestCalcHA1("SHA256-sess", "u", "r", "p", "n", "c", shaSess));
    EXPECT_EQ(Sha256Hex("u:r:p"), sha);
    EXPECT_EQ(Sha256Hex(FromHex(sha) + ":n:c"), shaSess);
}

TEST(HttpDigest, QopForms) {
    const std::string ha1(32, 'a');
    const std::string ent(32, 'e');
    char out[33];
    // No qop: RFC 2069 form without nonce count, client nonce and qop.
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcResponse(ha1.c_str(), "N", "00000001", "C", "", "GET", "/u",
                                                          ent.c_str(), out));
    EXPECT_EQ(Md5Hex(ha1 + ":N:" + Md5Hex("GET:/u")), out);
    // auth-int (any case) hashes the entity digest into HA2.
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcResponse(ha1.c_str(), "N", "00000001", "C", "Auth-Int", "GET", "/u",
                                                          ent.c_str(), out));
    EXPECT_EQ(Md5Hex(ha1 + ":N:00000001:C:Auth-Int:" + Md5Hex("GET:/u:" + ent)), out);

    const std::string ha1s(64, 'b');
    char out256[65];
    ASSERT_EQ(0, KEP_Security_Http_SHA256_DigestCalcResponse(ha1s.c_str(), "N", "", "", "", "POST", "/x", "", out256));
    EXPECT_EQ(Sha256Hex(ha1s + ":N:" + Sha256Hex("POST:/x")), out256);
}

TEST(HttpDigest, ShortHashTextsAreReadOnlyToTheirEnd) {
    // An empty entity digest with auth-int, or a short HA1, is hashed as given
    // instead of being read past its terminator.
    char out[33];
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcResponse("abc", "N", "1", "C", "auth-int", "GET", "/u", "", out));
    EXPECT_EQ(Md5Hex("abc:N:1:C:auth-int:" + Md5Hex("GET:/u:")), out);
    // Only the first 32 characters of a longer HA1 count.
    const std::string longHa1 = std::string(32, 'a') + "TRAILING";
    char a[33];
    char b[33];
    ASSERT_EQ(0, KEP_Security_Http_MD5_DigestCalcResponse(longHa1.c_str(), "N", "", "", "", "GET", "/u", "", a));
    ASSERT_EQ(
        0, KEP_Security_Http_MD5_DigestCalcResponse(std::string(32, 'a').c_str(), "N", "", "", "", "GET", "/u", "", b));
    EXPECT_STREQ(a, b);
}

TEST(HttpDigest, NullArgumentsGiveParaInvalid) {
    char out[65];
    for (int i = 0; i < 7; ++i) {
        const char* args[7] = {"a", "u", "r", "p", "n", "c", "x"};
        args[i] = nullptr;
        char* o = i == 6 ? nullptr : out;
        EXPECT_EQ(2, KEP_Security_Http_MD5_DigestCalcHA1(args[0], args[1], args[2], args[3], args[4], args[5], o));
        EXPECT_EQ(2, KEP_Security_Http_SHA256_DigestCalcHA1(args[0], args[1], args[2], args[3], args[4], args[5], o));
    }
    for (int i = 0; i < 9; ++i) {
        const char* args[9] = {"h", "n", "nc", "c", "q", "m", "u", "e", "x"};
        args[i] = nullptr;
        char* o = i == 8 ? nullptr : out;
        EXPECT_EQ(2, KEP_Security_Http_MD5_DigestCalcResponse(args[0], args[1], args[2], args[3], args[4], args[5],
                                                              args[6], args[7], o));
        EXPECT_EQ(2, KEP_Security_Http_SHA256_DigestCalcResponse(args[0], args[1], args[2], args[3], args[4], args[5],
                                                                 args[6], args[7], o));
    }
}

}  // namespace
