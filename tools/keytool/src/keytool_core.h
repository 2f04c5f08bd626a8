// Writes the encrypted values of key.xml and db.xml.
#pragma once

#include <string>

namespace keytool {

// Longest plain key or database password (the framework decrypts into 32 bytes).
const size_t kMaxKeyLen = 32;
// Longest plain value of the generic "encrypt" command.
const size_t kMaxValueLen = 255;

// Encrypts a plain value into the stored text form. False with err set on failure.
bool EncryptValue(const std::string& plain, size_t maxLen, std::string& cipherText, std::string& err);

// Sets one entry of <configDir>/key.xml ("BP_SslKey" or a path such as "Keys/BP_DBKey"),
// creating the file or the element when missing. Other entries are kept.
bool SetKey(const std::string& configDir, const std::string& entry, const std::string& plain, std::string& err);

// Sets password (cipher text) and iv (a new random IV text) of a db.xml section
// ("database" or "center"); the section and the file must exist.
bool SetDbPassword(const std::string& configDir, const std::string& section, const std::string& plain,
                   std::string& err);

// Checks that every key of key.xml and the database passwords of db.xml decrypt.
// Writes one line per value to report (names and lengths only, never values).
bool CheckConfig(const std::string& configDir, std::string& report);

}  // namespace keytool
