// The part of a stream client (live, playback, download) that the port layer
// uses: its identity, the stream it watches, and the offer of a connected TCP
// output port. The stream clients themselves belong to the stream hub; until
// they exist this base carries the identity and refuses every port.
// Thread notes: immutable after set-up except through the owning client.
#pragma once

#include <string>

class COutput_Port;

struct _TIMESPAN_INFO {
    char StartTime[20];
    char EndTime[20];
};
typedef _TIMESPAN_INFO TIMESPAN_INFO;

class CMedia_Client_Base {
public:
    CMedia_Client_Base() = default;
    virtual ~CMedia_Client_Base() = default;
    CMedia_Client_Base(const CMedia_Client_Base&) = delete;
    CMedia_Client_Base& operator=(const CMedia_Client_Base&) = delete;

    // 0 when the client takes the port and writes through it; the base refuses (-1).
    virtual int client_registers(COutput_Port* port);

    void set_identity(const std::string& sessionId, const std::string& lensId, unsigned streamType,
                      unsigned serviceType, unsigned exDomain);
    void set_time_span(const TIMESPAN_INFO& span) { m_timeSpan = span; }
    const char* get_session_id() const { return m_sessionId.empty() ? nullptr : m_sessionId.c_str(); }
    const std::string& get_lens_id() const { return m_lensId; }
    unsigned get_stream_type() const { return m_streamType; }
    unsigned get_service_type() const { return m_serviceType; }
    unsigned get_unExDomain() const { return m_exDomain; }
    const TIMESPAN_INFO& get_time_span() const { return m_timeSpan; }

private:
    std::string m_sessionId;
    std::string m_lensId;
    unsigned m_streamType = 0;
    unsigned m_serviceType = 0;
    unsigned m_exDomain = 0;
    TIMESPAN_INFO m_timeSpan{};
};
