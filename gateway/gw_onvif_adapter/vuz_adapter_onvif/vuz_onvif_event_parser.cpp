#include "vuz_onvif_event_parser.h"

#include <ace/Message_Block.h>

#include <cstring>
#include <memory>

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <cstddef>

static_assert(offsetof(_OnvifAlarmInfo, szAlarmTime) == 16, "alarm block layout");
static_assert(offsetof(_OnvifAlarmInfo, szAlarmAction) == 36, "alarm block layout");
static_assert(offsetof(_OnvifAlarmInfo, szAlarmToken) == 68, "alarm block layout");
static_assert(offsetof(_OnvifAlarmInfo, nAlarmCodeLen) == 100, "alarm block layout");

namespace {

// Longest topic or message text (from its start tag to the request's end).
constexpr size_t kMaxText = 8096;
constexpr size_t kMaxTopic = 127;

const char kNotify[] = "<wsnt:Notify>";
const char kNotifyTev6[] = "<tev6:Notify>";
const char kMsgStart[] = "<wsnt:NotificationMessage";
const char kMsgEnd[] = "</wsnt:NotificationMessage>";
const char kTopicStart[] = "<wsnt:Topic";
const char kTopicEnd[] = "</wsnt:Topic>";
const char kMessageStart[] = "<wsnt:Message";
const char kMessageEnd[] = "</wsnt:Message>";
const char kSourceStart[] = "<tt:Source>";
const char kSourceEnd[] = "</tt:Source>";
const char kDataStart[] = "<tt:Data>";
const char kDataEnd[] = "</tt:Data>";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void CopyCut(char* to, size_t capacity, const std::string& from) {
    const size_t n = from.size() < capacity - 1 ? from.size() : capacity - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// The text between `attr` + '"' and the next '"'; false when either is missing.
bool QuotedAttribute(const std::string& msg, const char* attr, std::string& value, bool& noEnd) {
    const std::string key = std::string(attr) + "\"";
    const size_t begin = msg.find(key);
    noEnd = false;
    if (begin == std::string::npos) return false;
    const size_t from = begin + key.size();
    const size_t end = msg.find('"', from);
    if (end == std::string::npos) {
        noEnd = true;
        return false;
    }
    value = msg.substr(from, end - from);
    return true;
}

}  // namespace

int COnvifEventParser::HandleSubscriptionMessage(const char* alarmMsg) {
    if (alarmMsg == nullptr) {
        KEP_LOGLINE_NULLPTR("Point alarmMsg is null.");
        return KEP_NULL_POINTER;
    }
    const std::string request(alarmMsg);
    const size_t http = request.find("http://");
    if (http == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif handle subscription msg, httpBegin is null.");
        return 1;
    }
    const size_t colon = request.find(':', http + 7);
    if (colon == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif handle subscription msg, httpEnd is null.");
        return 1;
    }
    std::string ip = request.substr(http + 7, colon - (http + 7));
    if (ip.size() > 19) ip.resize(19);

    size_t notify = request.find(kNotify);
    if (notify == std::string::npos) notify = request.find(kNotifyTev6);
    if (notify == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Message notify is null.");
        return 1;
    }
    std::string msg = request.substr(notify);
    ReplaceAll(msg, "tev6", "wsnt");
    ReplaceAll(msg, "tev8", "tt");
    const int rc = ParseSubscriptionMessage(msg, ip);
    if (rc != 0) {
        KEP_LOGLINE_DEBUG(
            "Onvif event service handle subscription message, Parse subscription message failed dev ip[%s].",
            ip.c_str());
    }
    return rc;
}

int COnvifEventParser::HandlePullPointMessage(const std::string& topic, const std::string& message,
                                              const std::string& addr) {
    KEP_LOGLINE_DEBUG(" Onvif event service handle pull point message is called.");
    return ParseNotificationSingleMessage(topic, message, addr);
}

int COnvifEventParser::ParseSubscriptionMessage(const std::string& msg, const std::string& IP) {
    if (msg.find(kNotify) == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Message notify is null.");
        return 1;
    }
    size_t start = msg.find(kMsgStart);
    size_t end = msg.find(kMsgEnd);
    while (start != std::string::npos && end != std::string::npos) {
        if (ParseNotificationMessage(msg, start, end, IP) != 0) {
            KEP_LOGLINE_DEBUG(
                "Onvif event service handle subscription message, Parse subscription message failed, dev ip[%s].",
                IP.c_str());
        }
        const size_t next = end + sizeof(kMsgEnd) - 1;
        start = msg.find(kMsgStart, next);
        end = msg.find(kMsgEnd, next);
    }
    return 0;
}

int COnvifEventParser::ParseNotificationMessage(const std::string& msg, size_t start, size_t end,
                                                const std::string& IP) {
    if (start == std::string::npos || end == std::string::npos || start > msg.size() || end > msg.size()) {
        KEP_LOGLINE_WARN("Event notification", "Message start or end  is null.");
        return 1;
    }
    const size_t topicBegin = msg.find(kTopicStart, start);
    if (topicBegin == std::string::npos || topicBegin > end) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Topic begin is null.");
        return 1;
    }
    const size_t topicClose = msg.find(kTopicEnd, topicBegin);
    if (topicClose == std::string::npos || topicClose > end) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Topic end is null.");
        return 1;
    }
    if (topicClose + sizeof(kTopicEnd) - 1 - topicBegin > kMaxText) {
        KEP_LOGLINE_WARN("Event notification", "Data size is bigger than 8096.");
    }
    if (msg.size() - topicBegin > kMaxText) {
        KEP_LOGLINE_WARN("Event notification", "strncpy_s m_pData failed! return: %d", 1);
        return 1;
    }
    const std::string topic = msg.substr(topicBegin);

    const size_t messageBegin = msg.find(kMessageStart, start);
    if (messageBegin == std::string::npos || messageBegin > end) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Message begin is null.");
        return 1;
    }
    const size_t messageClose = msg.find(kMessageEnd, start);
    if (messageClose == std::string::npos || messageClose > end) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Message end is null.");
        return 1;
    }
    if (messageClose + sizeof(kMessageEnd) - 1 - messageBegin > kMaxText) {
        KEP_LOGLINE_WARN("Event notification", "Message size  is bigger than 8096.");
    }
    if (msg.size() - messageBegin > kMaxText) {
        KEP_LOGLINE_WARN("Event notification", "strncpy_s m_pTopic failed! return: %d", 1);
        return 1;
    }
    const std::string message = msg.substr(messageBegin);

    const int rc = ParseNotificationSingleMessage(topic, message, IP);
    if (rc != 0) {
        KEP_LOGLINE_DEBUG("Onvif event service parse subscription message, Failed to parse message info.");
    }
    return rc;
}

int COnvifEventParser::ParseNotificationSingleMessage(const std::string& topicText, const std::string& message,
                                                      const std::string& IP) {
    std::string sourceName, sourceValue, dataName, dataValue;
    if (ParseWsntMessage(message, sourceName, sourceValue, dataName, dataValue) != 0) {
        KEP_LOGLINE_DEBUG("Onvif event service parse message info, Failed to parse wsnt message.");
    }
    KEP_LOGLINE_DEBUG("Onvif event service parse notification message, Source[%s], value[%s], Data[%s], value[%s]",
                      sourceName.c_str(), sourceValue.c_str(), dataName.c_str(), dataValue.c_str());
    std::string topic;
    const int topicRc = ParseWsntTopic(topicText, topic);
    if (topicRc != 0) {
        KEP_LOGLINE_DEBUG("Onvif event service parse message info Failed to parse wsnt topic.");
        return topicRc;
    }
    _OnvifAlarmInfo info{};
    CopyCut(info.szIP, sizeof(info.szIP), IP);
    CopyCut(info.szAlarmToken, sizeof(info.szAlarmToken), sourceValue);
    std::string code;
    BuildAlarmInfoMessage(topic.c_str(), dataValue.c_str(), code, info);
    const int rc = SendAlarmInfoMessage(code, info);
    KEP_LOGLINE_DEBUG(
        "Onvif event service parse notification message, send alarm info message with code[%s] which come from [%s].",
        code.c_str(), info.szIP);
    return rc;
}

int COnvifEventParser::ParseWsntTopic(const std::string& msg, std::string& topic) {
    const size_t begin = msg.find(kTopicStart);
    if (begin == std::string::npos) {
        KEP_LOGLINE_DEBUG(" Onvif event service parse wsnt topic msgBegin is null.");
        return 1;
    }
    const size_t gt = msg.find('>', begin);
    if (gt == std::string::npos) {
        KEP_LOGLINE_DEBUG(" Onvif event service parse wsnt topic msgEnd is null.");
        return 1;
    }
    const size_t close = msg.find(kTopicEnd, gt);
    if (close == std::string::npos) {
        KEP_LOGLINE_DEBUG(" Onvif event service parse wsnt topic msgTopic is null.");
        return 1;
    }
    const size_t len = close - gt - 1;
    topic.clear();
    if (len >= 1 && len <= kMaxTopic) topic = msg.substr(gt + 1, len);
    return 0;
}

int COnvifEventParser::ParseWsntMessage(const std::string& msg, std::string& outSourceName, std::string& outSourceValue,
                                        std::string& outDataName, std::string& outDataValue) {
    const size_t sourceBegin = msg.find(kSourceStart);
    const size_t sourceEnd = msg.find(kSourceEnd);
    if (sourceBegin == std::string::npos || sourceEnd == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif event service parse wsnt message, Message begin is null.");
        return 1;
    }
    const size_t sourceFrom = sourceBegin + sizeof(kSourceStart) - 1;
    if (sourceEnd < sourceFrom) {
        KEP_LOGLINE_WARN("Event notification", "positionE[%d] < positionS + strlen(TT_SOURCE_START)[%d]",
                         static_cast<int>(sourceEnd), static_cast<int>(sourceFrom));
        return 1;
    }
    if (ParseSimpleItem(msg.substr(sourceFrom, sourceEnd - sourceFrom), outSourceName, outSourceValue) != 0) {
        KEP_LOGLINE_DEBUG("Onvif event service parse wsnt message, Parse simpleItem fail.");
    }
    const size_t dataBegin = msg.find(kDataStart);
    const size_t dataEnd = msg.find(kDataEnd);
    if (dataBegin == std::string::npos || dataEnd == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif event service parse wsnt message, Message begin is null.");
        return 1;
    }
    const size_t dataFrom = dataBegin + sizeof(kDataStart) - 1;
    if (dataEnd < dataFrom) {
        KEP_LOGLINE_WARN("Event notification", "positionE0[%d] < positionS0 + strlen(TT_SOURCE_START)[%d]",
                         static_cast<int>(dataEnd), static_cast<int>(dataFrom));
        return 1;
    }
    if (ParseSimpleItem(msg.substr(dataFrom, dataEnd - dataFrom), outDataName, outDataValue) != 0) {
        KEP_LOGLINE_DEBUG("Onvif event service parse wsnt message, Parse simpleItem fail.");
        return 1;
    }
    return 0;
}

int COnvifEventParser::ParseSimpleItem(const std::string& msg, std::string& Name, std::string& Value) {
    if (msg.find("tt:SimpleItem") == std::string::npos) {
        KEP_LOGLINE_DEBUG(" Onvif event service parse simple item, msgBegin is null.");
        return 1;
    }
    bool noEnd = false;
    if (!QuotedAttribute(msg, "Name=", Name, noEnd)) {
        KEP_LOGLINE_DEBUG(noEnd ? " Onvif event service parse simple item, msgNameEnd is null."
                                : " Onvif event service parse simple item, msgNameBegin is null.");
        return 1;
    }
    if (!QuotedAttribute(msg, "Value=", Value, noEnd)) {
        KEP_LOGLINE_DEBUG(noEnd ? " Onvif event service parse simple item, msgValueEnd is null."
                                : " Onvif event service parse simple item, msgValueBegin is null.");
        return 1;
    }
    if (msg.find("/>") == std::string::npos && msg.find("</tt:SimpleItem>") == std::string::npos) {
        KEP_LOGLINE_DEBUG("Onvif event service parse simple item, Parse xml end error.");
        return 1;
    }
    return 0;
}

void COnvifEventParser::BuildAlarmInfoMessage(const char* topic, const char* value, std::string& strAlarmCode,
                                              _OnvifAlarmInfo& stOnvifAlarmInfo) {
    if (topic == nullptr || value == nullptr) {
        KEP_LOGLINE_WARN("Event notification", "Topic is null or value is null.");
        return;
    }
    const char* colon = std::strrchr(topic, ':');
    strAlarmCode = colon != nullptr ? colon + 1 : topic;
    stOnvifAlarmInfo.nAlarmCodeLen = static_cast<uint32_t>(strAlarmCode.size());
    CopyCut(stOnvifAlarmInfo.szAlarmAction, sizeof(stOnvifAlarmInfo.szAlarmAction), value);
}

int COnvifEventParser::SendAlarmInfoMessage(const std::string& strAlarmCode, const _OnvifAlarmInfo& stOnvifAlarmInfo) {
    if (m_pSink == nullptr) {
        KEP_LOGLINE_WARN("Event notification", "Point m_pQueue is null.");
        return 1;
    }
    const size_t size = ONVIF_ALARM_CODE_OFFSET + strAlarmCode.size() + 1;
    std::unique_ptr<ACE_Message_Block> block(new (std::nothrow) ACE_Message_Block(size));
    if (!block) {
        KEP_LOGLINE_WARN("Event notification", "pMb is null.");
        return 1;
    }
    if (block->base() == nullptr) {
        KEP_LOGLINE_WARN("Event notification", "pMb base is null.");
        return 1;
    }
    char* base = block->base();
    std::memset(base, 0, size);
    // Every field of the record is zero-terminated within its size.
    std::memcpy(base, &stOnvifAlarmInfo,
                sizeof(stOnvifAlarmInfo.szIP) + sizeof(stOnvifAlarmInfo.szAlarmTime) +
                    sizeof(stOnvifAlarmInfo.szAlarmAction) + sizeof(stOnvifAlarmInfo.szAlarmToken));
    base[15] = base[35] = base[67] = base[99] = '\0';
    const uint32_t codeLen = static_cast<uint32_t>(strAlarmCode.size());
    std::memcpy(base + 100, &codeLen, sizeof(codeLen));
    std::memcpy(base + ONVIF_ALARM_CODE_OFFSET, strAlarmCode.c_str(), strAlarmCode.size() + 1);
    block->wr_ptr(size);
    ACE_Message_Block* handed = block.release();
    m_pSink->DealAlarmMsgAndSend2SCU(handed);
    if (handed != nullptr) handed->release();  // a sink that did not take it
    return 0;
}
