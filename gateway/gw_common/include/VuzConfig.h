// VUZ_Config: the sectioned reader and writer of kep_vuz.conf (and of
// kep_vuz_nat.conf). The whole file is read when the object is made; a change
// of an existing item rewrites the whole file through "<file>.bak", renamed
// over the file, so the file is always either the old or the new content.
//
// File format: "[section]" headers, "key=value" items, ";" comment lines and
// blank lines (both kept and written back in place). A key holds at most 128
// characters, the text after "=" at most 8063; longer item lines are dropped.
//
// Results: 0 success, 1 failure, 2 a null argument (set only).
// Threads: one object per operation and thread. Changes of the same file from
// several objects of this process are serialised (see set).
#pragma once

#include <cstdio>
#include <list>
#include <string>

typedef std::list<std::string> COMMENT_LIST;

typedef struct _stKeyValueItem {
    COMMENT_LIST ItemComment;  // comment and blank lines right before the item
    std::string Key;
    std::string Value;
} KEYVALUE_ITEM;

typedef std::list<KEYVALUE_ITEM> KV_LIST;

typedef struct _stSecionItem {
    COMMENT_LIST ItemComment;  // comment and blank lines right before the header
    std::string Section;
    KV_LIST KvList;
} SECTION_ITEM;

typedef std::list<SECTION_ITEM> SECTION_LIST;

class VUZ_Config {
public:
    // Sizes of the work buffers of the sectioned reading.
    enum { SECTION_BUF = 129, KEY_BUF = 129, VALUE_BUF = 8064, LINE_BUF = 8193 };

    // Reads the file; an unreadable file leaves the object empty.
    explicit VUZ_Config(const char* iniFilename);
    ~VUZ_Config();

    // Splits an item line: the text before the first "=" into pszKey, all after
    // it into pszValue (KEY_BUF and VALUE_BUF bytes, zeroed by the caller).
    // The position of the first "="; 0 when there is none, it comes first, or
    // a part does not fit its buffer; -1 for a null argument.
    int GetKeyAndValue(const char* pszLine, char* pszKey, char* pszValue);

    // Value of the first item `itemName` of the first section `sectionName`.
    // 1 when missing or when the value is not shorter than unValueLength.
    int get(const char* sectionName, const char* itemName, char* keyValue, unsigned unValueLength);
    // Changes an existing item and saves the file: 0; 1 when the section or
    // the item is missing, the value holds a line end, or the save fails (the
    // old value is kept); 2 for a null argument. Never adds an item. The file
    // is read again under a process-wide lock first, so concurrent changes of
    // other items made through other objects are not lost.
    int set(const char* sectionName, const char* itemName, const char* keyValue);

    // Writes the whole content to an open file; 0 or 1.
    int dump(FILE* pFile);
    // Trims spaces, tabs, CR and LF from both ends of `ostr` in place; returns
    // the first kept character (null for null).
    char* rtrim(char* ostr) const;
    // Writes "<file>.bak" (with the file's permission bits) and renames it over the file; 0 or 1.
    int save();

    const SECTION_LIST& Sections() const { return m_secList; }

private:
    int init();

    std::string m_strIniFilename;
    SECTION_LIST m_secList;
};
