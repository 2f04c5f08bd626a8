// Device configuration session: device passwords, web passwords and 802.1X.
// Passwords arrive as cipher text under the transaction's exchange key; the
// plain text lives only in a wiped work buffer and the adapter record, which
// is wiped as soon as the device has been called. Nothing of a password is
// logged.
#include <openssl/crypto.h>

#include <ace/Message_Block.h>

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceConfigXml.h"
#include "VuzMainDevice.h"
#include "Xml.h"

namespace BP {

namespace {

template <class Record>
void WipeRecord(Record& record) {
    OPENSSL_cleanse(&record, sizeof(record));
}

// Runs `body` on a record that is wiped on every way out.
template <class Record>
class WipedRecord {
public:
    WipedRecord() { std::memset(&m_record, 0, sizeof(m_record)); }
    ~WipedRecord() { WipeRecord(m_record); }
    WipedRecord(const WipedRecord&) = delete;
    WipedRecord& operator=(const WipedRecord&) = delete;
    Record& Get() { return m_record; }

private:
    Record m_record;
};

const char* StringMember(const Json::Value& request, const char* name) {
    const Json::Value& member = request[name];
    return member.isString() ? member.asCString() : nullptr;
}

}  // namespace

int CVuzDeviceConfigSession::DecryptInto(const char* cipher, char* field, size_t size) {
    CVuzPlainBuffer plain;
    const int result = InterProcDecrypt(cipher, plain.Data(), plain.Size());
    if (result != 0) {
        return result;
    }
    const bool fits = CopyField(field, size, plain.CStr());
    plain.Wipe();
    return fits ? 0 : KEP_FAIL;
}

int CVuzDeviceConfigSession::HandleModPasswordReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleModPasswordReq";
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "Input param is null.");
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int decoded = ReadXmlBody(pMb, xml);
    if (decoded != 0) {
        return decoded;
    }
    const char* devCode = xml.GetElemValueEx("Content/DevCode");
    if (devCode == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Device[%s] can not be found.", code.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    WipedRecord<PU_MOD_PASSWORD_STRU> holder;
    PU_MOD_PASSWORD_STRU& record = holder.Get();
    if (!CopyField(record.strDevID, code.c_str())) {
        return KEP_FAIL;
    }
    const char* user = xml.GetElemValueEx("Content/DevUser");
    if (user == nullptr) {
        return KEP_XML_INVALID;
    }
    if (!CopyField(record.chDevUser, user)) {
        return KEP_FAIL;
    }
    const char* password = xml.GetElemValueEx("Content/DevPWD");
    const bool hasPassword = password != nullptr;
    if (hasPassword && DecryptInto(password, record.chNewPassWord, sizeof(record.chNewPassWord)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Decrypt Passwd Error Dev[%s]", code.c_str());
        return KEP_FAIL;
    }
    const char* regPassword = xml.GetElemValueEx("Content/DevRegPWD");
    const bool hasRegPassword = regPassword != nullptr;
    if (hasRegPassword && DecryptInto(regPassword, record.chDevRegPWD, sizeof(record.chDevRegPWD)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Decrypt RegPasswd Error Dev[%s]", code.c_str());
        return KEP_FAIL;
    }
    if (!hasPassword && !hasRegPassword) {
        return KEP_XML_INVALID;
    }
    const int result = device->ModPassWord(record);
    WipeRecord(record);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, title, "Device[%s] mod password failed", code.c_str());
    }
    return result;
}

int CVuzDeviceConfigSession::ParseModWebPwdJson(const Json::Value& request, MOD_WEB_PASSWORD_STRU& record) {
    const char* id = StringMember(request, "deviceID");
    if (id != nullptr && !CopyField(record.deviceID, id)) {
        return KEP_FAIL;
    }
    const char* user = StringMember(request, "deviceUserName");
    if (user != nullptr && !CopyField(record.deviceUserName, user)) {
        return KEP_FAIL;
    }
    for (const auto& item : {std::make_pair("deviceOldPassword", record.deviceOldPassword),
                             std::make_pair("deviceNewPassword", record.deviceNewPassword)}) {
        const char* cipher = StringMember(request, item.first);
        if (cipher == nullptr) {
            continue;
        }
        const int result = DecryptInto(cipher, item.second, sizeof(record.deviceOldPassword));
        if (result == KEP_FAIL) {
            return KEP_FAIL;
        }
        if (result != 0) {
            return KEP_VUZ_DECRYPT_SECURITY_ERROR;
        }
    }
    return 0;
}

int CVuzDeviceConfigSession::ParseSet8021xJson(const Json::Value& request, DEV_8021X_CONF_STRU& record) {
    const char* id = StringMember(request, "deviceID");
    if (id != nullptr && !CopyField(record.deviceID, id)) {
        return KEP_FAIL;
    }
    if (request["dot1xEnable"].isInt()) {
        record.dot1xEnable = request["dot1xEnable"].asInt();
    }
    if (request["eapolVersion"].isInt()) {
        record.eapolVersion = request["eapolVersion"].asInt();
    }
    if (request["eapMD5Enable"].isInt()) {
        record.eapMD5Enable = request["eapMD5Enable"].asInt();
    }
    const char* user = StringMember(request, "userName");
    if (user != nullptr && !CopyField(record.userName, user)) {
        return KEP_FAIL;
    }
    const char* cipher = StringMember(request, "password");
    if (cipher != nullptr) {
        const int result = DecryptInto(cipher, record.password, sizeof(record.password));
        if (result == KEP_FAIL) {
            return KEP_FAIL;
        }
        if (result != 0) {
            return KEP_VUZ_DECRYPT_SECURITY_ERROR;
        }
    }
    return 0;
}

int CVuzDeviceConfigSession::HandleModWebPasswordReq(ACE_Message_Block* pMb, Json::Value& answer) {
    const char* const title = "HandleModWebPasswordReq";
    Json::Value request;
    int result = ReadJsonBody(pMb, request);
    if (result == 0 && !request.isObject()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "request is not a JSON object");
        result = KEP_PARA_INVALID;
    }
    if (result == 0) {
        WipedRecord<MOD_WEB_PASSWORD_STRU> holder;
        result = ParseModWebPwdJson(request, holder.Get());
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, title, "%s", "parse json fail");
        } else {
            CMainDevice* device = FindMainDev(holder.Get().deviceID);
            if (device == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Device[%s] can not be found.",
                                  holder.Get().deviceID);
                result = KEP_VUZ_VENDOR_DEV_INVALID;
            } else {
                result = device->ModWebPassWord(holder.Get());
            }
        }
    }
    answer["resultCode"] = result;
    return result;
}

int CVuzDeviceConfigSession::HandleSetDev8021XConfReq(ACE_Message_Block* pMb, Json::Value& answer) {
    const char* const title = "HandleSetDev8021XConfReq";
    Json::Value request;
    int result = ReadJsonBody(pMb, request);
    if (result == 0 && !request.isObject()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "jsonData is error.");
        result = KEP_PARA_INVALID;
    }
    if (result == 0) {
        WipedRecord<DEV_8021X_CONF_STRU> holder;
        result = ParseSet8021xJson(request, holder.Get());
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, title, "%s", "parse json fail.");
        } else {
            CMainDevice* device = FindMainDev(holder.Get().deviceID);
            if (device == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Device[%s] can not be found.",
                                  holder.Get().deviceID);
                result = KEP_VUZ_VENDOR_DEV_INVALID;
            } else {
                result = device->SetDev8021XConf(holder.Get());
            }
        }
    }
    answer["resultCode"] = result;
    return result;
}

int CVuzDeviceConfigSession::HandleGetDev8021XConfReq(ACE_Message_Block* pMb, Json::Value& answer) {
    const char* const title = "HandleGetDev8021XConfReq";
    Json::Value request;
    const int decoded = ReadJsonBody(pMb, request);
    if (decoded != 0) {
        return decoded;
    }
    if (!request.isObject()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "jsonData is error.");
        if (!request.isNull()) {
            answer["resultCode"] = KEP_PARA_INVALID;
        }
        return KEP_PARA_INVALID;
    }
    const char* id = StringMember(request, "deviceID");
    const std::string code = id != nullptr ? id : "";
    CMainDevice* device = FindMainDev(code.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Device[%s] can not be found.", code.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    WipedRecord<DEV_8021X_CONF_STRU> holder;
    DEV_8021X_CONF_STRU& record = holder.Get();
    int result = device->GetDev8021XConf(record);
    if (result != 0) {
        answer["resultCode"] = result;
        return result;
    }
    std::string cipher;
    const size_t length = std::strlen(record.password);
    if (length != 0) {
        result = InterProcEncrypt(record.password, static_cast<int>(length), cipher);
        if (result != 0) {
            answer["resultCode"] = result;
            return result;
        }
    }
    answer["password"] = cipher;
    answer["deviceID"] = code;
    answer["resultCode"] = 0;
    answer["dot1xEnable"] = record.dot1xEnable;
    answer["eapolVersion"] = record.eapolVersion;
    answer["userName"] = FieldString(record.userName, sizeof(record.userName));
    answer["eapMD5Enable"] = record.eapMD5Enable;
    return 0;
}

}  // namespace BP
