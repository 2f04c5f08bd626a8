// The MU.conf text format: an ordered list of sections and items with the
// comment lines above each, parsed from and written back to text. No I/O.
#pragma once

#include <list>
#include <string>

typedef std::list<std::string> COMMENT_LIST;

struct _stKeyValueItem {
    COMMENT_LIST ItemComment;
    std::string Key;
    std::string Value;
};
typedef std::list<_stKeyValueItem> KV_LIST;

struct _stSecionItem {
    COMMENT_LIST ItemComment;
    std::string Section;
    KV_LIST KvList;
};
typedef std::list<_stSecionItem> SECTION_LIST;

// Parses the whole text (lines end at "\n"; a line longer than 8190
// characters is cut there and its rest read as the next line).
SECTION_LIST ParseMuConf(const std::string& text);
// Writes the list: comments, "[name]\n", then comments and "key=value\n" per item.
std::string DumpMuConf(const SECTION_LIST& sections);
