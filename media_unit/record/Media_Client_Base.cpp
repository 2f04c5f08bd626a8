#include "Media_Client_Base.h"

int CMedia_Client_Base::client_registers(COutput_Port* /*port*/) { return -1; }

void CMedia_Client_Base::set_identity(const std::string& sessionId, const std::string& lensId, unsigned streamType,
                                      unsigned serviceType, unsigned exDomain) {
    m_sessionId = sessionId;
    m_lensId = lensId;
    m_streamType = streamType;
    m_serviceType = serviceType;
    m_exDomain = exDomain;
}
