// Base of the gateway's request sessions. A device reactor makes one session
// per command, calls HandleCmd once and deletes it; the session does all its
// work, its answers included, inside HandleCmd and keeps no pointer to the
// command afterwards. A session kept by a session manager beyond its time-out
// answers its request once with KEP_VUZ_DEAL_SESSION_TIME_OUT (Timeout).
// Thread: a session is used by the one thread that made it; no lock.
#pragma once

#include <string>

#include "Cmd.h"
#include "ISession.h"
#include "zorv_msg_header.h"

namespace VESK {
class CXml;
}

namespace BP {

// Size of the buffer a session decrypts a transit password into.
const int VUZ_PLAIN_PASSWORD_BUFFER_SIZE = 256;

// A cleared buffer for one decrypted field; wiped again when it goes out of
// scope, so the plain text never outlives the block that needed it.
class CVuzPlainBuffer {
public:
    CVuzPlainBuffer();
    ~CVuzPlainBuffer();
    CVuzPlainBuffer(const CVuzPlainBuffer&) = delete;
    CVuzPlainBuffer& operator=(const CVuzPlainBuffer&) = delete;

    char* Data() { return m_buffer; }
    const char* CStr() const { return m_buffer; }
    int Size() const { return VUZ_PLAIN_PASSWORD_BUFFER_SIZE; }
    // Clears every byte (also done by the destructor).
    void Wipe();

private:
    char m_buffer[VUZ_PLAIN_PASSWORD_BUFFER_SIZE];
};

class CVuzSessionBase : public ISession {
public:
    CVuzSessionBase();
    virtual ~CVuzSessionBase();

    // Keeps the pointer (no copy); 0.
    int SetCmd(const CCmd* pCmd);
    void SetSessionID(const std::string& strSessionID) { m_strSessionID = strSessionID; }
    void SetRespDevID(const std::string& strRespDevID) { m_strRespDevID = strRespDevID; }

    const CCmd* GetCmd() const { return m_pCmd; }
    const std::string& GetSessionID() const { return m_strSessionID; }
    const std::string& GetRespDevID() const { return m_strRespDevID; }
    // A copy of the command's transaction number ("" without a command).
    std::string GetTransID() const;
    // Sets the status to 0; 0.
    int close(unsigned long flags);

    // One-command sessions have no periodic work.
    virtual void Routing() {}
    // Answers the command once, without body, with KEP_VUZ_DEAL_SESSION_TIME_OUT
    // (189138001) and its service id; later calls send nothing.
    virtual void Timeout();
    bool IsTimeOutSent() const { return bSendTimeOut; }

    // Decodes a zorv XML request naming a sub-device (first path) and its
    // device (second path, may be absent). 0 with strSubId / strDevId filled
    // and a parsed copy of the whole request in reqxmlToOmu; KEP_PARA_INVALID
    // for null input, the decoder's code, or KEP_XML_INVALID (no body, bad
    // XML, first element missing, second element present but empty).
    int AnalyticGetParamReqXmlInfo(ACE_Message_Block* pMb, const char* pParamFirst, const char* pParamSecond,
                                   std::string& strSubId, std::string& strDevId, VESK::CXml& reqxmlToOmu);

    // Decrypts one field sent by another unit, under the key agreed for the
    // command's transaction, into outputBuff (at most outBuffLens bytes). 0;
    // 2 for null buffers or a zero size; the security manager's code
    // (189115030 decryption failed, 1 missing buffers). An empty input writes
    // nothing and gives 0. On failure the buffer is cleared. Nothing is logged
    // of the field. Callers use a CVuzPlainBuffer.
    int InterProcDecrypt(const char* inputString, char* outputBuff, int outBuffLens);
    // Encrypts one field for another unit under the key of the command's
    // transaction. 0; 2 for a null input or length 0; 189115030 on failure.
    int InterProcEncrypt(const char* inputString, int inputBuffLens, std::string& output);

    // Name of the session class, for log lines.
    virtual const char* GetSessionName() const = 0;

    // Answers the request held in `pCmd` with a header-only response (request
    // type + 0x9000, the request's sequence id, transaction number and trace id)
    // carrying `uiRspCode`, on the link the request came from. 0 when handed to
    // the framework for sending; 1 when nothing was sent (a response, a command
    // injected inside the process, no request header, or a send failure).
    static int SendHeaderOnlyResp(const CCmd* pCmd, unsigned int uiRspCode);
    // Copies the first 116 bytes of the block as they stand (network byte
    // order) into the header; 0, or KEP_NULL_POINTER without a whole header.
    static int GetRspCode(const ACE_Message_Block* pMb, ZorvMsgHeader& header);

protected:
    // Handling of a command the session cannot serve: a request from a peer is
    // answered with KEP_NOT_SUPPORT_MSG; answers and internal commands are only
    // logged. Returns KEP_NOT_SUPPORT_MSG (KEP_PARA_INVALID for a null command).
    int HandleUnsupportedCmd(CCmd* pCmd);

    bool bSendTimeOut;
    const CCmd* m_pCmd;
    std::string m_strSessionID;
    std::string m_strRespDevID;
};

}  // namespace BP
