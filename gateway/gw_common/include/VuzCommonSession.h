// One media description of an RTSP DESCRIBE answer: media name, control
// path and transport class. Filled by the DESCRIBE method from the SDP parser.
// Thread: used by the thread of the method object that owns it.
#pragma once

class CCommonSession {
public:
    CCommonSession();
    virtual ~CCommonSession();
    virtual void Clear();

    // Sets m_szSessionType from the value of an "m" line ("video 0 RTP/AVP 96"):
    // "RTP/AVP" or "RAW/RAW/UDP". 0; 1 for null, a line not ending in a
    // number, a last payload format above 127, or an unknown transport.
    int SetMediaType(const char* szLine);

    char m_szSessionName[64];
    char m_szCtrlPath[512];
    char m_szSessionType[64];
    char m_szContentBase[128];
};
