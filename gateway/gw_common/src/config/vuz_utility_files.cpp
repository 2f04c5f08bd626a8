// Files, command paths, value checks, XML lookups and defaults of the
// gateway's utility object.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <tinyxml2.h>

#include "KepLogLine.h"
#include "VuzUtility.h"
#include "Xml.h"

namespace {

const int DEFAULT_BIT_RATE = 2048;

const std::map<std::string, int>& BitRates() {
    static const std::map<std::string, int> table = {
        {"704*576", 1024},   {"704*480", 1024},   {"352*576", 512},   {"704*288", 512},    {"352*288", 256},
        {"176*144", 128},    {"320*240", 256},    {"640*480", 768},   {"480*480", 576},    {"160*128", 128},
        {"800*592", 1192},   {"1024*768", 1984},  {"1280*800", 2272}, {"1280*1024", 3076}, {"1600*1024", 3640},
        {"1600*1200", 3792}, {"1920*1200", 4548}, {"1280*720", 2048}, {"1280*960", 3072},  {"1920*1080", 4096},
        {"2408*1536", 7168}};
    return table;
}

}  // namespace

bool CVuzUtility::fileExist(const std::string& fileName) {
    std::string name = fileName;
    trim(name);
    if (name.empty()) return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    KEP_LOGLINE_INFO("fileExist", "VUZ Close fd[%d] ", fd);
    ::close(fd);
    return true;
}

bool CVuzUtility::fileClear(const std::string& fileName) {
    std::string name = fileName;
    return !trim(name).empty();
}

bool CVuzUtility::fileWrite(const std::string& fileName, const std::string& /*text*/) {
    std::string name = fileName;
    return !trim(name).empty();
}

bool CVuzUtility::fileReadlines(const std::string& fileName, std::vector<std::string>& /*vecLine*/) {
    std::string name = fileName;
    return !trim(name).empty();
}

bool CVuzUtility::fileReadlinesTrim(const std::string& fileName, std::vector<std::string>& vecLine) {
    if (!fileReadlines(fileName, vecLine)) return false;
    for (std::string& line : vecLine) trim(line);
    return true;
}

int CVuzUtility::checkCmdPath(const char* command) {
    if (command == nullptr) {
        KEP_LOGLINE_ERROR(2, "checkCmdPath failed", "%s", "the command is invalid.");
        return 2;
    }
    KEP_LOGLINE_INFO("checkCmdPath", "command[%s]!", command);
    for (const char* p = command; *p != '\0'; ++p) {
        const char c = *p;
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                        c == '/' || c == '_' || c == ':' || c == ' ' || c == '-';
        if (!ok) {
            KEP_LOGLINE_ERROR(2, "checkCmdPath failed", "%s", "Invalid input param, command contain invaild char.");
            return 2;
        }
    }
    return 0;
}

int CVuzUtility::FilePathJuge(const char* pfilepath) {
    if (pfilepath == nullptr) return 0;
    return std::strpbrk(pfilepath, " |;?`") != nullptr ? 1 : 0;
}

bool CVuzUtility::checkPassword(const std::string& strPwd, unsigned int iExpectLen) {
    if (strPwd.size() != iExpectLen) return false;
    bool lower = false, upper = false, digit = false, other = false;
    for (char c : strPwd) {
        if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            other = true;
    }
    return static_cast<int>(lower) + static_cast<int>(upper) + static_cast<int>(digit) + static_cast<int>(other) >= 2;
}

void CVuzUtility::SearchNodePointerValueByName(const tinyxml2::XMLElement* pParentNode, const std::string& strNodeName,
                                               std::list<std::string>& strValueList) {
    // Depth first, a parent before its children, without recursion so that
    // deeply nested outside input cannot exhaust the stack.
    std::vector<const tinyxml2::XMLElement*> stack;
    if (pParentNode != nullptr) stack.push_back(pParentNode);
    while (!stack.empty()) {
        const tinyxml2::XMLElement* element = stack.back();
        stack.pop_back();
        if (std::strstr(element->Name(), strNodeName.c_str()) != nullptr && element->GetText() != nullptr) {
            strValueList.push_back(element->GetText());
        }
        std::vector<const tinyxml2::XMLElement*> children;
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            children.push_back(child);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}

bool CVuzUtility::GetXmlElmValues(const char* pXml, const std::string& strName, std::list<std::string>& strValueList) {
    if (pXml == nullptr) return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(pXml) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return false;
    SearchNodePointerValueByName(doc.RootElement(), strName, strValueList);
    return !strValueList.empty();
}

bool CVuzUtility::GetXmlElmValue(const char* pXml, const std::string& strName, std::string& strValue) {
    std::list<std::string> values;
    if (!GetXmlElmValues(pXml, strName, values)) return false;
    strValue = values.front();
    return true;
}

bool CVuzUtility::GetDevCodeFromGetLogMsg(VESK::CXml& xmlReq, std::string& value) {
    const char* const title = "Device Config: Handle Get Log Quest: Parse XML failed";
    if (!xmlReq.FindElemEx("Content/PageInfo/QueryCond/QueryField/Field")) {
        KEP_LOGLINE_WARN(title, "%s", "not find element DeviceID!");
        return false;
    }
    const char* field = xmlReq.GetElemValue();
    if (field == nullptr || std::strncmp(field, "DevCode", 7) != 0) {
        KEP_LOGLINE_WARN(title, "%s", "not find element DeviceID!");
        return false;
    }
    if (!xmlReq.NextElem()) {
        KEP_LOGLINE_WARN(title, "%s", "not find element DeviceID!");
        return false;
    }
    const char* code = xmlReq.GetElemValue();
    if (code == nullptr || *code == '\0') {
        KEP_LOGLINE_WARN(title, "%s", "not find element DevCode Value!");
        return false;
    }
    value = code;
    return true;
}

void CVuzUtility::GetDefaultBitRateByResolution(const std::string& strResolution, int& iResolution) {
    const auto it = BitRates().find(strResolution);
    iResolution = it == BitRates().end() ? DEFAULT_BIT_RATE : it->second;
}

void CVuzUtility::pthreadSetThreadname(const unsigned long* /*threadIds*/, unsigned int /*uiThreadCnt*/,
                                       const char* /*name*/) {}
