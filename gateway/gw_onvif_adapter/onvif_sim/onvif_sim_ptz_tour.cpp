// PTZ preset tours, PTZ configurations, the node's auxiliary commands and
// the PTZ status. "tour.list" holds the tours, one per line
// "token|name|spots" (name "-": none; spots "preset:speed:stay;..." with
// "-" for a missing speed or stay, speed as the pan/tilt x, stay in ms).
// Written: "tour.modified" (the last written tour as "name|spots"),
// "tour.op" ("<token>:<Start|Stop>"), "ptz.added" ("<profile>:<config>"),
// "ptz.aux_sent" (auxiliary data, one per line). Read: "ptz.configs"
// ("token:node ..."; "-": none), "ptz.aux" (commands separated by "|"),
// "ptz.move" ("<pantilt>,<zoom>" of IDLE/MOVING/UNKNOWN), "ptz.pos"
// ("x y [z]").
#include "onvif_sim_server.h"
#include "soapH.h"

#include <sstream>
#include <vector>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) {
        out.push_back(item);
    }
    return out;
}

tt__PresetTour* MakeTour(struct soap* soap, const std::string& line) {
    std::vector<std::string> f = Split(line, '|');
    f.resize(3);
    auto* tour = soap_new_tt__PresetTour(soap);
    if (!f[0].empty()) {
        tour->token = soap_new_std__string(soap);
        *tour->token = f[0];
    }
    if (f[1] != "-") {
        tour->Name = soap_new_std__string(soap);
        *tour->Name = f[1];
    }
    tour->Status = soap_new_tt__PTZPresetTourStatus(soap);
    tour->StartingCondition = soap_new_tt__PTZPresetTourStartingCondition(soap);
    for (const auto& s : Split(f[2], ';')) {
        std::vector<std::string> p = Split(s, ':');
        p.resize(3);
        auto* spot = soap_new_tt__PTZPresetTourSpot(soap);
        spot->PresetDetail = soap_new_tt__PTZPresetTourPresetDetail(soap);
        spot->PresetDetail->PresetToken = soap_new_std__string(soap);
        *spot->PresetDetail->PresetToken = p[0];
        if (!p[1].empty() && p[1] != "-") {
            spot->Speed = soap_new_tt__PTZSpeed(soap);
            spot->Speed->PanTilt = soap_new_tt__Vector2D(soap);
            spot->Speed->PanTilt->x = static_cast<float>(atof(p[1].c_str()));
        }
        if (!p[2].empty() && p[2] != "-") {
            spot->StayTime = static_cast<LONG64*>(soap_malloc(soap, sizeof(LONG64)));
            *spot->StayTime = atoll(p[2].c_str());
        }
        tour->TourSpot.push_back(spot);
    }
    return tour;
}

std::string TourLine(struct soap* soap, const std::string& token) {
    for (const auto& line : Split(Sim(soap).Value("tour.list"), '\n')) {
        if (line.compare(0, token.size() + 1, token + "|") == 0) {
            return line;
        }
    }
    return std::string();
}

int NoTour(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:NoEntity", "No such preset tour", nullptr);
}

}  // namespace

int __tptz__CreatePresetTour(struct soap* soap, _tptz__CreatePresetTour*, _tptz__CreatePresetTourResponse& out) {
    int rc = Sim(soap).Enter(soap, "CreatePresetTour");
    if (rc != SOAP_OK) {
        return rc;
    }
    int n = Sim(soap).IntValue("tour.next", 1);
    Sim(soap).SetValue("tour.next", std::to_string(n + 1));
    out.PresetTourToken = "Tour_" + std::to_string(n);
    Sim(soap).AppendValue("tour.list", out.PresetTourToken + "|-|");
    return SOAP_OK;
}

int __tptz__GetPresetTours(struct soap* soap, _tptz__GetPresetTours*, _tptz__GetPresetToursResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetPresetTours");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& line : Split(Sim(soap).Value("tour.list"), '\n')) {
        out.PresetTour.push_back(MakeTour(soap, line));
    }
    return SOAP_OK;
}

int __tptz__GetPresetTour(struct soap* soap, _tptz__GetPresetTour* in, _tptz__GetPresetTourResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetPresetTour");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string line = TourLine(soap, in->PresetTourToken);
    if (line.empty()) {
        return NoTour(soap);
    }
    out.PresetTour = MakeTour(soap, line);
    return SOAP_OK;
}

int __tptz__ModifyPresetTour(struct soap* soap, _tptz__ModifyPresetTour* in, _tptz__ModifyPresetTourResponse&) {
    int rc = Sim(soap).Enter(soap, "ModifyPresetTour");
    if (rc != SOAP_OK) {
        return rc;
    }
    const tt__PresetTour* tour = in->PresetTour;
    if (tour == nullptr || tour->token == nullptr || TourLine(soap, *tour->token).empty()) {
        return NoTour(soap);
    }
    std::ostringstream spots;
    for (const tt__PTZPresetTourSpot* s : tour->TourSpot) {
        if (s == nullptr || s->PresetDetail == nullptr || s->PresetDetail->PresetToken == nullptr) {
            continue;
        }
        spots << *s->PresetDetail->PresetToken << ":";
        if (s->Speed != nullptr && s->Speed->PanTilt != nullptr) {
            spots << s->Speed->PanTilt->x;
            if (s->Speed->PanTilt->space != nullptr) {
                spots << "@" << *s->Speed->PanTilt->space;
            }
        } else {
            spots << "-";
        }
        spots << ":" << (s->StayTime == nullptr ? std::string("-") : std::to_string(*s->StayTime)) << ";";
    }
    std::string name = tour->Name == nullptr ? "-" : *tour->Name;
    Sim(soap).SetValue("tour.modified", name + "|" + spots.str());
    return SOAP_OK;
}

int __tptz__RemovePresetTour(struct soap* soap, _tptz__RemovePresetTour* in, _tptz__RemovePresetTourResponse&) {
    int rc = Sim(soap).Enter(soap, "RemovePresetTour");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string kept;
    bool found = false;
    for (const auto& line : Split(Sim(soap).Value("tour.list"), '\n')) {
        if (line.compare(0, in->PresetTourToken.size() + 1, in->PresetTourToken + "|") == 0) {
            found = true;
        } else {
            kept += line + "\n";
        }
    }
    if (!found) {
        return NoTour(soap);
    }
    Sim(soap).SetValue("tour.list", kept);
    return SOAP_OK;
}

int __tptz__OperatePresetTour(struct soap* soap, _tptz__OperatePresetTour* in, _tptz__OperatePresetTourResponse&) {
    int rc = Sim(soap).Enter(soap, "OperatePresetTour");
    if (rc != SOAP_OK) {
        return rc;
    }
    static const char* const kOps[] = {"Start", "Stop", "Pause", "Extended"};
    Sim(soap).SetValue("tour.op", in->PresetTourToken + ":" + kOps[static_cast<int>(in->Operation) & 3]);
    return SOAP_OK;
}

int __tptz__GetConfigurations(struct soap* soap, _tptz__GetConfigurations*, _tptz__GetConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string configs = Sim(soap).Value("ptz.configs", "PTZ_1:PTZNode_1");
    if (configs == "-") {
        return SOAP_OK;
    }
    std::istringstream in(configs);
    std::string entry;
    while (in >> entry) {
        std::vector<std::string> f = Split(entry, ':');
        f.resize(2);
        auto* c = soap_new_tt__PTZConfiguration(soap);
        c->token = f[0];
        c->Name = f[0];
        c->NodeToken = f[1];
        out.PTZConfiguration.push_back(c);
    }
    return SOAP_OK;
}

int __trt__AddPTZConfiguration(struct soap* soap, _trt__AddPTZConfiguration* in, _trt__AddPTZConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "AddPTZConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("ptz.added", in->ProfileToken + ":" + in->ConfigurationToken);
    return SOAP_OK;
}

int __tptz__GetNode(struct soap* soap, _tptz__GetNode* in, _tptz__GetNodeResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetNode");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.PTZNode = soap_new_tt__PTZNode(soap);
    out.PTZNode->token = in->NodeToken;
    out.PTZNode->MaximumNumberOfPresets = 64;
    out.PTZNode->HomeSupported = true;
    for (const auto& c : Split(Sim(soap).Value("ptz.aux"), '|')) {
        out.PTZNode->AuxiliaryCommands.push_back(c);
    }
    return SOAP_OK;
}

int __tptz__SendAuxiliaryCommand(struct soap* soap, _tptz__SendAuxiliaryCommand* in,
                                 _tptz__SendAuxiliaryCommandResponse& out) {
    int rc = Sim(soap).Enter(soap, "SendAuxiliaryCommand");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).AppendValue("ptz.aux_sent", in->AuxiliaryData);
    out.AuxiliaryResponse = "OK";
    return SOAP_OK;
}

int __tptz__GetStatus(struct soap* soap, _tptz__GetStatus*, _tptz__GetStatusResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetStatus");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.PTZStatus = soap_new_tt__PTZStatus(soap);
    out.PTZStatus->UtcTime = 1700000000;
    std::vector<std::string> move = Split(Sim(soap).Value("ptz.move", "IDLE,IDLE"), ',');
    move.resize(2);
    out.PTZStatus->MoveStatus = soap_new_tt__PTZMoveStatus(soap);
    auto state = [soap](const std::string& t) {
        auto* s = static_cast<tt__MoveStatus*>(soap_malloc(soap, sizeof(tt__MoveStatus)));
        *s = t == "MOVING" ? tt__MoveStatus__MOVING : t == "UNKNOWN" ? tt__MoveStatus__UNKNOWN : tt__MoveStatus__IDLE;
        return s;
    };
    out.PTZStatus->MoveStatus->PanTilt = state(move[0]);
    out.PTZStatus->MoveStatus->Zoom = state(move[1]);
    std::string pos = Sim(soap).Value("ptz.pos");
    if (!pos.empty()) {
        std::vector<std::string> p = Split(pos, ' ');
        out.PTZStatus->Position = soap_new_tt__PTZVector(soap);
        out.PTZStatus->Position->PanTilt = soap_new_tt__Vector2D(soap);
        out.PTZStatus->Position->PanTilt->x = static_cast<float>(atof(p[0].c_str()));
        out.PTZStatus->Position->PanTilt->y = p.size() > 1 ? static_cast<float>(atof(p[1].c_str())) : 0;
        if (p.size() > 2) {
            out.PTZStatus->Position->Zoom = soap_new_tt__Vector1D(soap);
            out.PTZStatus->Position->Zoom->x = static_cast<float>(atof(p[2].c_str()));
        }
    }
    return SOAP_OK;
}
