#include "VuzConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "KepLogLine.h"

namespace {

const size_t MAX_PATH_LEN = 4096;
const size_t MAX_SECTION_LEN = 128;
const char* const kTitle = "VUZ_Config";

// Serialises read-change-save of configuration files within the process.
std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One line of at most `limit` characters, its line end included (a longer
// line comes back in pieces). Zero bytes are dropped: they would cut the
// line's text short and lose its line end when the file is written back.
bool ReadLine(FILE* file, size_t limit, std::string& line) {
    line.clear();
    size_t taken = 0;
    int c = 0;
    while (taken < limit && (c = std::fgetc(file)) != EOF) {
        ++taken;
        if (c == '\0') continue;
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return taken > 0;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) return std::string();
    return std::string(cwd) + "/" + path;
}

}  // namespace

VUZ_Config::VUZ_Config(const char* iniFilename) : m_strIniFilename(iniFilename != nullptr ? iniFilename : "") {
    m_secList.clear();
    (void)init();
}

VUZ_Config::~VUZ_Config() {
    m_strIniFilename.clear();
    m_secList.clear();
}

int VUZ_Config::GetKeyAndValue(const char* pszLine, char* pszKey, char* pszValue) {
    if (pszLine == nullptr || pszKey == nullptr || pszValue == nullptr) return -1;
    const char* eq = std::strchr(pszLine, '=');
    if (eq == nullptr || eq == pszLine) return 0;
    const size_t keyLen = static_cast<size_t>(eq - pszLine);
    const size_t valueLen = std::strlen(eq + 1);
    if (keyLen >= KEY_BUF || valueLen >= VALUE_BUF) return 0;
    std::memcpy(pszKey, pszLine, keyLen);
    std::memcpy(pszValue, eq + 1, valueLen);
    return static_cast<int>(keyLen);
}

char* VUZ_Config::rtrim(char* ostr) const {
    if (ostr == nullptr) return nullptr;
    char* begin = ostr;
    while (*begin != '\0' && IsTrimmed(*begin)) ++begin;
    size_t n = std::strlen(begin);
    while (n > 0 && IsTrimmed(begin[n - 1])) --n;
    begin[n] = '\0';
    return begin;
}

int VUZ_Config::init() {
    struct stat st;
    if (::stat(m_strIniFilename.c_str(), &st) != 0) {
        std::perror("stat");
        return 1;
    }
    if (m_strIniFilename.size() > MAX_PATH_LEN) return 1;
    char resolved[PATH_MAX + 1] = {0};
    if (::realpath(m_strIniFilename.c_str(), resolved) == nullptr || resolved[0] == '\0') return 1;
    FILE* file = std::fopen(resolved, "r");
    if (file == nullptr) {
        std::perror("fopen");
        return 1;
    }
    std::unique_ptr<char[]> key(new (std::nothrow) char[KEY_BUF]);
    std::unique_ptr<char[]> value(new (std::nothrow) char[VALUE_BUF]);
    if (!key || !value) {
        std::fclose(file);
        std::fprintf(stderr, "VUZ_Config::init\n");
        return 1;
    }
    COMMENT_LIST pending;
    std::string text;
    while (ReadLine(file, LINE_BUF - 2, text)) {
        if (text.empty()) continue;  // zero bytes only
        const char* line = text.c_str();
        const char first = line[0];
        if (first == '\n' || first == '\r') {
            pending.push_back("\n");
        } else if (first == ';') {
            pending.push_back(text);
        } else if (first == '[') {
            const char* start = line + 1;
            const char* close = std::strchr(start, ']');
            const size_t length = close != nullptr ? static_cast<size_t>(close - start) : std::strlen(start);
            if (length >= 1 && length <= MAX_SECTION_LEN) {
                SECTION_ITEM section;
                section.ItemComment.swap(pending);
                section.Section.assign(start, length);
                m_secList.push_back(section);
            }
        } else {
            std::memset(key.get(), 0, KEY_BUF);
            std::memset(value.get(), 0, VALUE_BUF);
            if (GetKeyAndValue(line, key.get(), value.get()) > 0 && !m_secList.empty()) {
                KEYVALUE_ITEM item;
                item.ItemComment.swap(pending);
                item.Key = key.get();
                item.Value = rtrim(value.get());
                m_secList.back().KvList.push_back(item);
            }
        }
    }
    std::fclose(file);
    return 0;
}

int VUZ_Config::get(const char* sectionName, const char* itemName, char* keyValue, unsigned unValueLength) {
    if (sectionName == nullptr || itemName == nullptr || keyValue == nullptr) return 1;
    for (const SECTION_ITEM& section : m_secList) {
        if (section.Section != sectionName) continue;
        for (const KEYVALUE_ITEM& item : section.KvList) {
            if (item.Key != itemName) continue;
            if (item.Value.size() >= unValueLength) {
                KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s keyValue failed!");
                return 1;
            }
            std::memcpy(keyValue, item.Value.c_str(), item.Value.size() + 1);
            return 0;
        }
        return 1;
    }
    return 1;
}

int VUZ_Config::set(const char* sectionName, const char* itemName, const char* keyValue) {
    if (sectionName == nullptr || itemName == nullptr || keyValue == nullptr) return 2;
    if (std::strpbrk(keyValue, "\r\n") != nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "ItemName[%s]: a value may not hold a line end", itemName);
        return 1;
    }
    std::lock_guard<std::mutex> guard(FileMutex());
    m_secList.clear();
    (void)init();
    for (SECTION_ITEM& section : m_secList) {
        KEP_LOGLINE_INFO(kTitle, "Section[%s]", section.Section.c_str());
        if (section.Section != sectionName) continue;
        for (KEYVALUE_ITEM& item : section.KvList) {
            if (item.Key != itemName) continue;
            const std::string old = item.Value;
            item.Value = keyValue;
            if (save() != 0) {
                KEP_LOGLINE_ERROR(1, kTitle, "Failed to modify the file,NewItemValue[%s],OldValue[%s]", keyValue,
                                  old.c_str());
                item.Value = old;
                return 1;
            }
            return 0;
        }
        KEP_LOGLINE_ERROR(1, kTitle, "Failed not find ItemName[%s]", itemName);
        return 1;
    }
    KEP_LOGLINE_ERROR(1, kTitle, "Failed not find Section[%s]", sectionName);
    return 1;
}

int VUZ_Config::dump(FILE* pFile) {
    if (pFile == nullptr) return 1;
    for (const SECTION_ITEM& section : m_secList) {
        for (const std::string& comment : section.ItemComment) {
            if (std::fprintf(pFile, "%s", comment.c_str()) < 0) {
                KEP_LOGLINE_ERROR(1, kTitle, "fprintf failed, err[%d]", errno);
                return 1;
            }
        }
        if (std::fprintf(pFile, "[%s]\n", section.Section.c_str()) < 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "fprintf failed, err[%d]", errno);
            return 1;
        }
        for (const KEYVALUE_ITEM& item : section.KvList) {
            for (const std::string& comment : item.ItemComment) {
                if (std::fprintf(pFile, "%s", comment.c_str()) < 0) {
                    KEP_LOGLINE_ERROR(1, kTitle, "fprintf failed, err[%d]", errno);
                    return 1;
                }
            }
            if (std::fprintf(pFile, "%s=%s\n", item.Key.c_str(), item.Value.c_str()) < 0) {
                KEP_LOGLINE_ERROR(1, kTitle, "fprintf failed, err[%d]", errno);
                return 1;
            }
        }
    }
    return 0;
}

int VUZ_Config::save() {
    const std::string backFile = m_strIniFilename + ".bak";
    KEP_LOGLINE_INFO(kTitle, "%s", "start");
    KEP_LOGLINE_INFO(kTitle, "BackFile[%s],Filename[%s]", backFile.c_str(), m_strIniFilename.c_str());
    if (backFile.size() > MAX_PATH_LEN) {
        KEP_LOGLINE_ERROR(1, kTitle, "Filename length is [%d]", static_cast<int>(backFile.size()));
        return 1;
    }
    const std::string backPath = AbsolutePath(backFile);
    if (backPath.empty()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "FilePath is null");
        return 1;
    }
    FILE* file = std::fopen(backPath.c_str(), "w+");
    if (file == nullptr) {
        std::perror("save::fopen");
        KEP_LOGLINE_ERROR(1, kTitle, "fopen failed,Filename [%s]", backPath.c_str());
        return 1;
    }
    // The new content keeps the permission bits of the file it replaces.
    struct stat st;
    if (::stat(m_strIniFilename.c_str(), &st) == 0) {
        (void)::fchmod(fileno(file), st.st_mode & 07777);
    }
    if (dump(file) != 0 || std::fflush(file) != 0 || ::fsync(fileno(file)) != 0) {
        std::fclose(file);
        KEP_LOGLINE_ERROR(1, kTitle, "failed to dump file [%s]", backPath.c_str());
        return 1;
    }
    if (std::fclose(file) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "failed to dump file [%s]", backPath.c_str());
        return 1;
    }
    if (std::rename(backPath.c_str(), m_strIniFilename.c_str()) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "failed to rename file from [%s] to [%s], err[%d]", backPath.c_str(),
                          m_strIniFilename.c_str(), errno);
        return 1;
    }
    return 0;
}
