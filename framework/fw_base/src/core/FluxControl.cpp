#include "FluxControl.h"

#include "BPDirectory.h"
#include "BPValueCheck.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "Xml.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace BP {

namespace {

const char* const kFluxFile = "/fluxControl.xml";

// Reads a hexadecimal attribute as "%x" does; false when nothing reads.
bool ReadHex(const char* text, unsigned long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 16);
    if (end == text) {
        return false;
    }
    if (errno == ERANGE) {
        value = ~0UL;
    }
    return true;
}

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

CFluxControl& CFluxControl::Instance() {
    static CFluxControl flux;
    return flux;
}

CFluxControl::CFluxControl() { Reset(); }

void CFluxControl::Reset() {
    std::memset(m_szLevelOfMsg, 0, sizeof(m_szLevelOfMsg));
    for (int i = 0; i < LEVEL_NUM; ++i) {
        m_szLimitOfLevel[i] = 100;
    }
}

void CFluxControl::Uninit() { Reset(); }

bool CFluxControl::CheckIfAllowPush(int msgType, int capacity, int count, unsigned short& level) const {
    if (msgType < 0 || msgType >= MSG_TYPE_NUM || capacity < 1 || count < 0) {
        return false;
    }
    level = m_szLevelOfMsg[msgType];
    unsigned short limit = level < LEVEL_NUM ? m_szLimitOfLevel[level] : 0;
    long long fill = static_cast<long long>(count) * 100 / capacity;
    return fill < limit;
}

bool CFluxControl::CheckIfBPSystemMsg(int msgType) const {
    return (msgType >= 0 && msgType <= 2) || (msgType >= 0x8001 && msgType <= 0x8005) ||
           (msgType >= 0x9000 && msgType <= 0x9002);
}

bool CFluxControl::CheckIfResume(int capacity, int count, unsigned short level) const {
    if (capacity < 1 || level >= LEVEL_NUM) {
        return false;
    }
    long long fill = static_cast<long long>(count) * 100 / capacity;
    long long mark = static_cast<long long>(m_szLimitOfLevel[level] * 0.7);
    return mark >= fill;
}

int CFluxControl::GetLevelOfMsg(int msgType, unsigned short& level) const {
    if (msgType < 0 || msgType >= MSG_TYPE_NUM) {
        return 1;
    }
    level = m_szLevelOfMsg[msgType];
    return 0;
}

int CFluxControl::SetLevelOfMsg(int msgType, unsigned short level) {
    if (msgType < 0 || msgType >= MSG_TYPE_NUM) {
        return 1;
    }
    m_szLevelOfMsg[msgType] = level;
    return 0;
}

int CFluxControl::GetLimitOfLevel(int level, unsigned short& limit) const {
    if (level < 0 || level >= LEVEL_NUM) {
        return 1;
    }
    limit = m_szLimitOfLevel[level];
    return 0;
}

int CFluxControl::SetLimitOfLevel(int level, unsigned short limit) {
    if (level < 0 || level >= LEVEL_NUM) {
        return 1;
    }
    m_szLimitOfLevel[level] = limit;
    return 0;
}

void CFluxControl::Init() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get config config directory failed.", "get config directory fail");
        return;
    }
    LoadFile(dir + kFluxFile);
}

void CFluxControl::LoadFile(const std::string& path) {
    SetConfigFile(path);
    VESK::CXml xml;
    if (!xml.Load(path.c_str())) {
        LoadFailAlarm();
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load flux control xml failed.", "file = %s", path.c_str());
        return;
    }
    if (!xml.FindElem("LoadLimitList")) {
        FindFailAlarm("LoadLimitList", "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml FindElem <LoadLimitList> failed.", "file = %s", path.c_str());
        return;
    }
    if (!xml.IntoElem()) {
        IntoFailAlarm("LoadLimitList");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml IntoElem <LoadLimitList> failed.", "file = %s", path.c_str());
        return;
    }
    if (!xml.FindElem("LoadLimit")) {
        FindFailAlarm("LoadLimitList/LoadLimit", "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml FindElem <LoadLimit> failed.", "file = %s", path.c_str());
        return;
    }
    do {
        const char* name = xml.GetElem();
        if (name == nullptr || std::strcmp(name, "LoadLimit") != 0) {
            continue;
        }
        if (!xml.IntoElem()) {
            IntoFailAlarm("LoadLimitList/LoadLimit");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml IntoElem <LoadLimit> failed.", "file = %s", path.c_str());
            continue;
        }
        // The entry is read with the cursor inside it; it is left at the end.
        do {
            if (!xml.FindElem("LimitLevel")) {
                FindFailAlarm("LoadLimitList/LoadLimit/LimitLevel", "0");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml FindElem <LimitLevel> failed.", "file = %s", path.c_str());
                break;
            }
            std::string levelText = xml.GetElemValue();
            if (!IsUnsignedInteger(levelText.c_str()) || levelText.size() > 1 || std::atoi(levelText.c_str()) > 3) {
                InvalidValueAlarm("LoadLimitList/LoadLimit/LimitLevel", levelText, "0");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "value of LimitLevel is invalid.", "value = %s", levelText.c_str());
                break;
            }
            const int level = std::atoi(levelText.c_str());

            if (!xml.FindElem("MsgQueueLimit")) {
                FindFailAlarm("LoadLimitList/LoadLimit/MsgQueueLimit", "100");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml FindElem <MsgQueueLimit> failed.", "file = %s", path.c_str());
                break;
            }
            std::string limitText = xml.GetElemValue();
            if (!IsUnsignedInteger(limitText.c_str()) || limitText.size() > 3 || std::atoi(limitText.c_str()) > 100) {
                InvalidValueAlarm("LoadLimitList/LoadLimit/MsgQueueLimit", limitText, "100");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "value of MsgQueueLimit is invalid.", "value = %s", limitText.c_str());
                break;
            }
            SetLimitOfLevel(level, static_cast<unsigned short>(std::atoi(limitText.c_str())));

            if (!xml.FindElem("MsgTypeList")) {
                FindFailAlarm("LoadLimitList/LoadLimit/MsgTypeList", "NA");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml FindElem <MsgTypeList> failed.", "file = %s", path.c_str());
                break;
            }
            if (!xml.IntoElem()) {
                IntoFailAlarm("LoadLimitList/LoadLimit/MsgTypeList");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml IntoElem <MsgTypeList> failed.", "file = %s", path.c_str());
                break;
            }
            if (!xml.FindElem("MsgTypeSegment")) {
                FindFailAlarm("LoadLimitList/LoadLimit/MsgTypeList/MsgTypeSegment", "NA");
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "xml FindElem <MsgTypeSegment> failed.", "file = %s", path.c_str());
                xml.OutOfElem();
                break;
            }
            do {
                const char* segName = xml.GetElem();
                if (segName == nullptr || std::strcmp(segName, "MsgTypeSegment") != 0) {
                    continue;
                }
                const char* beginText = xml.GetAttributeValue("Begin");
                const char* endText = xml.GetAttributeValue("End");
                if (IsEmpty(beginText)) {
                    InvalidValueAlarm("LoadLimitList/LoadLimit/MsgTypeSegment/MsgTypeSegment Begin",
                                      beginText == nullptr ? "" : beginText, "NA");
                    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "value of Begin is invalid.", "value = %s",
                                      beginText == nullptr ? "" : beginText);
                    continue;
                }
                if (IsEmpty(endText)) {
                    InvalidValueAlarm("LoadLimitList/LoadLimit/MsgTypeSegment/MsgTypeSegment End",
                                      endText == nullptr ? "" : endText, "NA");
                    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "value of End is invalid.", "value = %s",
                                      endText == nullptr ? "" : endText);
                    continue;
                }
                unsigned long begin = 0;
                unsigned long end = 0;
                if (!ReadHex(beginText, begin) || !ReadHex(endText, end)) {
                    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "VT_SSCANF is faild.", "Begin = %s, End = %s", beginText, endText);
                    continue;
                }
                if (begin > 0xffff) {
                    InvalidValueAlarm("LoadLimitList/LoadLimit/MsgTypeSegment/MsgTypeSegment Begin", beginText, "NA");
                    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "value of Begin is invalid.", "value = %s", beginText);
                    continue;
                }
                if (end > 0xffff) {
                    InvalidValueAlarm("LoadLimitList/LoadLimit/MsgTypeSegment/MsgTypeSegment End", endText, "NA");
                    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "value of End is invalid.", "value = %s", endText);
                    continue;
                }
                for (unsigned long type = begin; type <= end; ++type) {
                    m_szLevelOfMsg[type] = static_cast<unsigned short>(level);
                }
            } while (xml.NextElem());
            xml.OutOfElem();  // back to MsgTypeList
        } while (false);
        xml.OutOfElem();  // back to LoadLimit
    } while (xml.NextElem());
}

}  // namespace BP
