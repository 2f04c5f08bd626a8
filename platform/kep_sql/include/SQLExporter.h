// SQL statement store: statements loaded from one XML file and fetched by key.
//
// File form:
//   <SqlList>
//     <Sql key="InsertStorageInfo">INSERT INTO ... VALUES (:0<int>, ...)</Sql>
//   </SqlList>
// Keys are unique; a repeated key or an element without a key fails the load.
// Thread notes: Init and Clean from one thread; lookups from any thread once loaded.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace VESK {

class CSQLExporter {
public:
    CSQLExporter() = default;

    // Loads the file (earlier statements are dropped first). False when the
    // file is missing, not well-formed or breaks the rules above; the store is
    // then empty.
    bool Init(const std::string& path);
    // Parses the XML text itself (what Init does after reading the file).
    bool InitFromText(const std::string& text);
    void Clean();

    // Copies the statement of `key` with its terminator into buf. False when
    // the key is unknown or the statement does not fit (buf then empty).
    bool GetSql(const std::string& key, char* buf, size_t size) const;
    // The statement of `key`; empty when unknown.
    std::string GetSql(const std::string& key) const;
    size_t Size() const { return m_statements.size(); }

private:
    std::map<std::string, std::string> m_statements;
};

}  // namespace VESK
