#include "MediaChannel.h"

#include "KepLogLine.h"

CMediaChannel::CMediaChannel()
    : m_ulVideoTimestamp(0),
      m_ulAudioTimestamp(0),
      m_pMediaBufWithRTP(nullptr),
      m_usVideoSeqNo(0),
      m_usAudioSeqNo(0),
      m_pSendStreamFunc(nullptr),
      m_pHstPESParse(nullptr),
      m_pfnFreePESParse(nullptr) {}

CMediaChannel::~CMediaChannel() {
    for (ACE_Message_Block* unit : m_NaluList) {
        if (unit != nullptr) unit->release();
    }
    m_NaluList.clear();
}

void CMediaChannel::init() {
    m_pMediaBufWithRTP = nullptr;
    m_pSendStreamFunc = nullptr;
    m_pHstPESParse = nullptr;
    m_pfnFreePESParse = nullptr;
    m_NaluList.clear();
}

void CMediaChannel::destroy() {
    KEP_LOGLINE_DEBUG("Media channel will be destroyed.");
    if (m_pMediaBufWithRTP != nullptr) {
        m_pMediaBufWithRTP->release();
        m_pMediaBufWithRTP = nullptr;
    }
    if (m_pHstPESParse != nullptr && m_pfnFreePESParse != nullptr) m_pfnFreePESParse(m_pHstPESParse);
    m_pHstPESParse = nullptr;
    m_pfnFreePESParse = nullptr;
}
