#include "PicCounter.h"

#include "KepLogLine.h"

void PicCounter::AddLen(unsigned int len, float& avgLen, unsigned int& num) {
    const float n = static_cast<float>(num + 1);
    avgLen = (avgLen / n) * static_cast<float>(num) + static_cast<float>(len) / n;
    ++num;
}

TlvCounter::TlvCounter() { Reset(); }

void TlvCounter::AddPic(TLVType type, unsigned int len) {
    switch (type) {
        case FACE:
            AddLen(len, m_faceTlvLen, m_faceTlvNum);
            break;
        case PLATE:
            AddLen(len, m_plateTlvLen, m_plateTlvNum);
            break;
        case HEARTBEAT:
            AddLen(len, m_heartBeatTlvLen, m_heartBeatTlvNum);
            break;
        default:
            break;
    }
}

void TlvCounter::Print() {
    const char* const title = "TlvCounter::Print";
    KEP_LOGLINE_INFO(title, "m_faceTlvNum=%u,m_faceTlvLen=%f", m_faceTlvNum, static_cast<double>(m_faceTlvLen));
    KEP_LOGLINE_INFO(title, "m_plateTlvNum=%u,m_plateTlvLen=%f", m_plateTlvNum, static_cast<double>(m_plateTlvLen));
    KEP_LOGLINE_INFO(title, "m_heartBeatTlvNum=%u,m_heartBeatTlvLen=%f", m_heartBeatTlvNum,
                     static_cast<double>(m_heartBeatTlvLen));
}

void TlvCounter::Reset() {
    m_faceTlvNum = m_plateTlvNum = m_heartBeatTlvNum = 0;
    m_faceTlvLen = m_plateTlvLen = m_heartBeatTlvLen = 0.0f;
}

PicCbkCounter::PicCbkCounter() { Reset(); }

void PicCbkCounter::AddPic(PicType type, unsigned int len) {
    switch (type) {
        case FACEPIC:
            AddLen(len, m_facePicLen, m_facePicNum);
            break;
        case PANORAMAPIC:
            AddLen(len, m_panoramaPicLen, m_panoramaPicNum);
            break;
        case PLATEPIC:
            AddLen(len, m_platePicLen, m_platePicNum);
            break;
        case SCENEPIC:
            AddLen(len, m_scenePicLen, m_scenePicNum);
            break;
        case MIXEDFACEPIC:
            AddLen(len, m_mixFacePicLen, m_mixFacePicNum);
            break;
        case MIXEDPANORAMAPIC:
            AddLen(len, m_mixPanoramaPicLen, m_mixPanoramaPicNum);
            break;
        default:
            break;
    }
}

void PicCbkCounter::Print() {
    const char* const title = "PicCounter::Print";
    KEP_LOGLINE_INFO(title, "FaceNum=%u,FaceLen=%f,panoramaPicNum=%u,panoramaPicLen=%f", m_facePicNum,
                     static_cast<double>(m_facePicLen), m_panoramaPicNum, static_cast<double>(m_panoramaPicLen));
    KEP_LOGLINE_INFO(title, "plateNum=%u,plateLen=%f,sceneNum=%u,sceneLen=%f", m_platePicNum,
                     static_cast<double>(m_platePicLen), m_scenePicNum, static_cast<double>(m_scenePicLen));
    KEP_LOGLINE_INFO(title, "mixFaceNum=%u,mixFaceLen=%f,mixPanoramaPicNum=%u,mixPanoramaPicLen=%f", m_mixFacePicNum,
                     static_cast<double>(m_mixFacePicLen), m_mixPanoramaPicNum,
                     static_cast<double>(m_mixPanoramaPicLen));
}

void PicCbkCounter::Reset() {
    m_facePicNum = m_panoramaPicNum = m_platePicNum = m_scenePicNum = m_mixFacePicNum = m_mixPanoramaPicNum = 0;
    m_facePicLen = m_panoramaPicLen = m_platePicLen = m_scenePicLen = m_mixFacePicLen = m_mixPanoramaPicLen = 0.0f;
}

CommonAlarmCounter::CommonAlarmCounter() : m_alarmNum(0) {}

void CommonAlarmCounter::Print() { KEP_LOGLINE_INFO("CommonAlarmCounter::Print", "m_alarmNum=%u", m_alarmNum); }

void CommonAlarmCounter::Reset() { m_alarmNum = 0; }
