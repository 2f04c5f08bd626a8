// VtAuth: the log-in challenge of the device protocol. The device sends a
// fresh nonce; the client answers HMAC-SHA256(key = password, message =
// nonce + ":" + user) as hex, so the password never crosses the wire.
#pragma once

#include <string>

namespace vtproto {

// 64 hex digits from the system's generator; empty on failure.
std::string MakeNonce();
// 64 hex digits; empty for an empty password or nonce.
std::string AuthProof(const std::string& nonce, const std::string& user, const std::string& password);
// Constant-time comparison of two proofs (false for empty ones).
bool ProofMatches(const std::string& expected, const std::string& got);

}  // namespace vtproto
