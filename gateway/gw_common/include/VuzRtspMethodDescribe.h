// RTSP DESCRIBE: reads the SDP body of a 200 answer, fetching the rest of a
// body that arrived in pieces from the connection, parses it and makes one
// CCommonSession per media description; or takes the challenge of a 401.
// Header block and body together hold at most 4,095 bytes.
//
// Ownership: owns its SDP parser (m_pSdp), the session list and every session
// in it; the connection is the caller's.
// Thread: as CCommonRtspMethodBase; a parse blocks in receives for at most the
// connection's receive time-out each.
#pragma once

#include <list>

#include "VuzRtspMethodBase.h"

class CCommonSession;
class CCommonSocketStream;

class CCommonRtspMethodDescribe : public CCommonRtspMethodBase {
public:
    explicit CCommonRtspMethodDescribe(const char* szMethodName);
    ~CCommonRtspMethodDescribe() override;

    // Empties both parameter sets; makes the parser and list when absent. 0 or 1.
    int Init() override;
    // 0 with the sessions replaced, -401 with the challenge taken, 1 otherwise.
    int ParseRecvPack() override;
    void SetSocketStream(CCommonSocketStream* pSocketStream) { m_pSocketStream = pSocketStream; }
    // Null before Init.
    const std::list<CCommonSession*>* GetSessionList() const { return m_pSessionList; }
    // The session-level "range" attribute: 0, or 1 when missing, too long, or
    // without parser or buffer.
    int GetRangeInfo(char* szRange, unsigned int ulength);

private:
    void ClearSessionList();
    int SetSession();
    static bool CheckChar(char cValue) { return cValue == '\r' || cValue == '\n' || cValue == ' '; }

    std::list<CCommonSession*>* m_pSessionList;
    CCommonSocketStream* m_pSocketStream;
};
