// Authorization values: no credentials before a challenge, Basic on a Basic
// challenge, Digest (MD5 / SHA-256) checked against independent values.
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Base64.h"
#include "VuzAuthenticator.h"
#include "test_decrypter.h"

namespace {

std::string Value(CCommonAuthenticator& auth, const char* cmd = "GET", const char* url = "/dir/index.html") {
    char* v = auth.CreateCCommonAuthenticatorString(cmd, url);
    if (v == nullptr) return "<null>";
    std::string out = v;
    delete[] v;
    return out;
}

const char* kNonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";

TEST(Authenticator, NoCredentialsUntilTheServerAsks) {
    TestDecrypter d;
    CCommonAuthenticator none;
    EXPECT_EQ("", Value(none));
    CCommonAuthenticator noChallenge("Mufasa", "enc:Circle Of Life", false);
    EXPECT_EQ("", Value(noChallenge));  // never Basic on a guess
    CCommonAuthenticator noUser;
    noUser.SetRealmAndNonce("r", kNonce, nullptr);
    EXPECT_EQ("", Value(noUser));
}

TEST(Authenticator, BasicOnlyOnABasicChallenge) {
    TestDecrypter d;
    CCommonAuthenticator auth("Aladdin", "enc:open sesame", false);
    auth.SetRealmAndNonce("WallyWorld", "", nullptr);
    EXPECT_EQ("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", Value(auth));
    auth.SetRealmAndNonce("WallyWorld", nullptr, nullptr);
    EXPECT_EQ("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", Value(auth));
    CCommonAuthenticator empty("Aladdin", "", false);  // empty stored password
    empty.SetRealm("x");
    EXPECT_EQ("Basic QWxhZGRpbjo=", Value(empty));
    CCommonAuthenticator bad("Aladdin", "not-encrypted", false);
    bad.SetRealm("x");
    EXPECT_EQ("<null>", Value(bad));
}

TEST(Authenticator, DigestValues) {
    TestDecrypter d;
    CCommonAuthenticator auth("Mufasa", "enc:Circle Of Life", false);
    auth.SetRealmAndNonce("testrealm@host.com", kNonce, nullptr);
    EXPECT_EQ(
        "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
        "uri=\"/dir/index.html\", response=\"670fd8c2df070c60b045671b8b24ff02\"",
        Value(auth));
    auth.SetRealmAndNonce("testrealm@host.com", kNonce, "SHA-256");
    EXPECT_NE(std::string::npos,
              Value(auth).find("response=\"e71f89d8267982ee1cd4dfb3637698eaf2f55848fe056aee7be175262aab5d2a\""));
    EXPECT_EQ(0u, Value(auth).find("Digest algorithm=SHA-256, username="));
    auth.SetRealmAndNonce("testrealm@host.com", kNonce, "sha-256");  // not "SHA-256": MD5, name kept
    const std::string lower = Value(auth);
    EXPECT_NE(std::string::npos, lower.find("algorithm=sha-256"));
    EXPECT_NE(std::string::npos, lower.find("670fd8c2df070c60b045671b8b24ff02"));
    auth.SetRealmAndNonce("testrealm@host.com", kNonce, "\"SHA-256\"");  // quoted as the method object keeps it
    EXPECT_NE(std::string::npos, Value(auth).find("670fd8c2df070c60b045671b8b24ff02"));
}

TEST(Authenticator, PasswordGivenAsHa1) {
    TestDecrypter d;
    CCommonAuthenticator auth("Mufasa", "enc:939e7578ed9e3c518a452acee763bce9", true);  // MD5(Mufasa:realm:pw)
    auth.SetRealmAndNonce("testrealm@host.com", kNonce, nullptr);
    EXPECT_NE(std::string::npos, Value(auth).find("670fd8c2df070c60b045671b8b24ff02"));
    CCommonAuthenticator shortHa1("Mufasa", "enc:939e7578", true);
    shortHa1.SetRealmAndNonce("testrealm@host.com", kNonce, nullptr);
    EXPECT_EQ("<null>", Value(shortHa1));
    auth.SetRealmAndNonce("testrealm@host.com", kNonce, "SHA-256");  // flag ignored for SHA-256
    EXPECT_EQ(64u, std::strlen(std::unique_ptr<const char, void (*)(const char*)>(
                                   auth.ComputeDigestResponse("GET", "/x"), [](const char* p) { std::free((void*)p); })
                                   .get()));
}

TEST(Authenticator, CopiesAndNonces) {
    TestDecrypter d;
    CCommonAuthenticator a("u", "enc:p", false);
    a.SetRealmAndNonce("r", "n", "MD5");
    CCommonAuthenticator b(a);
    EXPECT_STREQ("r", b.realm());
    EXPECT_STREQ("enc:p", b.password());
    b = b;
    EXPECT_STREQ("n", b.nonce());
    CCommonAuthenticator c;
    c = a;
    EXPECT_EQ(Value(a), Value(c));
    std::set<std::string> nonces;
    for (int i = 0; i < 50; ++i) {
        CCommonAuthenticator n;
        n.setAuthInfo("u", "enc:p", false, "realm", nullptr, nullptr);
        ASSERT_EQ(32u, std::strlen(n.nonce()));
        nonces.insert(n.nonce());
    }
    EXPECT_EQ(50u, nonces.size());
    a.reset();
    EXPECT_EQ(nullptr, a.username());
    EXPECT_EQ(nullptr, a.ComputeDigestResponse("GET", "/"));
}

}  // namespace
