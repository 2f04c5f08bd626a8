// Command envelope of the service framework: every message that moves inside
// a framework process travels as a BP::CCmd that owns its ACE message block.
#pragma once

#include <ace/Guard_T.h>
#include <ace/Message_Block.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <new>
#include <string>

// The framework's name for a plain (non-recursive) thread mutex.
typedef ACE_Thread_Mutex BP_Thread_Mutex;

namespace BP {

enum enCmdType {
    CMD_UNDEF = 0,
    CMD_SEND = 1,
    CMD_RECEIVE = 2,
    CMD_CREATE_LINK = 3,
    CMD_DESTROY_LINK = 4,
    CMD_CREATE_LINK_SYNC = 5,
    CMD_DESTROY_LINK_SYNC = 6,
    CMD_SET_LINK_AUTH = 7,
    CMD_LIMIT = 8,
    CMD_CREATE_CLIENT_LINK = 9,
    CMD_START_NETELEMENT = 10,
    CMD_STOP_NETELEMENT = 11
};

// Live-object accounting of the objects the framework makes (element
// BP_MEM_ID_MAX of g_bp_memstat): +1 on creation, -1 on deletion.
void CountFrameworkObject(int delta);

// Counted message blocks. NewMsgBlock gives a block of `size` bytes (null when
// memory is short); DeleteMsgBlock releases it (shared data only loses this
// holder's reference), uncounts it and clears the pointer. A block handed to a
// command must be counted (made by NewMsgBlock or counted by its maker), since
// the command uncounts it when it releases it.
ACE_Message_Block* NewMsgBlock(size_t size);
void DeleteMsgBlock(ACE_Message_Block*& block);
// Copy of a block's whole buffer (every block of a chain, from each base),
// read position at the start, write position after the copied bytes.
ACE_Message_Block* CloneMsgBlockWhole(const ACE_Message_Block* source);

// Error line of a null pointer seen by command code (level 3, code 1).
void CmdLogNull(const char* description, const char* file, int line, const char* function);

class CCmd {
public:
    typedef std::map<std::string, std::string> StrMap;

    CCmd() { CountFrameworkObject(1); }
    // Deep copy: fields, maps and a copy of the block (none when memory is short).
    CCmd(const CCmd& other) {
        CountFrameworkObject(1);
        CopyFrom(other, true);
    }
    CCmd& operator=(const CCmd& other) {
        if (this != &other) {
            ReleaseMsgBlock();
            CopyFrom(other, true);
        }
        return *this;
    }
    ~CCmd() {
        // No lock: no other thread may reach a command being destroyed.
        if (m_pMsgBlock != nullptr) {
            DeleteMsgBlock(m_pMsgBlock);
        }
        CountFrameworkObject(-1);
    }

    // A new, empty command (null when memory is short).
    static CCmd* NewInstance() { return new (std::nothrow) CCmd(); }

    // Commands live in recycled memory (CmdMemoryPool.h).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    bool Compress() const { return m_bCompress; }
    void Compress(bool compress) { m_bCompress = compress; }

    unsigned GetReqID() const { return m_uiReqID; }
    void SetReqID(unsigned reqId) { m_uiReqID = reqId; }

    ACE_thread_t GetThreadID() const { return m_threadID; }
    void SetThreadID(ACE_thread_t threadId) { m_threadID = threadId; }

    unsigned GetServiceID() const { return m_uiServiceID; }
    void SetServiceID(unsigned serviceId) { m_uiServiceID = serviceId; }

    enCmdType GetCmdType() const { return m_enCmdType; }
    void SetCmdType(enCmdType type) { m_enCmdType = type; }

    int GetNetElemType() const { return m_enNetElemType; }
    void SetNetElemType(int type) { m_enNetElemType = type; }

    const std::string& GetNetLinkID() const { return m_strNetLinkID; }
    void SetNetLinkID(const std::string& linkId) { m_strNetLinkID = linkId; }
    // Null clears it; no temporary string.
    void SetNetLinkID(const char* linkId) { m_strNetLinkID.assign(linkId != nullptr ? linkId : ""); }

    const std::string& GetTransID() const { return m_strTransID; }
    void SetTransID(const std::string& transId) { m_strTransID = transId; }
    // Null clears it; no temporary string.
    void SetTransID(const char* transId) { m_strTransID.assign(transId != nullptr ? transId : ""); }

    unsigned GetTraceID() const { return m_uiTraceID; }
    void SetTraceID(unsigned traceId) { m_uiTraceID = traceId; }

    time_t GetTimestamp() const { return m_tTimestamp; }
    void SetTimestamp(time_t t) { m_tTimestamp = t; }

    unsigned GetNetLinkVersion() const { return m_uiNetLinkVersion; }
    void SetNetLinkVersion(unsigned version) { m_uiNetLinkVersion = version; }

    unsigned short GetRspCode() const { return m_msgRspCode; }
    void SetRspCode(unsigned short code) { m_msgRspCode = code; }

    const std::string& GetMethod() const { return m_msgMethod; }
    void SetMethod(const std::string& method) { m_msgMethod = method; }

    const std::string& GetUrl() const { return m_msgUri; }
    void SetUrl(const std::string& uri) { m_msgUri = uri; }

    // The command keeps ownership of the block.
    ACE_Message_Block* GetMsgBlock() const { return m_pMsgBlock; }
    // Takes ownership; a block held before is not released (release it first).
    void SetMsgBlock(ACE_Message_Block* block) { m_pMsgBlock = block; }
    // Hands the block to the caller (who then owns and counts it).
    ACE_Message_Block* PopMsgBlock() {
        std::lock_guard<std::recursive_mutex> guard(m_uriParmMutex);
        ACE_Message_Block* block = m_pMsgBlock;
        m_pMsgBlock = nullptr;
        return block;
    }

    void ReleaseMsgBlock() {
        std::lock_guard<std::recursive_mutex> guard(m_uriParmMutex);
        if (m_pMsgBlock != nullptr) {
            DeleteMsgBlock(m_pMsgBlock);
        }
    }

    // Replaces the block by a new one holding a copy of `data`.
    void CopyMsgBlockData(const char* data, unsigned length) {
        if (data == nullptr) {
            CmdLogNull("Point pszMsgBlockData is null.", __FILE__, __LINE__, __FUNCTION__);
            return;
        }
        ReleaseMsgBlock();
        ACE_Message_Block* block = NewMsgBlock(length);
        if (block == nullptr) {
            CmdLogNull("Point m_pMsgBlock is null.", __FILE__, __LINE__, __FUNCTION__);
            return;
        }
        if (length > 0) {
            std::memcpy(block->wr_ptr(), data, length);
            block->wr_ptr(length);
        }
        m_pMsgBlock = block;
    }

    // Same as CopyMsgBlockData; 0 when the command holds the data afterwards.
    int SaveData(const char* data, unsigned length) {
        CopyMsgBlockData(data, length);
        return (data != nullptr && m_pMsgBlock != nullptr) ? 0 : 1;
    }

    void SetParameter(unsigned reqId, ACE_Message_Block* block, enCmdType cmdType, const std::string& linkId,
                      int elemType) {
        m_uiReqID = reqId;
        m_pMsgBlock = block;
        m_enCmdType = cmdType;
        m_strNetLinkID = linkId;
        m_enNetElemType = elemType;
    }
    void GetParameter(unsigned& reqId, ACE_Message_Block*& block, enCmdType& cmdType, std::string& linkId,
                      int& elemType) const {
        reqId = m_uiReqID;
        block = m_pMsgBlock;
        cmdType = m_enCmdType;
        linkId = m_strNetLinkID;
        elemType = m_enNetElemType;
    }

    StrMap GetUriParmMap() {
        std::lock_guard<std::recursive_mutex> guard(m_uriParmMutex);
        return m_msgUriParm;
    }
    void SetUriParmMap(const StrMap& parms) {
        std::lock_guard<std::recursive_mutex> guard(m_uriParmMutex);
        m_msgUriParm = parms;
    }
    std::string GetUriParmValue(const std::string& name) {
        std::lock_guard<std::recursive_mutex> guard(m_uriParmMutex);
        StrMap::const_iterator it = m_msgUriParm.find(name);
        return it == m_msgUriParm.end() ? std::string() : it->second;
    }
    void SetUriParmValue(const std::string& name, const std::string& value) {
        std::lock_guard<std::recursive_mutex> guard(m_uriParmMutex);
        m_msgUriParm[name] = value;
    }

    StrMap GetHeaderMap() {
        std::lock_guard<std::recursive_mutex> guard(m_headerMutex);
        return m_msgHeader;
    }
    void SetHeaderMap(const StrMap& headers) {
        std::lock_guard<std::recursive_mutex> guard(m_headerMutex);
        m_msgHeader = headers;
    }
    std::string GetHeaderValue(const std::string& name) {
        std::lock_guard<std::recursive_mutex> guard(m_headerMutex);
        StrMap::const_iterator it = m_msgHeader.find(name);
        return it == m_msgHeader.end() ? std::string() : it->second;
    }
    void SetHeaderValue(const std::string& name, const std::string& value) {
        std::lock_guard<std::recursive_mutex> guard(m_headerMutex);
        m_msgHeader[name] = value;
    }

    // A copy of this command (compress flag clear) that the caller owns; the
    // block is copied whole from its base. Null when memory is short.
    CCmd* NewClone() {
        CCmd* clone = new (std::nothrow) CCmd();
        if (clone == nullptr) {
            CmdLogNull("Point pCmd is null.", __FILE__, __LINE__, __FUNCTION__);
            return nullptr;
        }
        if (!clone->CopyFrom(*this, false)) {
            CmdLogNull("Point pMsgBlock is null.", __FILE__, __LINE__, __FUNCTION__);
            delete clone;
            return nullptr;
        }
        return clone;
    }

private:
    // Copies every field of `other` (the block as a whole copy); false when the
    // block could not be copied.
    bool CopyFrom(const CCmd& other, bool withCompress) {
        m_bCompress = withCompress ? other.m_bCompress : false;
        m_uiReqID = other.m_uiReqID;
        m_threadID = other.m_threadID;
        m_uiServiceID = other.m_uiServiceID;
        m_enCmdType = other.m_enCmdType;
        m_enNetElemType = other.m_enNetElemType;
        m_strNetLinkID = other.m_strNetLinkID;
        m_strTransID = other.m_strTransID;
        m_tTimestamp = other.m_tTimestamp;
        m_uiNetLinkVersion = other.m_uiNetLinkVersion;
        m_uiTraceID = other.m_uiTraceID;
        m_msgRspCode = other.m_msgRspCode;
        m_msgMethod = other.m_msgMethod;
        m_msgUri = other.m_msgUri;
        CCmd& src = const_cast<CCmd&>(other);
        {
            std::lock_guard<std::recursive_mutex> guard(src.m_uriParmMutex);
            m_msgUriParm.clear();
            m_msgUriParm = src.m_msgUriParm;
        }
        {
            std::lock_guard<std::recursive_mutex> guard(src.m_headerMutex);
            m_msgHeader.clear();
            m_msgHeader = src.m_msgHeader;
        }
        m_pMsgBlock = nullptr;
        if (other.m_pMsgBlock != nullptr) {
            m_pMsgBlock = CloneMsgBlockWhole(other.m_pMsgBlock);
            if (m_pMsgBlock == nullptr) {
                return false;
            }
        }
        return true;
    }

    bool m_bCompress = false;
    unsigned m_uiReqID = 0;
    ACE_thread_t m_threadID = 0;
    unsigned m_uiServiceID = 0;
    enCmdType m_enCmdType = CMD_UNDEF;
    int m_enNetElemType = 0;
    std::string m_strNetLinkID;
    std::string m_strTransID;
    ACE_Message_Block* m_pMsgBlock = nullptr;
    time_t m_tTimestamp = 0;
    unsigned m_uiNetLinkVersion = 0;
    unsigned m_uiTraceID = 0;
    unsigned short m_msgRspCode = 0;
    std::string m_msgMethod;
    std::string m_msgUri;
    StrMap m_msgUriParm;
    StrMap m_msgHeader;
    // Plain standard mutexes: made and dropped without system calls.
    std::recursive_mutex m_uriParmMutex;  // guards m_msgUriParm and m_pMsgBlock
    std::recursive_mutex m_headerMutex;   // guards m_msgHeader
};

}  // namespace BP
