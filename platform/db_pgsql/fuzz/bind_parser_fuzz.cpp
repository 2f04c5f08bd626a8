// Statement texts with named binds: the conversion must never crash, and a
// converted statement must map every $n to a given value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PgBindParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int count = data[0] % 16;
    std::string sql(reinterpret_cast<const char*>(data + 1), size - 1);
    kep_pg::PgStatement st;
    if (kep_pg::ConvertNamedBinds(sql, count, st)) {
        if (st.sql.find('\0') != std::string::npos) abort();
        if (static_cast<int>(st.paramIndex.size()) != count) abort();
        for (int idx : st.paramIndex) {
            if (idx < 0 || idx >= count) abort();
        }
    } else if (st.error.empty()) {
        abort();
    }
    return 0;
}
