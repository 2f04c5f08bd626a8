// GB 35114 server settings and the decryption of their connection keys.
#include <cstring>
#include <memory>
#include <new>

#include <ace/Message_Block.h>

#include "BPDirectory.h"
#include "BPMemStat.h"
#include "KepLogLine.h"
#include "VuzConfigCenter.h"
#include "VuzConfigMgr.h"
#include "Xml.h"
#include "boundsafe.h"
#include "kep_syspath.h"
#include "gb35114_module.h"
#include "osscipher.h"
#include "zorv_msg_body.h"

namespace {

const char* const kTitle = "[ZORV_MODIFY_GB35114_CONF_REQ]";
const size_t CONN_KEY_BUF = 1024;
const size_t CIPHER_BUF = 32768;

// A zeroed buffer that is wiped again before it is freed.
class SecretBuffer {
public:
    explicit SecretBuffer(size_t size) : m_data(new (std::nothrow) char[size]()), m_size(size) {
        if (m_data != nullptr) BP_MemInc(BP_MEM_ID_MAX);
    }
    ~SecretBuffer() {
        if (m_data != nullptr) {
            (void)memset_s(m_data, m_size, 0, m_size);
            delete[] m_data;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    char* get() { return m_data; }

private:
    char* m_data;
    size_t m_size;
};

}  // namespace

int CVuzConfigMgr::DecryptConnKey(const char* pRootKeyPath, const char* pWorkKeyPath, const char* pPwdEn,
                                  char* pPwdDe) {
    const char* const title = "DecryptConnKey";
    KEP_LOGLINE_INFO(title, "%s", "start");
    SecretBuffer in(CIPHER_BUF);
    if (in.get() == nullptr) {
        KEP_LOGLINE_NULLPTR("Point in is null.");
        return 1;
    }
    if (pRootKeyPath == nullptr || pWorkKeyPath == nullptr || pPwdEn == nullptr || pPwdDe == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "%s", " json params is not string");
        return 1;
    }
    const size_t length = strnlen(pPwdEn, CIPHER_BUF);
    if (length == 0 || length >= CIPHER_BUF) {
        KEP_LOGLINE_ERROR(1, title, "%s", "pPwdEn is too long or empty");
        return 1;
    }
    std::memcpy(in.get(), pPwdEn, length);
    OSS_CIPHER_CTX* ctx = nullptr;
    int ret = ossCipherInitFromFile(&ctx, pRootKeyPath, pWorkKeyPath);
    if (ret != RTN_OK) {
        (void)ossCipherContextCleanup(ctx);
        KEP_LOGLINE_ERROR(ret, title, "ossCipherInitFromFile fail!Error: %d", ret);
        return ret;
    }
    // The cipher library writes at most OSS_MAX_PLAIN_LEN characters and a terminator.
    static_assert(OSS_MAX_PLAIN_LEN + 1 <= CONN_KEY_BUF, "a connection key fits its buffer");
    ret = ossDecrypt(ctx, pPwdDe, in.get());
    (void)ossCipherContextCleanup(ctx);
    if (ret != RTN_OK) {
        KEP_LOGLINE_ERROR(ret, title, "ossDecrypt fail!Error: %d", ret);
        return ret;
    }
    KEP_LOGLINE_INFO(title, "%s", "end");
    return 0;
}

int CVuzConfigMgr::Set35114ChangeFromFrame(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "the pMb is null");
        return 1;
    }
    std::string rootKey;
    std::string workKey;
    if (m_iRunMode == RunMode_CLOUDEDGE) {
        rootKey = VESK::SystemPath("/opt/kvoedge/cert/root.key");
        workKey = VESK::SystemPath("/opt/kvoedge/cert/common_shared.key");
    } else if (m_iRunMode == RunMode_CLOUD) {
        rootKey = VESK::SystemPath("/opt/kvo/level/cipher/root.key");
        workKey = VESK::SystemPath("/opt/kvo/level/cipher/common_shared.key");
    }
    BP::CZorvMsgBody body;
    const uint32_t decoded = body.decode(pMb);
    if (decoded != 0) {
        KEP_LOGLINE_ERROR(static_cast<int>(decoded), "json msg decode failed", "ret=%d", static_cast<int>(decoded));
        return static_cast<int>(decoded);
    }
    if (body.GetValue() == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "get json value failed");
        return 1;
    }
    const std::string text(body.GetValue(), body.GetValueLength());
    if (text.empty()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "[ZORV_MODIFY_GB35114_CONF_REQ]the Json data is NULL.");
        return 1;
    }
    Json::Value json;
    CONFIG_35114_MODIFY_INFO info;
    if (!VuzConfigCenterParse(text.c_str(), text.size(), json) || !VuzConfigCenterFromJson(json, info)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "parse json faild.");
        return 1;
    }
    // The body carries connection keys (cipher text) and certificates: only
    // the addresses are logged.
    KEP_LOGLINE_INFO(kTitle, "the json data is CA[%s:%s] KMS[%s:%s] HSM[%s:%s] SVS[%s:%s]", info.caIp.c_str(),
                     info.caPort.c_str(), info.kmsIp.c_str(), info.kmsPort.c_str(), info.hsmIp.c_str(),
                     info.hsmPort.c_str(), info.svsIp.c_str(), info.svsPort.c_str());

    struct Key {
        const std::string* cipher;
        const char* failure;
    };
    const Key keys[] = {{&info.kmsConnkey, "[ZORV_MODIFY_GB35114_CONF_REQ]decrypt kmsConnKey error!"},
                        {&info.hsmConnKey, "[ZORV_MODIFY_GB35114_CONF_REQ]decrypt hsmConnKey error!"},
                        {&info.svsConnkey, "[ZORV_MODIFY_GB35114_CONF_REQ]decrypt svsConnKey error!"}};
    SecretBuffer plain[3] = {SecretBuffer(CONN_KEY_BUF), SecretBuffer(CONN_KEY_BUF), SecretBuffer(CONN_KEY_BUF)};
    for (int i = 0; i < 3; ++i) {
        if (plain[i].get() == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pPwdDe is null.");
            return 1;
        }
        if (keys[i].cipher->empty()) continue;
        if (DecryptConnKey(rootKey.c_str(), workKey.c_str(), keys[i].cipher->c_str(), plain[i].get()) != 0) {
            KEP_LOGLINE_ERROR(KEP_DATA_DECRYPT_ERROR, kTitle, "%s", keys[i].failure);
            return KEP_DATA_DECRYPT_ERROR;
        }
    }

    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    const std::pair<const char*, const char*> items[] = {
        {"CaIp", info.caIp.c_str()},       {"CaPort", info.caPort.c_str()},         {"CaCert", info.caCert.c_str()},
        {"RaCert", info.raCert.c_str()},   {"RaKeyIndex", info.raKeyIndex.c_str()}, {"KmsIp", info.kmsIp.c_str()},
        {"KmsPort", info.kmsPort.c_str()}, {"KmsConnKey", plain[0].get()},          {"HsmIp", info.hsmIp.c_str()},
        {"HsmPort", info.hsmPort.c_str()}, {"HsmConnKey", plain[1].get()},          {"SvsIp", info.svsIp.c_str()},
        {"SvsPort", info.svsPort.c_str()}, {"SvsConnKey", plain[2].get()}};
    // IntoElem enters the first child: the others are added as its siblings.
    bool first = true;
    for (const auto& item : items) {
        if (first) {
            xml.AddChildElem(item.first);
            xml.IntoElem();
            first = false;
        } else {
            xml.AddElem(item.first);
        }
        xml.SetElemValue(item.second);
    }
    xml.OutOfElem();
    unsigned int length = 0;
    const char* stream = xml.GetXMLStream(length);
    std::string document = stream != nullptr ? stream : "";

    const VUZ_35114_CONFIG_INFO settings(info);
    IVuzConfigServices* services = Services();
    if (services == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "no device registry to re-initialise the GB 35114 mediator");
    } else {
        (void)services->GetMediatorInitRes(settings);
    }

    std::string dir;
    if (get_config_directory(dir) != 0) {
        (void)memset_s(&document[0], document.size(), 0, document.size());
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Set35114ChangeFromFrame get config directory failed");
        return 1;
    }
    const int ret = setConnectionInfo(dir.c_str(), document.c_str());
    if (!document.empty()) (void)memset_s(&document[0], document.size(), 0, document.size());
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, kTitle, "set vuz config failed error[%d]", ret);
        return ret;
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "[ZORV_MODIFY_GB35114_CONF_REQ]set vuz GB35114 config success");
    return 0;
}
