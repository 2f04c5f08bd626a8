// The search service: recordings and their events.
// Values read: "se.recordings" ("REC:TRACK,TRACK;REC2:TRACK": a track token
// starting with V is a video track, A audio, M metadata), "se.no_result_list",
// "se.events" (pages separated by "#", each "<state>|<result>;<result>", a
// state Searching/Completed and a result "rec,track,time,value" whose value
// "none" leaves the event out, "nomsg" its message, else the IsDataPresent
// value), "se.events_forever" ("true": every page is Searching with one
// result). Values written: "se.sources" (type and token of each included
// source), "se.filter", "se.max_matches", "se.keepalive", "se.start",
// "se.end", "se.event_keepalive", "se.pages", "se.ended".
#include "onvif_sim_server.h"
#include "soapH.h"

#include <vector>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    if (text.empty()) {
        return out;
    }
    size_t pos = 0;
    while (true) {
        size_t end = text.find(sep, pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) {
            return out;
        }
        pos = end + 1;
    }
}

tt__FindEventResult* MakeResult(struct soap* soap, const std::string& fields) {
    std::vector<std::string> f = Split(fields, ',');
    auto* r = soap_new_tt__FindEventResult(soap);
    r->RecordingToken = f.size() > 0 ? f[0] : "";
    r->TrackToken = f.size() > 1 ? f[1] : "";
    r->Time = f.size() > 2 ? static_cast<time_t>(atoll(f[2].c_str())) : 0;
    std::string value = f.size() > 3 ? f[3] : "true";
    if (value != "none") {
        r->Event = soap_new_wsnt__NotificationMessageHolderType(soap);
        if (value != "nomsg") {
            std::string msg =
                "<tt:Message xmlns:tt=\"http://www.onvif.org/ver10/schema\" UtcTime=\"2026-01-01T00:00:00Z\">"
                "<tt:Source><tt:SimpleItem Name=\"RecordingToken\" Value=\"" +
                r->RecordingToken + "\"/></tt:Source><tt:Data><tt:SimpleItem Name=\"IsDataPresent\" Value=\"" + value +
                "\"/></tt:Data></tt:Message>";
            r->Event->Message.__any = soap_strdup(soap, msg.c_str());
        }
    }
    return r;
}

}  // namespace

int __tse__FindRecordings(struct soap* soap, _tse__FindRecordings* in, _tse__FindRecordingsResponse& out) {
    int rc = Sim(soap).Enter(soap, "FindRecordings");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string sources;
    if (in->Scope != nullptr) {
        for (const tt__SourceReference* s : in->Scope->IncludedSources) {
            if (s != nullptr) {
                sources += s->Type + " " + s->Token + ";";
            }
        }
        Sim(soap).SetValue("se.filter", in->Scope->RecordingInformationFilter == nullptr
                                            ? ""
                                            : *in->Scope->RecordingInformationFilter);
    }
    Sim(soap).SetValue("se.sources", sources);
    Sim(soap).SetValue("se.max_matches", in->MaxMatches == nullptr ? "" : std::to_string(*in->MaxMatches));
    Sim(soap).SetValue("se.keepalive", std::to_string(in->KeepAliveTime));
    out.SearchToken = "RecordingSearch_1";
    return SOAP_OK;
}

int __tse__GetRecordingSearchResults(struct soap* soap, _tse__GetRecordingSearchResults*,
                                     _tse__GetRecordingSearchResultsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetRecordingSearchResults");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (Sim(soap).Value("se.no_result_list") == "true") {
        return SOAP_OK;
    }
    out.ResultList = soap_new_tt__FindRecordingResultList(soap);
    out.ResultList->SearchState = tt__SearchState__Completed;
    for (const auto& recording : Split(Sim(soap).Value("se.recordings"), ';')) {
        size_t colon = recording.find(':');
        auto* info = soap_new_tt__RecordingInformation(soap);
        info->RecordingToken = recording.substr(0, colon);
        if (colon != std::string::npos) {
            for (const auto& track : Split(recording.substr(colon + 1), ',')) {
                auto* t = soap_new_tt__TrackInformation(soap);
                t->TrackToken = track;
                t->TrackType = track.empty() || track[0] == 'V' ? tt__TrackType__Video
                               : track[0] == 'A'                ? tt__TrackType__Audio
                                                                : tt__TrackType__Metadata;
                t->DataFrom = 1700000000;
                t->DataTo = 1700003600;
                info->Track.push_back(t);
            }
        }
        out.ResultList->RecordingInformation.push_back(info);
    }
    return SOAP_OK;
}

int __tse__EndSearch(struct soap* soap, _tse__EndSearch* in, _tse__EndSearchResponse&) {
    int rc = Sim(soap).Enter(soap, "EndSearch");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("se.ended", in->SearchToken);
    return SOAP_OK;
}

int __tse__FindEvents(struct soap* soap, _tse__FindEvents* in, _tse__FindEventsResponse& out) {
    int rc = Sim(soap).Enter(soap, "FindEvents");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("se.start", std::to_string(static_cast<long long>(in->StartPoint)));
    Sim(soap).SetValue("se.end", in->EndPoint == nullptr ? "" : std::to_string(static_cast<long long>(*in->EndPoint)));
    Sim(soap).SetValue("se.event_keepalive", std::to_string(in->KeepAliveTime));
    Sim(soap).SetValue("se.pages", "0");
    out.SearchToken = "EventSearch_1";
    return SOAP_OK;
}

int __tse__GetEventSearchResults(struct soap* soap, _tse__GetEventSearchResults*,
                                 _tse__GetEventSearchResultsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetEventSearchResults");
    if (rc != SOAP_OK) {
        return rc;
    }
    int page = Sim(soap).IntValue("se.pages", 0);
    Sim(soap).SetValue("se.pages", std::to_string(page + 1));
    out.ResultList = soap_new_tt__FindEventResultList(soap);
    if (Sim(soap).Value("se.events_forever") == "true") {
        out.ResultList->SearchState = tt__SearchState__Searching;
        out.ResultList->Result.push_back(MakeResult(soap, "REC1,V1," + std::to_string(1700000000 + page) + ",true"));
        return SOAP_OK;
    }
    std::vector<std::string> pages = Split(Sim(soap).Value("se.events"), '#');
    if (static_cast<size_t>(page) >= pages.size()) {
        out.ResultList->SearchState = tt__SearchState__Completed;
        return SOAP_OK;
    }
    const std::string& fields = pages[static_cast<size_t>(page)];
    size_t bar = fields.find('|');
    std::string state = fields.substr(0, bar);
    out.ResultList->SearchState = state == "Searching" ? tt__SearchState__Searching : tt__SearchState__Completed;
    if (bar != std::string::npos) {
        for (const auto& r : Split(fields.substr(bar + 1), ';')) {
            out.ResultList->Result.push_back(MakeResult(soap, r));
        }
    }
    return SOAP_OK;
}
