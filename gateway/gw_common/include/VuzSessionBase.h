// Base of the gateway's request sessions. A device reactor makes one session
// per command, calls HandleCmd once and deletes it; the session does all its
// work, its answers included, inside HandleCmd and keeps no pointer to the
// command afterwards.
#pragma once

#include <string>

#include "Cmd.h"
#include "ISession.h"
#include "zorv_msg_header.h"

namespace BP {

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

    // One-command sessions have no periodic work and no time-out of their own.
    virtual void Routing() {}
    virtual void Timeout() {}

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

    const CCmd* m_pCmd;
    std::string m_strSessionID;
    std::string m_strRespDevID;
};

}  // namespace BP
