// Notification parsing of the event service: a posted WS-BaseNotification
// request (or one pulled notification) becomes one alarm record per
// notification message, handed over in a message block to the alarm sink.
// Plain substring searches on fixed tag prefixes; no XML tree.
//
// Threads: no state between calls and no buffers shared between parses, so
// calls may run on several threads at once; the sink must allow that.
#pragma once

#include <cstdint>
#include <string>

class ACE_Message_Block;

// The alarm record. In its message block the fields sit at their offsets
// below (host byte order), followed at offset 104 by the alarm code and its
// terminating zero: the block is 105 + nAlarmCodeLen bytes.
struct _OnvifAlarmInfo {
    char szIP[16];           // offset 0: device address, at most 15 characters
    char szAlarmTime[20];    // offset 16: left empty
    char szAlarmAction[32];  // offset 36: the data item's value, at most 31 characters
    char szAlarmToken[32];   // offset 68: the source item's value, at most 31 characters
    uint32_t nAlarmCodeLen;  // offset 100
};
constexpr size_t ONVIF_ALARM_CODE_OFFSET = 104;

// Receiver of the alarm blocks (the SDK object's alarm path). Called on the
// parsing thread: the alarm queue's workers, or the caller of a pulled parse.
class IOnvifAlarmSink {
public:
    virtual ~IOnvifAlarmSink() = default;
    // Takes the block over (releases it when done) and nulls the pointer.
    virtual void DealAlarmMsgAndSend2SCU(ACE_Message_Block*& block) = 0;
};

class COnvifEventParser {
public:
    // `sink` is not owned and must outlive the parser; null: no alarm is handed over.
    explicit COnvifEventParser(IOnvifAlarmSink* sink) : m_pSink(sink) {}
    // Set before any parse runs.
    void SetSink(IOnvifAlarmSink* sink) { m_pSink = sink; }

    // A whole received request, the connection's source line
    // ("http://<address>:<port>...") in front. 0 when a Notify element was
    // found (failed messages inside are skipped); 1 without the address or
    // the Notify element; KEP_NULL_POINTER for a null text.
    int HandleSubscriptionMessage(const char* alarmMsg);
    // One pulled notification: its topic text, its message text and the
    // device address. No prefix replacement. The result of the single parse.
    int HandlePullPointMessage(const std::string& topic, const std::string& message, const std::string& addr);

    // The notification messages of a Notify text; 0, or 1 without "<wsnt:Notify>".
    int ParseSubscriptionMessage(const std::string& msg, const std::string& IP);
    // One notification message [start, end) of `msg`; its topic and message
    // texts run to the end of `msg`. 0, or 1 when a part is missing or too long.
    int ParseNotificationMessage(const std::string& msg, size_t start, size_t end, const std::string& IP);
    // Items, topic, alarm record, hand-over. 0, or 1 without a topic element
    // or when the hand-over fails.
    int ParseNotificationSingleMessage(const std::string& topic, const std::string& message, const std::string& IP);
    // First item of the source block and of the data block; 0, or 1 when a
    // block or the data item is missing (what was found is kept).
    int ParseWsntMessage(const std::string& msg, std::string& outSourceName, std::string& outSourceValue,
                         std::string& outDataName, std::string& outDataValue);
    // First Name= and Value= attribute values of an item block; 0, or 1.
    int ParseSimpleItem(const std::string& msg, std::string& Name, std::string& Value);
    // The topic element's content when 1 to 127 characters, else empty; 0,
    // or 1 without the element.
    int ParseWsntTopic(const std::string& msg, std::string& topic);
    // Code = the topic after its last ":"; action = `value` cut to 31.
    void BuildAlarmInfoMessage(const char* topic, const char* value, std::string& strAlarmCode,
                               _OnvifAlarmInfo& stOnvifAlarmInfo);
    // Builds the alarm block and hands it to the sink; 0, or 1 without a sink.
    int SendAlarmInfoMessage(const std::string& strAlarmCode, const _OnvifAlarmInfo& stOnvifAlarmInfo);

private:
    IOnvifAlarmSink* m_pSink;  // not owned
};
