// Run-time door of a framework process to its network side: adds network
// elements after start-up, opens and closes client links (as commands that
// the element's communication thread carries out), marks links authenticated
// and edits the validated and refused address lists of a TCP server element.
#pragma once

#include <cstdint>
#include <string>

namespace BP {

class CNetElementConfig;
class CTCPServer;
class INetElement;

#pragma pack(push, 1)
// The caller's record of a synchronous client link (188 bytes).
struct stCreateClientInfo {
    char NetElementID[41];  // in: proposed link id (may be empty); out: the link's id
    int NetElementType;     // element type of the client element
    char PeerIP[65];
    int PeerPort;      // only the low 16 bits are used
    char LocalIP[65];  // empty for any
    bool NeedSwitchId;
    uint32_t uiTimeout;      // seconds to wait for the link; not 0
    uint32_t uiVersionInfo;  // out: the link version of the answer
};
#pragma pack(pop)

static_assert(sizeof(stCreateClientInfo) == 188, "stCreateClientInfo is 188 bytes");

class CNetFactory {
public:
    // Result of CreateClientLinkSyn when the server certificate check failed.
    static constexpr int CERT_CHECK_FAILED = 979199010;

    static CNetFactory& Instance();
    virtual ~CNetFactory();

    CNetFactory(const CNetFactory&) = delete;
    CNetFactory& operator=(const CNetFactory&) = delete;

    // Builds the element (its protocol name names the protocol library) and
    // hands it to a communication thread. 0: `element` is the running element
    // of that type (an element already running for the type is returned as it
    // is); -1: `element` is null.
    int CreateElement(CNetElementConfig& config, INetElement*& element);
    // Asks the element for a new client link and returns as soon as the link
    // exists (before it connects). 0: `linkId` holds the new link's id.
    int CreateClientLink(std::string& linkId, int elemType, const char* peerIP, int peerPort, const char* localIP,
                         bool needSwitchId, unsigned timeout);
    // Waits up to info.uiTimeout seconds for the link to open. 0 (info holds the
    // link id and version), CERT_CHECK_FAILED (with `verify`) or -1.
    int CreateClientLinkSyn(stCreateClientInfo& info, bool verify);
    // Closes the link: 0 when the element answered with the id, else -1.
    int DeleteClientLink(const std::string& linkId, int elemType);
    // Closes the element's link to that peer: 0 when one was found, else -1.
    int DeleteClientLinkByAddr(const char* peerIP, int peerPort, int elemType);

    // Lists of a TCP server element; -1 when the type has no TCP server.
    int AddValidatedLink(const std::string& clientIP, int elemType);
    int DelValidatedLink(const std::string& clientIP, int elemType);
    // Refuses the address for `seconds` (-1: until removed).
    int AddInvalidIP(const std::string& clientIP, int elemType, long seconds);
    int DelInValidIP(const std::string& clientIP, int elemType);

    // Tells the element that the link has authenticated (queued, no answer).
    void SetLinkAuthed(const std::string& linkId, int elemType);

private:
    CNetFactory();

    CTCPServer* GetTCPServerByNetElementType(int elemType);

    static CNetFactory s_instance;
};

}  // namespace BP
