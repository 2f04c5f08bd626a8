// Recording and event search on the camera's own storage.
#include <strings.h>

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kReceiverType = "http://www.onvif.org/ver10/schema/Receiver";
const char* const kVideoFilter = "boolean(//Track[TrackType = \"Video\"])";
const int kMaxPages = 200;

// The leading characters of `full` equal `prefix` (all of prefix's).
bool SamePrefix(const std::string& prefix, const std::string& full) {
    return full.compare(0, prefix.size(), prefix) == 0 && full.size() >= prefix.size();
}

}  // namespace

int COnvifSoap::FindRecordings(const std::string& strVideoSource, std::string& strSearchToken) {
    const char* title = "Onvif soap find recordings.";
    tt__SearchScope scope;
    tt__SourceReference source;
    std::string filter = kVideoFilter;
    if (!strVideoSource.empty()) {
        source.Token = strVideoSource;
        source.Type = kReceiverType;
        scope.IncludedSources.push_back(&source);
        KEP_LOGLINE_INFO(title, "Device[%s].", m_szIP);
    }
    scope.RecordingInformationFilter = &filter;
    int maxMatches = 10;
    _tse__FindRecordings req;
    req.Scope = &scope;
    req.MaxMatches = &maxMatches;
    req.KeepAliveTime = 20000;
    _tse__FindRecordingsResponse rsp;
    SoapOp op(ONVIF_SERVICE_SEARCH, title);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get Record list: Find Recordings.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "MaxMatches[10], KeepAliveTime[20000]";
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tse__FindRecordings(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (!rsp.SearchToken.empty()) {
                strSearchToken = rsp.SearchToken;
            }
            KEP_LOGLINE_INFO(title, "Device[%s]'s replay, RecordToken[%s]", m_szIP, strSearchToken.c_str());
            return 0;
        });
    scope.IncludedSources.clear();
    scope.RecordingInformationFilter = nullptr;
    req.Scope = nullptr;
    req.MaxMatches = nullptr;
    return r;
}

int COnvifSoap::GetRecordingSearchResults(const std::string& strSearchToken) {
    const char* title = "Onvif soap get recording search result.";
    _tse__GetRecordingSearchResults req;
    req.SearchToken = strSearchToken;
    LONG64 wait = 20000;
    req.WaitTime = &wait;
    _tse__GetRecordingSearchResultsResponse rsp;
    SoapOp op(ONVIF_SERVICE_SEARCH, title);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get Record list: Get Search Results.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "SearchToken[" + strSearchToken + "]";
    int r = Call(
        op,
        [&](struct soap& ctx, const char* ep) { soap_call___tse__GetRecordingSearchResults(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            m_ListRecordInfo.clear();
            if (rsp.ResultList == nullptr) {
                return 0;
            }
            KEP_LOGLINE_INFO("Onvif soap find search results.", "iSize[%d].",
                             static_cast<int>(rsp.ResultList->RecordingInformation.size()));
            for (const tt__RecordingInformation* rec : rsp.ResultList->RecordingInformation) {
                if (rec == nullptr) {
                    continue;
                }
                for (const tt__TrackInformation* track : rec->Track) {
                    if (track == nullptr || track->TrackType != tt__TrackType__Video || rec->RecordingToken.empty() ||
                        track->TrackToken.empty()) {
                        continue;
                    }
                    CRecordInfomation info;
                    info.m_strRecordingToken = rec->RecordingToken;
                    info.m_strVideoTrackToken = track->TrackToken;
                    m_ListRecordInfo.push_back(info);
                    KEP_LOGLINE_DEBUG(
                        "Onvif soap get recording search results, datafrom[%llu], datato[%llu], ListSize[%lu],",
                        static_cast<unsigned long long>(track->DataFrom),
                        static_cast<unsigned long long>(track->DataTo),
                        static_cast<unsigned long>(m_ListRecordInfo.size()));
                }
            }
            return 0;
        });
    req.WaitTime = nullptr;
    return r;
}

int COnvifSoap::EndSearch(const std::string& strSearchToken) {
    const char* title = "Onvif soap end search.";
    _tse__EndSearch req;
    req.SearchToken = strSearchToken;
    _tse__EndSearchResponse rsp;
    SoapOp op(ONVIF_SERVICE_SEARCH, title);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get Record list: End Search.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "SearchToken[" + strSearchToken + "]";
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tse__EndSearch(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s].", m_szIP);
            return 0;
        });
}

int COnvifSoap::FindEvent(time_t tStartPoint, time_t tEndPoint, std::string& strSearchToken) {
    const char* title = "Onvif soap find event results.";
    tt__SearchScope scope;
    tt__EventFilter filter;
    _tse__FindEvents req;
    req.StartPoint = tStartPoint;
    req.EndPoint = &tEndPoint;
    req.Scope = &scope;
    req.SearchFilter = &filter;
    req.IncludeStartState = false;
    req.KeepAliveTime = 10000;
    KEP_LOGLINE_INFO("Onvif soap find event results", "Start[%ld], End[%ld].", static_cast<long>(tStartPoint),
                     static_cast<long>(tEndPoint));
    _tse__FindEventsResponse rsp;
    SoapOp op(ONVIF_SERVICE_SEARCH, "Onvif soap get recording search result.");
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get Record list: Find Events.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "KeepAliveTime[10000]";
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tse__FindEvents(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (!rsp.SearchToken.empty()) {
                strSearchToken = rsp.SearchToken;
            }
            KEP_LOGLINE_INFO(title, "SearchToken is [%s]", strSearchToken.c_str());
            return 0;
        });
    req.EndPoint = nullptr;
    req.Scope = nullptr;
    req.SearchFilter = nullptr;
    return r;
}

int COnvifSoap::GetEventSearchResults(const std::string& strSearchToken, int iMin, int iMax,
                                      std::list<RecordUnit>& listDataFrom, std::list<RecordUnit>& listDataTo) {
    const char* title = "Onvif soap find event results.";
    const char* matchTitle = "Onvif soap get recording search result.";
    SoapOp op(ONVIF_SERVICE_SEARCH, matchTitle);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get Record list: Get Event Search Results.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "SearchToken[" + strSearchToken + "], MinResults[" + std::to_string(iMin) + "], MaxResults[" +
               std::to_string(iMax) + "]";
    bool last = false;
    for (int page = 0; page < kMaxPages && !last; ++page) {
        KEP_LOGLINE_INFO(title, "strSearchToken[%s], Min[%d], Max[%d], List size[%lu].", strSearchToken.c_str(), iMin,
                         iMax, static_cast<unsigned long>(m_ListRecordInfo.size()));
        _tse__GetEventSearchResults req;
        req.SearchToken = strSearchToken;
        req.MinResults = &iMin;
        req.MaxResults = &iMax;
        LONG64 wait = 20000;
        req.WaitTime = &wait;
        _tse__GetEventSearchResultsResponse rsp;
        int r = Call(
            op,
            [&](struct soap& ctx, const char* ep) { soap_call___tse__GetEventSearchResults(&ctx, ep, "", &req, rsp); },
            [&](struct soap&) -> int {
                if (rsp.ResultList == nullptr) {
                    return 0;
                }
                if (rsp.ResultList->SearchState != tt__SearchState__Searching || rsp.ResultList->Result.empty()) {
                    KEP_LOGLINE_INFO(title, "EventResults.enSearchState is complete");
                    last = true;
                }
                for (const tt__FindEventResult* result : rsp.ResultList->Result) {
                    if (result == nullptr) {
                        continue;
                    }
                    for (const CRecordInfomation& info : m_ListRecordInfo) {
                        if (result->RecordingToken.empty() ||
                            !SamePrefix(result->RecordingToken, info.m_strRecordingToken)) {
                            KEP_LOGLINE_INFO(matchTitle, "RecordingToken[%s], iSize[%d].",
                                             info.m_strRecordingToken.c_str(),
                                             static_cast<int>(m_ListRecordInfo.size()));
                            continue;
                        }
                        if (result->TrackToken.empty() || !SamePrefix(result->TrackToken, info.m_strVideoTrackToken)) {
                            KEP_LOGLINE_INFO(matchTitle, "Video track tokenr[%s].", info.m_strVideoTrackToken.c_str());
                            continue;
                        }
                        if (result->Event == nullptr || result->Event->Message.__any == nullptr) {
                            break;
                        }
                        bool present = false;
                        int parsed = ParseRecordMessage(result->Event->Message.__any, present);
                        if (parsed != 0) {
                            KEP_LOGLINE_ERROR(parsed, "Onvif soap parse record message fail.", "%s", "");
                            break;
                        }
                        RecordUnit unit;
                        unit.strRecordingToken = result->RecordingToken;
                        unit.tData = result->Time;
                        if (present) {
                            listDataFrom.push_back(unit);
                            KEP_LOGLINE_INFO(title, "Push data present [%llu]",
                                             static_cast<unsigned long long>(unit.tData));
                        } else {
                            listDataTo.push_back(unit);
                            KEP_LOGLINE_INFO(title, "Push  data present[%llu]",
                                             static_cast<unsigned long long>(unit.tData));
                        }
                        break;
                    }
                }
                return 0;
            });
        req.MinResults = nullptr;
        req.MaxResults = nullptr;
        req.WaitTime = nullptr;
        if (r != 0) {
            return r;
        }
    }
    KEP_LOGLINE_INFO(title, "%s", "");
    return 0;
}

int COnvifSoap::ParseRecordMessage(const char* pMessage, bool& bVideoRecord) {
    const char* title = "Onvif soap parse record message.";
    if (pMessage == nullptr) {
        KEP_LOGLINE_INFO(title, "Message is null");
        return KEP_NULL_POINTER;
    }
    KEP_LOGLINE_INFO(title, "Message[%s]", pMessage);
    std::string text = pMessage;
    VuzUtility().strReplaceStep(text, "tt:", "");
    VESK::CXml xml;
    const char* parseTitle = "Onvif event service parse  message.";
    if (!xml.Parse(text.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, parseTitle, "Record data  is null.");
        return KEP_FAIL;
    }
    if (!xml.FindElemEx("/Data/SimpleItem")) {
        KEP_LOGLINE_ERROR(2, "Onvif event service parse fail.", "%s", "");
        return KEP_FAIL;
    }
    const char* name = xml.GetAttributeValue("Name");
    if (name == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, parseTitle, "Name  is null.");
        return KEP_FAIL;
    }
    const char* value = xml.GetAttributeValue("Value");
    if (value == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, parseTitle, "Value is null.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO(title, "Name[%s], value[%s].", name, value);
    // Whole-word comparisons: "IsDataPresentX" or "trueish" are not the item.
    if (strcasecmp(name, "IsDataPresent") == 0) {
        if (strcasecmp(value, "true") == 0) {
            bVideoRecord = true;
            return 0;
        }
        if (strcasecmp(value, "false") == 0) {
            bVideoRecord = false;
            return 0;
        }
    }
    KEP_LOGLINE_ERROR(2, "Onvif event service parse fail.", "%s", "");
    return KEP_FAIL;
}
