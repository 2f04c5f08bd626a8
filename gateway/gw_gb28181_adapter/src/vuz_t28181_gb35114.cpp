#include "vuz_t28181_gb35114.h"

#include <cstring>
#include <vector>

#include "BPOSTime.h"
#include "Base64.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "kep_mediator_security.h"

namespace {

const char kTitle[] = "T35114 handle regist from pu failed.";
const int kKeyVersionExists = 10021006;

// A zero-filled field of N bytes holding the value, or empty when it does not fit.
template <size_t N>
struct Field {
    explicit Field(const std::string& value = std::string()) {
        std::memset(text, 0, N);
        if (value.size() < N) std::memcpy(text, value.data(), value.size());
    }
    int Length() const { return static_cast<int>(strnlen(text, N)); }
    char text[N];
};

// Splits at any of the separators, dropping empty pieces.
std::vector<std::string> Split(const std::string& text, const char* separators) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = text.find_first_of(separators, at);
        const std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!piece.empty()) out.push_back(piece);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

void KeyVersionHint(int error, const std::string& devId, const std::string& keyVersion) {
    if (error != kKeyVersionExists) return;
    KEP_LOGLINE_ERROR(1, kTitle,
                      "cDevID[%s] keyversion[%s] existed, please confirm whether the system date of IPC is the same as "
                      "the 35114 server.",
                      devId.c_str(), keyVersion.c_str());
}

}  // namespace

int getCapabilityAlgorithm(std::string& capability) {
    char field[128] = {0};
    int length = sizeof(field);
    const int error = svsGetCapability(field, &length);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Get capability from sign server failed. error:[%d]", error);
        return 1;
    }
    capability = field;
    KEP_LOGLINE_INFO("T35114 get strCapabilityAlgorithm", "[%s]", capability.c_str());
    return 0;
}

int splitCapabilityAlgorithm(const std::string& text, CAPABILITYALGORITHM& out) {
    if (text.empty()) {
        KEP_LOGLINE_ERROR(1, "T35114 device splitCapabilityAlgorithm failed.", "%s", "CapabilityAlgorithm is empty");
        return 1;
    }
    const std::vector<std::string> groups = Split(text, ";");
    if (groups.size() != 4) {
        KEP_LOGLINE_ERROR(1, "splitCapabilityAlgorithm failed", "strInfo:[%s], num of algorithms:[%d]", text.c_str(),
                          static_cast<int>(groups.size()));
        return 1;
    }
    for (const std::string& group : groups) {
        const std::vector<std::string> tokens = Split(group, ":,");
        if (tokens.size() < 2) {
            KEP_LOGLINE_ERROR(1, "T35114 device splitCapabilityAlgorithm failed.",
                              "Algorithm[%s] includes [%d] choices", tokens.empty() ? "" : tokens[0].c_str(),
                              static_cast<int>(tokens.size()));
            return 1;
        }
        std::vector<std::string>* list = tokens[0] == "A"    ? &out.vecAlgorithmA
                                         : tokens[0] == "H"  ? &out.vecAlgorithmH
                                         : tokens[0] == "S"  ? &out.vecAlgorithmS
                                         : tokens[0] == "SI" ? &out.vecAlgorithmSI
                                                             : nullptr;
        if (list == nullptr) {
            KEP_LOGLINE_ERROR(1, "T35114 device splitCapabilityAlgorithm failed.",
                              "algorithm [%s] not exist in server algorithm", tokens[0].c_str());
            return 1;
        }
        list->insert(list->end(), tokens.begin() + 1, tokens.end());
    }
    return 0;
}

int checkWithCapability(const std::string& platform, const std::string& device, std::string& answer) {
    CAPABILITYALGORITHM ours, theirs;
    if (splitCapabilityAlgorithm(platform, ours) != 0 || splitCapabilityAlgorithm(device, theirs) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "checkDevWithCapability failed.");
        return 1;
    }
    struct Group {
        const char* tag;
        const std::vector<std::string>& ours;
        const std::vector<std::string>& theirs;
    };
    const Group groups[] = {{"A", ours.vecAlgorithmA, theirs.vecAlgorithmA},
                            {"H", ours.vecAlgorithmH, theirs.vecAlgorithmH},
                            {"S", ours.vecAlgorithmS, theirs.vecAlgorithmS},
                            {"SI", ours.vecAlgorithmSI, theirs.vecAlgorithmSI}};
    std::string text;
    for (const Group& g : groups) {
        if (!text.empty()) text += ";";
        text += std::string(g.tag) + ":";
        bool found = false;
        for (const std::string& name : g.ours) {
            for (const std::string& offered : g.theirs) found |= offered == name;
            if (found) {
                text += name;
                break;
            }
        }
        if (!found) {
            KEP_LOGLINE_ERROR(1, "T35114 Capability authorizate failed.",
                              "server algorithmA not exist in IPC algorithm%s.", g.tag);
        }
    }
    answer = text;
    return 0;
}

int getRandom1(std::string& random1) {
    char field[32] = {0};
    int length = sizeof(field);
    const int error = svsGenRandom(16, field, &length);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "svsGenRandom failed.error[%d]", error);
        return 1;
    }
    random1 = field;
    KEP_LOGLINE_INFO("T35114 get strRespRandom1", "%s", "succeed.");
    return 0;
}

int checkWithBidirection(int64_t random1Time, const std::string& keptRandom1, const std::string& returnedRandom1) {
    if (returnedRandom1 != keptRandom1) return 1;
    return BP::OSTime::Time() - random1Time > 180 ? 1 : 0;
}

int get35114Cert(const std::string& objId, std::string& signCert, int& signCertLen, std::string& encCert,
                 int& encCertLen) {
    Field<32> id(objId);
    std::vector<char> sign(2048, 0), enc(2048, 0);
    int signLength = 2048, encLength = 2048;
    const int error = caQueryCert(id.text, sign.data(), &signLength, enc.data(), &encLength);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "QueryObjCert failed.error:[%d]", error);
        return 1;
    }
    signCert.assign(sign.data(), static_cast<size_t>(signLength));
    encCert.assign(enc.data(), static_cast<size_t>(encLength));
    signCertLen = signLength;
    encCertLen = encLength;
    KEP_LOGLINE_INFO("T35114 get strObjSignCert", "ObjID: %s", objId.c_str());
    KEP_LOGLINE_INFO("T35114 get strObjEncCert", "ObjID: %s", objId.c_str());
    return 0;
}

int regist35114ObjCert(const std::string& objId, int type, const std::string& signCert, int signCertLen,
                       const std::string& encCert, int encCertLen) {
    Field<32> id(objId);
    Field<2048> sign(signCert), enc(encCert);
    const int signLength = signCertLen < sign.Length() ? signCertLen : sign.Length();
    const int encLength = encCertLen < enc.Length() ? encCertLen : enc.Length();
    int error = 0;
    if (type == GB35114_SYS_MODULE_TYPE_IPC) {
        error = kmsRegistDev(id.text, sign.text, signLength, nullptr, 0);
    } else if (type == GB35114_SYS_MODULE_TYPE_PLATFORM) {
        error = kmsRegistDev(id.text, sign.text, signLength, enc.text, encLength);
    } else {
        return 0;
    }
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "regist35114ObjCert failed.error:[%d]", error);
        return 1;
    }
    return 0;
}

int getVerifyDataRes(const GB35114_HEADER& header, const std::string& devSignCert, int devSignCertLen) {
    KEP_LOGLINE_INFO("T35114 get strSign1", "[%s]", header.strSign1.c_str());
    Field<2048> plain(header.strRandom2 + header.strRandom1 + header.strServerID);
    Field<256> sign1(header.strSign1);
    const int encodedLength = sign1.Length();
    if (encodedLength == 0) {
        KEP_LOGLINE_DEBUG("%s", "getVerifyDataRes fail: NULL == cDecodeSignVal");
        return 1;
    }
    std::vector<unsigned char> decoded(static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(encodedLength)) + 1, 0);
    int decodedLength = static_cast<int>(decoded.size());
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(sign1.text), encodedLength, decoded.data(),
                                     decodedLength)) {
        KEP_LOGLINE_DEBUG("%s", "getVerifyDataRes: DecodeBinary");
        return 1;
    }
    Field<2048> cert(devSignCert);
    const int certLength = devSignCertLen < cert.Length() ? devSignCertLen : cert.Length();
    const int error = svsVerifyData(cert.text, certLength, plain.text, plain.Length(), decoded.data(), decodedLength);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "verify sign1 failed.error:[%d]", error);
        return 1;
    }
    return 0;
}

int getVKEK(const std::string& devId, const std::string& keyVersion, std::string& vkek, int& vkekLen) {
    KEP_LOGLINE_INFO("T35114 KeyVersion:", "[%s]", keyVersion.c_str());
    Field<32> id(devId);
    Field<128> version(keyVersion);
    char field[256] = {0};
    int length = sizeof(field);
    const int error = kmsGenVKEK(id.text, version.text, field, &length);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "[%s] GenVKEK failed.error:[%d]", devId.c_str(), error);
        KeyVersionHint(error, devId, keyVersion);
        return 1;
    }
    vkek = field;
    vkekLen = length;
    KEP_LOGLINE_INFO("T35114 get strVKEK", "%s", "succeed.");
    return 0;
}

int getSign2DataRes(const GB35114_HEADER& header, const std::string& vkek, std::string& sign2) {
    Field<2048> plain(header.strRandom1 + header.strRandom2 + header.strDeviceID + vkek);
    Field<32> label(CVuzConfigMgr::Instance()->GetConfValue("GB35114_KEYLABEL", "fe6437"));
    unsigned char signature[256] = {0};
    int length = sizeof(signature);
    const int error = svsSignData(label.text, plain.text, plain.Length(), signature, &length);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Sign2 failed.error:[%d]", error);
        return 1;
    }
    unsigned char encoded[257] = {0};
    int encodedLength = sizeof(encoded) - 1;
    if (VESK::CBase64::GetEncodeBinarySize(length) > encodedLength ||
        !VESK::CBase64::EncodeBinary(signature, length, encoded, encodedLength)) {
        KEP_LOGLINE_DEBUG("%s", "getSign2DataRes fail: EncodeBinary");
        return 1;
    }
    sign2.assign(reinterpret_cast<const char*>(encoded), static_cast<size_t>(encodedLength));
    KEP_LOGLINE_INFO("T35114 get strSign2Val", "[%s]", sign2.c_str());
    return 0;
}

int queryVKEK(const std::string& devId, const std::string& keyVersion, const std::string& peerId, std::string& vkek,
              int& vkekLen) {
    KEP_LOGLINE_INFO("T35114 KeyVersion:", "[%s]", keyVersion.c_str());
    Field<32> id(devId), peer(peerId);
    Field<128> version(keyVersion);
    char field[256] = {0};
    int length = sizeof(field);
    const int error = kmsQueryVKEK(id.text, version.text, peer.text, field, &length);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "queryVKEK failed. error:[%d] DevID: [%s], PubDevID: [%s]", error, devId.c_str(),
                          peerId.c_str());
        KeyVersionHint(error, devId, keyVersion);
        return 1;
    }
    vkek = field;
    vkekLen = length;
    KEP_LOGLINE_INFO("T35114 query strVKEK", "%s", "succeed.");
    return 0;
}

int transSvsEncryptVKEK(const std::string& keyLabel, int keyFlag, const std::string& vkekCipher, int vkekCipherLen,
                        const std::string& cert, int certLen, std::string& out, int& outLen) {
    Field<32> label(keyLabel);
    Field<256> cipher(vkekCipher);
    Field<2048> certificate(cert);
    int cipherLength = vkekCipherLen < cipher.Length() ? vkekCipherLen : cipher.Length();
    const int certLength = certLen < certificate.Length() ? certLen : certificate.Length();
    Field<256> output(out);
    int length = sizeof(output.text);
    const int error = svsTransEncryptVKEK(label.text, keyFlag, cipher.text, &cipherLength, certificate.text, certLength,
                                          output.text, &length);
    if (error != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "transSvsEncryptVKEK failed.error:[%d]", error);
        return 1;
    }
    out = output.text;
    outLen = length;
    KEP_LOGLINE_INFO("T35114 transSvsEncryptVKEK", "%s", "succeed.");
    return 0;
}
