// Device-management session: the XML bodies it reads and writes that need
// nothing but the document (search ranges, role answers, device trees of
// external systems, their report answer).
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "DiscoveryDeviceInfo.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceManageSession.h"
#include "VuzUtility.h"
#include "Xml.h"

namespace BP {

namespace {

const int kDevTreeFields = 7;

bool IsName(VESK::CXml& xml, const char* name) {
    const char* current = xml.GetElem();
    return current != nullptr && std::strcmp(current, name) == 0;
}

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    if (length >= N) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

// Adds a child after the current element's last child and makes it current.
void AddLastChild(VESK::CXml& xml, const char* name) {
    xml.AddChildElem(name);
    xml.IntoElem();
    while (xml.NextElem()) {
    }
}

void AddTextChild(VESK::CXml& xml, const char* name, const std::string& value) {
    AddLastChild(xml, name);
    xml.SetElemValue(value.c_str());
    xml.OutOfElem();
}

void WriteDevFields(VESK::CXml& xml, const CExtDevInfo& dev) {
    AddTextChild(xml, "DevCode", dev.strDevCode);
    AddTextChild(xml, "DevType", dev.strType);
    AddTextChild(xml, "DevName", dev.strName);
    AddTextChild(xml, "UniqueCode", dev.strUniqueCode);
    AddTextChild(xml, "Location", dev.strLocation);
    AddTextChild(xml, "DevDesc", dev.strDevDesc);
    AddTextChild(xml, "ParentDevCode", dev.strParentDevCode);
}

bool BelongsTo(const std::string& upperKey, const CExtDevInfo& upper, const CExtDevInfo& lower) {
    if (upperKey == lower.strParentUniqueCode) {
        return true;
    }
    return !upper.strDevCode.empty() && upper.strDevCode == lower.strParentDevCode;
}

}  // namespace

bool IsValidPortText(const char* text) {
    if (text == nullptr || text[0] == 0) {
        return false;
    }
    unsigned long value = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(*p - '0');
        if (value > 65535) {
            return false;
        }
    }
    return value >= 1;
}

int CDeviceManageSession::ReadSearchIpRanges(VESK::CXml& xmlReq, CDiscoveryDeviceInfo* pDiscDevInfo,
                                             const std::string& transId) {
    if (pDiscDevInfo == nullptr) {
        return KEP_PARA_INVALID;
    }
    const char* title = "Get ip range for search.";
    xmlReq.GetRootPos();
    // FindElemEx steps into IPList's first child when it has one.
    if (!xmlReq.FindElemEx("Content/SearchInfo/IPList") || IsName(xmlReq, "IPList") || !xmlReq.FindElem("IPInfo")) {
        return 0;
    }
    do {
        DISCOVERY_IP_INFO range;
        std::memset(&range, 0, sizeof(range));
        if (!xmlReq.IntoElem()) {
            pDiscDevInfo->DiscDevIpRangeList.push_back(range);
            continue;
        }
        if (!xmlReq.FindElem("DevIPFrom")) {
            KEP_LOGLINE_ERROR(KEP_IP_INVALID, "Can not find DevIpFrom param from xml.", "TransID[%s].",
                              transId.c_str());
            return KEP_IP_INVALID;
        }
        const std::string from = xmlReq.GetElemValue();
        if (from.empty() || !CVuzUtility::Instance().IsIPv4(from.c_str())) {
            KEP_LOGLINE_ERROR(KEP_IP_INVALID, "The DevIPFrom xml is error.", "TransID[%s].", transId.c_str());
            return KEP_IP_INVALID;
        }
        if (!CopyBounded(range.strStartIp, from.c_str())) {
            return KEP_FAIL;
        }
        if (!xmlReq.FindElem("DevIPTo")) {
            KEP_LOGLINE_ERROR(KEP_IP_INVALID, "Can not find DevIPTo param from xml.", "TransID[%s].", transId.c_str());
            return KEP_IP_INVALID;
        }
        const std::string to = xmlReq.GetElemValue();
        if (to.empty() || !CVuzUtility::Instance().IsIPv4(to.c_str())) {
            KEP_LOGLINE_ERROR(KEP_IP_INVALID, "The DevIPTo param of xml is error.", "TransID[%s].", transId.c_str());
            return KEP_IP_INVALID;
        }
        if (!CopyBounded(range.strEndIp, to.c_str())) {
            return KEP_FAIL;
        }
        if (!xmlReq.FindElem("DevPort")) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Can not find DevPort param from xml.", "TransID[%s].", transId.c_str());
            return KEP_XML_INVALID;
        }
        // Only a port the adapter can probe (1..65535) is taken.
        const std::string port = xmlReq.GetElemValue();
        if (!IsValidPortText(port.c_str())) {
            KEP_LOGLINE_ERROR(KEP_PORT_INVALID, "The DevPort param of xml is error.", "TransID[%s].", transId.c_str());
            return KEP_PORT_INVALID;
        }
        range.iPort = std::atoi(port.c_str());
        xmlReq.OutOfElem();
        pDiscDevInfo->DiscDevIpRangeList.push_back(range);
        KEP_LOGLINE_DEBUG("%s range[%s - %s] port[%d]", title, range.strStartIp, range.strEndIp, range.iPort);
    } while (xmlReq.NextElem());
    return 0;
}

int ParseFloatGateWayParamFromXML(VESK::CXml& xml, int& iType, std::string& strFloatIp) {
    const char* type = xml.GetElemValueEx("Content/Type");
    if (type == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Parse float gateway param.", "%s", "Find Content/Type elem failed");
        return 1;
    }
    iType = std::atoi(type);
    strFloatIp.clear();
    if (iType == 1) {
        if (!xml.FindElem("FloatIP")) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Parse float gateway param.",
                              "the type is:%d, but Find FloatIP elem failed", iType);
            return KEP_XML_INVALID;
        }
        strFloatIp = xml.GetElemValue();
        // The address becomes the adapters' listening address: only a dotted IPv4 address is taken.
        if (!CVuzUtility::Instance().IsIPv4(strFloatIp.c_str())) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Parse float gateway param.", "FloatIP[%s] is not an IPv4 address",
                              strFloatIp.c_str());
            return KEP_XML_INVALID;
        }
    }
    return 0;
}

void CDeviceManageSession::ClearMap(EXT_DEVICE_P_MAP& mapExtDev) {
    for (auto& entry : mapExtDev) {
        delete entry.second;
        entry.second = nullptr;
    }
    mapExtDev.clear();
}

int CDeviceManageSession::GetExtDevInfoFromXml(EXT_DEVICE_P_MAP& mapExtDevInfo, VESK::CXml& xmlReq) {
    bool stepFailed = false;
    for (;;) {
        const bool entered = xmlReq.IntoElem();
        if (!entered) {
            stepFailed = true;
        }
        CExtDevInfo* record = new (std::nothrow) CExtDevInfo();
        if (record == nullptr) {
            return 1;
        }
        std::string* fields[kDevTreeFields] = {&record->strDevCode,      &record->strType,     &record->strName,
                                               &record->strUniqueCode,   &record->strLocation, &record->strDevDesc,
                                               &record->strParentDevCode};
        for (int i = 0; i < kDevTreeFields; ++i) {
            if (i > 0 && (!entered || !xmlReq.NextElem())) {
                stepFailed = true;
            }
            const char* value = xmlReq.GetElemValue();
            if (value == nullptr || value[0] == 0) {
                delete record;
                KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Get extern dev info from xml.", "%s",
                                  "A device field has no value.");
                return KEP_XML_INVALID;
            }
            *fields[i] = value;
        }
        EXT_DEVICE_P_MAP::iterator it = mapExtDevInfo.find(record->strUniqueCode);
        if (it != mapExtDevInfo.end()) {
            delete it->second;
            it->second = record;
        } else {
            mapExtDevInfo[record->strUniqueCode] = record;
        }
        if (entered && xmlReq.FindElem("ExternDevInfo")) {
            return 0;
        }
        if (entered) {
            xmlReq.OutOfElem();
        }
        if (!xmlReq.NextElem()) {
            if (stepFailed) {
                KEP_LOGLINE_WARN("Get extern dev info from xml.", "%s", "not find element!");
            }
            return 1;
        }
    }
}

int CDeviceManageSession::ReadExtDevTree(VESK::CXml& xmlReq, EXT_DEVICE_P_MAP& first, EXT_DEVICE_P_MAP& second,
                                         EXT_DEVICE_P_MAP& third, const char* levelTwoTitle,
                                         const char* levelOneTitle) {
    // The cursor is on ExternDevList's first child (FindElemEx), or on ExternDevList when it has none.
    if (IsName(xmlReq, "ExternDevList") || !xmlReq.FindElem("ExternDevInfo")) {
        return 0;
    }
    int result = 0;
    for (;;) {
        const int levelOne = GetExtDevInfoFromXml(first, xmlReq);
        if (levelOne == 1) {
            KEP_LOGLINE_WARN(levelOneTitle, "code[%d]", levelOne);
            break;
        }
        if (levelOne != 0) {
            result = levelOne;
            break;
        }
        // On the first nested device of a level-1 device.
        int levelTwo = 0;
        for (;;) {
            levelTwo = GetExtDevInfoFromXml(second, xmlReq);
            if (levelTwo != 0) {
                break;
            }
            const int levelThree = GetExtDevInfoFromXml(third, xmlReq);
            if (levelThree == 0) {
                // A fourth level is not part of a device tree.
                KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Read extern dev tree.", "%s",
                                  "The device tree is deeper than three levels.");
                levelTwo = KEP_XML_INVALID;
                break;
            }
            if (levelThree != 1) {
                levelTwo = levelThree;
                break;
            }
            xmlReq.OutOfElem();
            if (!xmlReq.NextElem()) {
                levelTwo = 1;
                break;
            }
        }
        if (levelTwo != 1) {
            result = levelTwo;
            break;
        }
        KEP_LOGLINE_WARN(levelTwoTitle, "code[%d]", levelTwo);
        xmlReq.OutOfElem();
        if (!xmlReq.NextElem()) {
            break;
        }
    }
    if (result != 0) {
        ClearMap(first);
        ClearMap(second);
        ClearMap(third);
        return KEP_XML_INVALID;
    }
    return 0;
}

void CDeviceManageSession::CreateSipassDevListXml(VESK::CXml& xmlRsp, const char* pSysCode, EXT_DEVICE_MAP& first,
                                                  EXT_DEVICE_MAP& second, EXT_DEVICE_MAP& third) {
    xmlRsp.AddDeclaration("1.0", "UTF-8", "");
    xmlRsp.AddElem("Content");
    AddTextChild(xmlRsp, "SysCode", pSysCode != nullptr ? pSysCode : "");
    AddLastChild(xmlRsp, "ExternDevList");
    for (const auto& one : first) {
        AddLastChild(xmlRsp, "ExternDevInfo");
        WriteDevFields(xmlRsp, one.second);
        for (const auto& two : second) {
            if (!BelongsTo(one.first, one.second, two.second)) {
                continue;
            }
            AddLastChild(xmlRsp, "ExternDevInfo");
            WriteDevFields(xmlRsp, two.second);
            for (const auto& three : third) {
                if (!BelongsTo(two.first, two.second, three.second)) {
                    continue;
                }
                AddLastChild(xmlRsp, "ExternDevInfo");
                WriteDevFields(xmlRsp, three.second);
                xmlRsp.OutOfElem();
            }
            xmlRsp.OutOfElem();
        }
        xmlRsp.OutOfElem();
    }
    xmlRsp.GetRootPos();
}

int CDeviceManageSession::ReadExtDevBody(VESK::CXml& xml, CExtDevInfo* pExtDevInfo, std::string& strSysCode) {
    if (pExtDevInfo == nullptr) {
        return KEP_PARA_INVALID;
    }
    struct Field {
        const char* path;
        const char* title;
        std::string* target;
    };
    const Field fields[] = {
        {"Content/ExternDevInfo/SysCode", "Point pSysCode is null.", &strSysCode},
        {"Content/ExternDevInfo/DevCode", "Point pDevCode is null.", &pExtDevInfo->strDevCode},
        {"Content/ExternDevInfo/DevType", "Point pDevType is null.", &pExtDevInfo->strType},
        {"Content/ExternDevInfo/DevName", "Point pDevName is null.", &pExtDevInfo->strName},
        {"Content/ExternDevInfo/UniqueCode", "Point pUniqueCode is null.", &pExtDevInfo->strUniqueCode},
        {"Content/ExternDevInfo/Location", "Point pLocation is null.", &pExtDevInfo->strLocation},
        {"Content/ExternDevInfo/DevDesc", "Point pDevDesc is null.", &pExtDevInfo->strDevDesc},
        {"Content/ExternDevInfo/ParentDevCode", "Point pParentDevCode is null.", &pExtDevInfo->strParentDevCode},
    };
    for (const Field& field : fields) {
        xml.GetRootPos();
        const char* text = xml.GetElemValueEx(field.path);
        if (text == nullptr) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, field.title, "%s", "Make sure there is something wrong");
            return KEP_XML_INVALID;
        }
        *field.target = text;
    }
    return 0;
}

}  // namespace BP
