// Shared definitions of the network library: link states, transports,
// authentication kinds and the link-creation record of the create-link commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace BP {

enum enLinkState {
    LSTATE_INIT = 0,
    LSTATE_OPENING = 1,
    LSTATE_OPEN = 2,
    LSTATE_DELAY = 3,
    LSTATE_COMPLETE = 4,
    LSTATE_TIMEOUT = 5
};

enum enLinkType { LTYPE_TCP = 0, LTYPE_UDP = 1 };

enum ProtocolAuthType { AUTH_NONE = 0, AUTH_PASSWD = 1 };

// Process-wide limits of the element tables.
const size_t NET_MAX_ELEMENTS = 10240;  // elements per element manager
const size_t NET_MAX_LINKS = 10240;     // links per table of an element

// Length of a generated link id (without the terminating zero).
const size_t NET_LINK_ID_LEN = 40;

}  // namespace BP

#pragma pack(push, 1)

// The 142-byte record carried by the create-link commands and their answers
// (host byte order, no padding).
struct LinkCreateRecord {
    char szPeerIP[65];
    char szLocalIP[65];
    uint16_t usPeerPort;
    uint16_t usLocalPort;
    uint8_t bNeedSwitchId;
    uint32_t uiTimeout;
    uint8_t bReplyAtOnce;
    uint8_t bVerifyCert;
    uint8_t bCertCheckFailed;

    LinkCreateRecord() { Reset(); }
    void Reset() {
        std::memset(this, 0, sizeof(*this));
        bNeedSwitchId = 1;
        uiTimeout = 0;
        bReplyAtOnce = 1;
        bVerifyCert = 0;
        bCertCheckFailed = 1;
    }
};

// The same 142 bytes as read by the network element's create handlers.
struct stLinkCreateInfo {
    char PeerIP[65];
    char LocalIP[65];
    uint16_t PeerPort;
    uint16_t LocalPort;
    uint8_t NeedSwitchId;
    uint32_t uiTimeout;
    uint8_t bAnswerAtOnce;
    uint8_t bVerifyPeerCert;
    uint8_t reserved;

    stLinkCreateInfo() { Reset(); }
    void Reset() {
        std::memset(this, 0, sizeof(*this));
        NeedSwitchId = 1;
        uiTimeout = 0;
        bAnswerAtOnce = 1;
        bVerifyPeerCert = 0;
        reserved = 1;
    }
};

#pragma pack(pop)

static_assert(sizeof(LinkCreateRecord) == 142, "LinkCreateRecord must be 142 bytes");
static_assert(offsetof(LinkCreateRecord, usPeerPort) == 130, "layout");
static_assert(offsetof(LinkCreateRecord, bNeedSwitchId) == 134, "layout");
static_assert(offsetof(LinkCreateRecord, uiTimeout) == 135, "layout");
static_assert(offsetof(LinkCreateRecord, bReplyAtOnce) == 139, "layout");
static_assert(offsetof(LinkCreateRecord, bCertCheckFailed) == 141, "layout");
static_assert(sizeof(stLinkCreateInfo) == 142, "stLinkCreateInfo must be 142 bytes");
static_assert(offsetof(stLinkCreateInfo, uiTimeout) == 135, "layout");
static_assert(offsetof(stLinkCreateInfo, bVerifyPeerCert) == 140, "layout");
