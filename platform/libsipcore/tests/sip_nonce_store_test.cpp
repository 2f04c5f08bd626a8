// Digest nonces: only issued ones are accepted, for a bounded time, and the
// store forgets the oldest when full.
#include <gtest/gtest.h>

#include <string>

#include "SipStack/SipNonceStore.h"

using KepVesk::SipStack::SipNonceStore;

TEST(SipNonceStore, FreshUnknownAndStale) {
    SipNonceStore store(300, 10);
    const std::string nonce = store.Issue(1000);
    EXPECT_EQ(32u, nonce.size());
    EXPECT_EQ(SipNonceStore::kFresh, store.Check(nonce, 1000));
    EXPECT_EQ(SipNonceStore::kFresh, store.Check(nonce, 1300)) << "at the life time exactly";
    EXPECT_EQ(SipNonceStore::kStale, store.Check(nonce, 1301));
    EXPECT_EQ(SipNonceStore::kUnknown, store.Check("0123456789abcdef0123456789abcdef", 1000));
    EXPECT_EQ(SipNonceStore::kUnknown, store.Check("", 1000));
    EXPECT_NE(nonce, store.Issue(1000));
}

TEST(SipNonceStore, BoundedCountDropsOldest) {
    SipNonceStore store(300, 3);
    const std::string first = store.Issue(1);
    store.Issue(2);
    store.Issue(3);
    const std::string fourth = store.Issue(4);
    EXPECT_EQ(3u, store.Size());
    EXPECT_EQ(SipNonceStore::kUnknown, store.Check(first, 5));
    EXPECT_EQ(SipNonceStore::kFresh, store.Check(fourth, 5));
}
