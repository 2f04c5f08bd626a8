// Turns the framework's named binds (":name<type>" or ":name") into
// PostgreSQL positional parameters ($1, $2, ...). Quoted text, quoted
// identifiers, dollar-quoted text, comments and "::" casts are left alone.
#pragma once

#include <string>
#include <vector>

namespace kep_pg {

struct PgStatement {
    std::string sql;              // the statement with $n parameters
    std::vector<int> paramIndex;  // $n (n = i + 1) takes params[paramIndex[i]]
    std::string error;            // why the conversion failed
};

// paramCount: the number of values the caller gives. Named binds map to the
// values by name in order of first appearance when the distinct names match
// the count, otherwise one value per occurrence. A statement that already uses
// $n takes the values in order. False (with error set) on a mismatch or an
// unterminated quote or comment.
bool ConvertNamedBinds(const std::string& in, int paramCount, PgStatement& out);

}  // namespace kep_pg
