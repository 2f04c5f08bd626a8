#include "PgBindParser.h"

#include <map>

namespace kep_pg {

namespace {

bool identStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool identChar(char c) { return identStart(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Position of the quote that closes the quoted part opened at in[open]: a doubled
// quote stands for itself and, with backslashEscapes, a backslash takes the next
// character along. npos when the part is not closed.
size_t closingQuote(const std::string& in, size_t open, bool backslashEscapes) {
    const char quote = in[open];
    const size_t n = in.size();
    size_t j = open + 1;
    while (j < n) {
        if (backslashEscapes && in[j] == '\\' && j + 1 < n) {
            j += 2;
            continue;
        }
        if (in[j] == quote) {
            if (j + 1 < n && in[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j;
        }
        ++j;
    }
    return std::string::npos;
}

struct Bind {
    std::string name;
    size_t begin;  // position in the output where "$n" goes
};

}  // namespace

bool ConvertNamedBinds(const std::string& in, int paramCount, PgStatement& out) {
    out = PgStatement();
    if (paramCount < 0) {
        out.error = "negative parameter count";
        return false;
    }
    if (in.find('\0') != std::string::npos) {
        out.error = "statement holds a zero byte";
        return false;
    }
    std::string text;  // output with a zero byte marking each bind
    std::vector<std::string> names;
    int maxNative = 0;
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        char c = in[i];
        if (c == '\'') {
            // 'text' with '' inside; E'text' also takes backslash escapes.
            bool escapes = i > 0 && (in[i - 1] == 'E' || in[i - 1] == 'e') && (i < 2 || !identChar(in[i - 2]));
            size_t j = closingQuote(in, i, escapes);
            if (j == std::string::npos) {
                out.error = "unterminated quoted text";
                return false;
            }
            text.append(in, i, j + 1 - i);
            i = j + 1;
        } else if (c == '"') {
            size_t j = closingQuote(in, i, false);
            if (j == std::string::npos) {
                out.error = "unterminated quoted identifier";
                return false;
            }
            text.append(in, i, j + 1 - i);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            size_t j = in.find('\n', i);
            if (j == std::string::npos) j = n;
            text.append(in, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            int depth = 0;
            size_t j = i;
            while (j < n) {
                if (in[j] == '/' && j + 1 < n && in[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (in[j] == '*' && j + 1 < n && in[j + 1] == '/') {
                    --depth;
                    j += 2;
                    if (depth == 0) break;
                } else {
                    ++j;
                }
            }
            if (depth != 0) {
                out.error = "unterminated comment";
                return false;
            }
            text.append(in, i, j - i);
            i = j;
        } else if (c == '$') {
            if (i + 1 < n && digit(in[i + 1]) && (i == 0 || !identChar(in[i - 1]))) {
                size_t j = i + 1;
                int v = 0;
                while (j < n && digit(in[j])) {
                    if (v < 100000) v = v * 10 + (in[j] - '0');
                    ++j;
                }
                if (v > maxNative) maxNative = v;
                text.append(in, i, j - i);
                i = j;
                continue;
            }
            // $tag$ ... $tag$ (the tag may be empty); a '$' inside a name is a plain character.
            size_t j = i + 1;
            while (j < n && identChar(in[j]) && !(j == i + 1 && digit(in[j]))) ++j;
            if ((i == 0 || !identChar(in[i - 1])) && j < n && in[j] == '$') {
                std::string tag = in.substr(i, j + 1 - i);
                size_t end = in.find(tag, j + 1);
                if (end == std::string::npos) {
                    out.error = "unterminated dollar-quoted text";
                    return false;
                }
                text.append(in, i, end + tag.size() - i);
                i = end + tag.size();
            } else {
                text += c;
                ++i;
            }
        } else if (c == ':') {
            if (i + 1 < n && in[i + 1] == ':') {
                text += "::";
                i += 2;
                continue;
            }
            if (i + 1 < n && identStart(in[i + 1])) {
                size_t j = i + 1;
                while (j < n && identChar(in[j])) ++j;
                std::string name = in.substr(i + 1, j - i - 1);
                if (j < n && in[j] == '<') {
                    size_t close = in.find('>', j + 1);
                    if (close == std::string::npos) {
                        out.error = "bind type without '>'";
                        return false;
                    }
                    j = close + 1;
                }
                names.push_back(name);
                text += '\0';  // marker, replaced below
                i = j;
                continue;
            }
            text += c;
            ++i;
        } else {
            text += c;
            ++i;
        }
    }

    if (names.empty()) {
        if (maxNative > paramCount) {
            out.error = "statement needs more values than given";
            return false;
        }
        if (maxNative == 0 && paramCount > 0) {
            out.error = "values given for a statement without binds";
            return false;
        }
        out.sql = text;
        for (int k = 0; k < paramCount; ++k) out.paramIndex.push_back(k);
        return true;
    }
    if (maxNative > 0) {
        out.error = "named binds mixed with $n parameters";
        return false;
    }

    // By name (first appearance order) when the distinct names match the count.
    std::map<std::string, int> firstIndex;
    std::vector<std::string> distinct;
    for (const auto& nm : names) {
        if (firstIndex.find(nm) == firstIndex.end()) {
            firstIndex[nm] = static_cast<int>(distinct.size());
            distinct.push_back(nm);
        }
    }
    std::vector<int> slotOfOccurrence;
    if (static_cast<int>(distinct.size()) == paramCount) {
        for (const auto& nm : names) slotOfOccurrence.push_back(firstIndex[nm]);
        for (int k = 0; k < paramCount; ++k) out.paramIndex.push_back(k);
    } else if (static_cast<int>(names.size()) == paramCount) {
        for (int k = 0; k < paramCount; ++k) {
            slotOfOccurrence.push_back(k);
            out.paramIndex.push_back(k);
        }
    } else {
        out.error = "statement has " + std::to_string(names.size()) + " binds but " + std::to_string(paramCount) +
                    " values were given";
        return false;
    }
    size_t occ = 0;
    out.sql.reserve(text.size() + names.size() * 3);
    for (char ch : text) {
        if (ch == '\0') {
            out.sql += '$';
            out.sql += std::to_string(slotOfOccurrence[occ++] + 1);
        } else {
            out.sql += ch;
        }
    }
    return true;
}

}  // namespace kep_pg
