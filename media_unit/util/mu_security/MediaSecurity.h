// Media security strategy of one camera: read from the catalogue (the
// camera's switch and algorithm, its device's abilities) and turned into the
// strategy number the media path uses, plus a key flag.
//
// Threads: no state; any thread may call, each call uses its own pooled
// database connection.
#pragma once

#include <cstdint>

class IDBConnect;

typedef struct {
    uint32_t mediaStrategy;
    uint32_t mediaSecurity;
    uint32_t mediaAlgorithm;  // 1 AES, 0 XOR
    uint32_t mediaSecurityKey;
} _ST_MEDIA_SECURITY_INFO;

typedef struct {
    char cSupportAESCBC;
    char cSupportAES256;
    char cSupportXOR;
    uint32_t isEncrytransSupport;
    uint32_t dev_protocol_type;
    char cSupportSecurityKey;
} _ST_SECURITY_REL_DEV_INFO;

enum MEDIA_SECURITY_STRATEGY {
    NO_MEDIA_SECURITY = 0,
    DEV_AES256_MEDIA_SECURITY = 1,
    MU_AES_MEDIA_SECURITY = 2,
    DEV_XOR_MEDIA_SECURITY = 3,
    MU_XOR_MEDIA_SECURITY = 4,
    DEV_AES256_CBC_MEDIA_SECURITY = 5,
    OFB_PART_MEDIA_SECURITY = 6,
};

class CMediaSecurity {
public:
    static CMediaSecurity& instance();

    // 0 filled, 1 failure (logged; the strategy is not filled). The camera
    // code is bound as a parameter, never put into the statement text.
    int getMediaSecurity(const char* cameraCode, _ST_MEDIA_SECURITY_INFO& info);
    // The same over a given connection (the pooled one in production).
    int getMediaSecurity(IDBConnect* connection, const char* cameraCode, _ST_MEDIA_SECURITY_INFO& info);
    // Always 0.
    int fillMediaSecurity(const _ST_SECURITY_REL_DEV_INFO& dev, _ST_MEDIA_SECURITY_INFO& info);
    // A non-zero peer version raises the MU-AES strategy (live) or any AES
    // strategy (playback) to the partial-OFB form.
    void fillMediaSecurityVersion(uint32_t version, _ST_MEDIA_SECURITY_INFO& info);
    void fillPlayBackMediaSecurityVersion(uint32_t version, _ST_MEDIA_SECURITY_INFO& info);

private:
    CMediaSecurity() = default;
    ~CMediaSecurity() = default;
    static CMediaSecurity m_mediaSecurity;
};
