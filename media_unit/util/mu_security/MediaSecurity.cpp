#include "MediaSecurity.h"

#include <cstring>
#include <exception>
#include <string>

#include "DBInterface.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "MuInfo.h"

CMediaSecurity CMediaSecurity::m_mediaSecurity;

namespace {

const char kSelect[] =
    "SELECT B.dev_protocol_type, IS_ENCRYTRANS_SUPPORT, SUPPORT_ENCRY_ALGORITHM, MEDIA_SECURITY, "
    "MEDIA_SECURITY_ALGORITHM                 FROM TBL_VIDEO_CHANNEL A ,TBL_MAIN_DEVICE_INFO B WHERE "
    "A.PARENT_CODE = B.DEV_CODE AND A.CAMERA_CODE = :0<char[33]>";

char Flag(const char* text, size_t at) { return at < strlen(text) ? text[at] : '0'; }

}  // namespace

CMediaSecurity& CMediaSecurity::instance() { return m_mediaSecurity; }

int CMediaSecurity::getMediaSecurity(const char* cameraCode, _ST_MEDIA_SECURITY_INFO& info) {
    CMuDBConnection pooled;
    IDBConnect* connection = pooled.getConnection();
    if (connection == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "getMediaSecurity", "Failed to allocate database connect");
        return 1;
    }
    return getMediaSecurity(connection, cameraCode, info);
}

int CMediaSecurity::getMediaSecurity(IDBConnect* connection, const char* cameraCode, _ST_MEDIA_SECURITY_INFO& info) {
    _ST_SECURITY_REL_DEV_INFO dev;
    memset(&dev, 0, sizeof(dev));
    char algorithms[11] = {0};
    if (connection == nullptr || cameraCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "getMediaSecurity", "Failed to allocate database connect");
        return 1;
    }
    try {
        CDBParam param;
        param.SetString(std::string(cameraCode, strnlen(cameraCode, 32)));
        IDBResultSet* rs = connection->Execute(kSelect, &param, 1);
        if (rs == nullptr) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "getMediaSecurity, Failed to Exec...", "%s", kSelect);
            return 1;
        }
        if (!rs->HasNext()) {
            KEP_LOGLINE_WARN("getMediaSecurity", "There is no record from video channel");
            return 1;
        }
        dev.dev_protocol_type = static_cast<uint32_t>(rs->GetInt());
        dev.isEncrytransSupport = static_cast<uint32_t>(rs->GetInt());
        const std::string text = rs->GetString();
        strncpy(algorithms, text.c_str(), sizeof(algorithms) - 1);
        info.mediaSecurity = static_cast<uint32_t>(rs->GetInt());
        info.mediaAlgorithm = static_cast<uint32_t>(rs->GetInt());
    } catch (const std::exception& e) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "getMediaSecurity, Failed to Exec...", "%s: %s", kSelect, e.what());
        return 1;
    } catch (...) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "getMediaSecurity, Failed to Exec...", "%s", kSelect);
        return 1;
    }
    dev.cSupportXOR = Flag(algorithms, 0);
    dev.cSupportAES256 = Flag(algorithms, 1);
    dev.cSupportAESCBC = Flag(algorithms, 2);
    dev.cSupportSecurityKey = Flag(algorithms, 9);
    return fillMediaSecurity(dev, info);
}

int CMediaSecurity::fillMediaSecurity(const _ST_SECURITY_REL_DEV_INFO& dev, _ST_MEDIA_SECURITY_INFO& info) {
    if (info.mediaSecurity == 0) {
        info.mediaStrategy = NO_MEDIA_SECURITY;
        return 0;
    }
    if (dev.isEncrytransSupport != 0) {
        if (info.mediaAlgorithm == 1) {
            if (dev.cSupportAESCBC == '1' && dev.dev_protocol_type == 2) {
                info.mediaStrategy = DEV_AES256_CBC_MEDIA_SECURITY;
            } else if (dev.cSupportAES256 == '1' && dev.dev_protocol_type == 2) {
                info.mediaStrategy = DEV_AES256_MEDIA_SECURITY;
            } else {
                info.mediaStrategy = MU_AES_MEDIA_SECURITY;
            }
            info.mediaSecurityKey = dev.cSupportSecurityKey == '1' ? 1 : 0;
        } else if (info.mediaAlgorithm == 0) {
            info.mediaStrategy = dev.cSupportXOR == '1' ? DEV_XOR_MEDIA_SECURITY : MU_XOR_MEDIA_SECURITY;
        }
    } else if (info.mediaAlgorithm == 1) {
        info.mediaStrategy = MU_AES_MEDIA_SECURITY;
        info.mediaSecurityKey = 1;
    } else if (info.mediaAlgorithm == 0) {
        info.mediaStrategy = MU_XOR_MEDIA_SECURITY;
    }
    KEP_LOGLINE_WARN("CMediaSecurity::fillMediaSecurity",
                     "devInfo.isEncrytransSupport:[%u], mediaSecurityInfo.mediaAlgorithm:[%u], "
                     "mediaSecurityInfo.mediaStrategy:[%u], mediaSecurityInfo.mediaSecurityKey:[%u]",
                     dev.isEncrytransSupport, info.mediaAlgorithm, info.mediaStrategy, info.mediaSecurityKey);
    return 0;
}

void CMediaSecurity::fillMediaSecurityVersion(uint32_t version, _ST_MEDIA_SECURITY_INFO& info) {
    KEP_LOGLINE_INFO("CMediaSecurity::fillMediaSecurityVersion", "nSecurityVersion=%u", version);
    if (version != 0 && info.mediaStrategy == MU_AES_MEDIA_SECURITY) {
        info.mediaStrategy = OFB_PART_MEDIA_SECURITY;
        KEP_LOGLINE_WARN("CMediaSecurity::fillMediaSecurityVersion", "Set mediaStrategy to OFB_PART_MEDIA_SECURITY");
    }
}

void CMediaSecurity::fillPlayBackMediaSecurityVersion(uint32_t version, _ST_MEDIA_SECURITY_INFO& info) {
    KEP_LOGLINE_INFO("CMediaSecurity::fillMediaSecurityVersion", "nSecurityVersion=%u", version);
    if (version != 0 &&
        (info.mediaStrategy == DEV_AES256_MEDIA_SECURITY || info.mediaStrategy == MU_AES_MEDIA_SECURITY ||
         info.mediaStrategy == DEV_AES256_CBC_MEDIA_SECURITY)) {
        info.mediaStrategy = OFB_PART_MEDIA_SECURITY;
        KEP_LOGLINE_WARN("CMediaSecurity::fillMediaSecurityVersion",
                         "Set PlayBack mediaStrategy to OFB_PART_MEDIA_SECURITY");
    }
}
