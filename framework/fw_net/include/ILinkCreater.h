// Link factory of a network element and holder of its protocol settings.
// A protocol plug-in derives from it (exported as CreateLinkCreater()) and
// supplies the message handler and protocol object of every link.
#pragma once

#include "NetLinkDefs.h"

#include <cstdint>
#include <list>
#include <string>

namespace BP {

class ILink;
class IMsgHandle;
class IProtocol;

class ILinkCreater {
public:
    ILinkCreater();
    ILinkCreater(const ILinkCreater& other);
    ILinkCreater& operator=(const ILinkCreater& other);
    virtual ~ILinkCreater();

    // Plug-in part: a new object, or null when none can be made.
    virtual IMsgHandle* BuildMsgHandle() = 0;
    virtual IProtocol* BuildProtocol() = 0;

    // A new link of the configured transport with its protocol object and
    // message handler joined; null (with an error line) when a part is missing.
    ILink* CreateLink();

    void SetLinkProperty(int linkProperty) { m_iLinkProperty = linkProperty; }
    int GetLinkProperty() const { return m_iLinkProperty; }
    void SetTimeout(uint32_t seconds) { m_uiTimeout = seconds; }
    uint32_t GetTimeout() const { return m_uiTimeout; }
    void SetHeartBeat(uint32_t seconds) { m_uiHeartBeat = seconds; }
    uint32_t GetHeartBeat() const { return m_uiHeartBeat; }
    void SetBufferSize(uint32_t bytes) { m_uiBufferSize = bytes; }
    uint32_t GetBufferSize() const { return m_uiBufferSize; }
    void SetSecuritySocket(bool on) { m_bSecuritySocket = on; }
    bool GetSecuritySocket() const { return m_bSecuritySocket; }
    void SetPriPemFileKey(const std::string& key) { m_strPriPemFileKey = key; }
    const std::string& GetPriPemFileKey() const { return m_strPriPemFileKey; }
    void SetAuthType(ProtocolAuthType type) { m_enAuthType = type; }
    ProtocolAuthType GetAuthType() const { return m_enAuthType; }
    void SetAuthKey(const std::string& key) { m_strAuthKey = key; }
    const std::string& GetAuthKey() const { return m_strAuthKey; }
    void SetAuthKeyIv(const std::string& iv) { m_strAuthKeyIv = iv; }
    const std::string& GetAuthKeyIv() const { return m_strAuthKeyIv; }
    void SetAuthMessageList(const std::list<uint32_t>& messages) { m_lstAuthMessage = messages; }
    const std::list<uint32_t>& GetAuthMessageList() const { return m_lstAuthMessage; }
    void SetMaxBodySize(uint32_t bytes) { m_uiMaxBodySize = bytes; }
    uint32_t GetMaxBodySize() const { return m_uiMaxBodySize; }
    void SetReconnectInterval(uint32_t seconds) { m_uiReconnectInterval = seconds; }
    uint32_t GetReconnectInterval() const { return m_uiReconnectInterval; }
    void SetMultiThread(uint32_t count) { m_uiMultiThread = count; }
    uint32_t GetMultiThread() const { return m_uiMultiThread; }

protected:
    int m_iLinkProperty;
    uint32_t m_uiTimeout;
    uint32_t m_uiHeartBeat;
    uint32_t m_uiBufferSize;
    bool m_bSecuritySocket;
    std::string m_strPriPemFileKey;
    ProtocolAuthType m_enAuthType;
    std::string m_strAuthKey;
    std::string m_strAuthKeyIv;
    std::list<uint32_t> m_lstAuthMessage;
    uint32_t m_uiMaxBodySize;
    uint32_t m_uiReconnectInterval;
    uint32_t m_uiMultiThread;

private:
    ILink* BuildLink();
};

}  // namespace BP
