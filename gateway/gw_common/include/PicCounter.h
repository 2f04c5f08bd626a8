// Counters of analysis pictures, metadata TLVs and alarms: per kind, how many
// arrived and their average length; printed to the run log and reset on request.
// No lock: an owner that uses one counter from several threads serialises the calls.
#pragma once

class PicCounter {
public:
    virtual ~PicCounter() {}
    virtual void Print() = 0;
    virtual void Reset() = 0;

    // Folds one item of len bytes into the running average of num items.
    void AddLen(unsigned int len, float& avgLen, unsigned int& num);
};

class TlvCounter : public PicCounter {
public:
    enum TLVType { FACE = 0, PLATE = 1, HEARTBEAT = 2 };
    TlvCounter();
    ~TlvCounter() override {}
    void AddPic(TLVType type, unsigned int len);
    void Print() override;
    void Reset() override;

    unsigned int m_faceTlvNum;
    float m_faceTlvLen;
    unsigned int m_plateTlvNum;
    float m_plateTlvLen;
    unsigned int m_heartBeatTlvNum;
    float m_heartBeatTlvLen;
};

class PicCbkCounter : public PicCounter {
public:
    enum PicType { FACEPIC = 0, PANORAMAPIC = 1, PLATEPIC = 2, SCENEPIC = 3, MIXEDFACEPIC = 4, MIXEDPANORAMAPIC = 5 };
    PicCbkCounter();
    ~PicCbkCounter() override {}
    void AddPic(PicType type, unsigned int len);
    void Print() override;
    void Reset() override;

    unsigned int m_facePicNum;
    float m_facePicLen;
    unsigned int m_panoramaPicNum;
    float m_panoramaPicLen;
    unsigned int m_platePicNum;
    float m_platePicLen;
    unsigned int m_scenePicNum;
    float m_scenePicLen;
    unsigned int m_mixFacePicNum;
    float m_mixFacePicLen;
    unsigned int m_mixPanoramaPicNum;
    float m_mixPanoramaPicLen;
};

class CommonAlarmCounter : public PicCounter {
public:
    CommonAlarmCounter();
    ~CommonAlarmCounter() override {}
    void AddAlarm() { ++m_alarmNum; }
    void Print() override;
    void Reset() override;

    unsigned int m_alarmNum;
};
