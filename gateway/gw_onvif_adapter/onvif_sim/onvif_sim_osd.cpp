// On-screen display overlays. "osd.list" holds the camera's overlays, one
// per line: "token|texttype|plain|postype|x|y|font|background" where
// texttype "Image" makes an image overlay, an empty plain or x/y leaves
// them out, font is "X,Y,Z" and background "X,Y,Z,T" (empty: none).
// CreateOSD appends a line with the token "OSD_<n>" and logs the request to
// "osd.created" ("texttype|plain|x|y|font|background|dateformat" per line);
// "osd.fail_text" makes the creation of that plain text fail; DeleteOSD
// removes the line.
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

float* Float(struct soap* soap, const std::string& text) {
    float* p = static_cast<float*>(soap_malloc(soap, sizeof(float)));
    *p = static_cast<float>(atof(text.c_str()));
    return p;
}

tt__OSDColor* Colour(struct soap* soap, const std::string& fields) {
    std::vector<std::string> v = Split(fields, ',');
    if (v.size() < 3) {
        return nullptr;
    }
    auto* c = soap_new_tt__OSDColor(soap);
    c->Color = soap_new_tt__Color(soap);
    c->Color->X = static_cast<float>(atof(v[0].c_str()));
    c->Color->Y = static_cast<float>(atof(v[1].c_str()));
    c->Color->Z = static_cast<float>(atof(v[2].c_str()));
    if (v.size() > 3) {
        c->Transparent = soap_new_int(soap);
        *c->Transparent = atoi(v[3].c_str());
    }
    return c;
}

std::string ColourText(const tt__OSDColor* c) {
    if (c == nullptr || c->Color == nullptr) {
        return "";
    }
    std::ostringstream out;
    out << c->Color->X << "," << c->Color->Y << "," << c->Color->Z;
    if (c->Transparent != nullptr) {
        out << "," << *c->Transparent;
    }
    return out.str();
}

}  // namespace

int __trt__GetOSDs(struct soap* soap, _trt__GetOSDs*, _trt__GetOSDsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetOSDs");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& line : Split(Sim(soap).Value("osd.list"), '\n')) {
        std::vector<std::string> f = Split(line, '|');
        f.resize(8);
        auto* osd = soap_new_tt__OSDConfiguration(soap);
        osd->token = f[0];
        osd->VideoSourceConfigurationToken = "VSC_VideoSource_1";
        osd->Position = soap_new_tt__OSDPosConfiguration(soap);
        osd->Position->Type = f[3];
        if (!f[4].empty() && !f[5].empty()) {
            osd->Position->Pos = soap_new_tt__Vector(soap);
            osd->Position->Pos->x = Float(soap, f[4]);
            osd->Position->Pos->y = Float(soap, f[5]);
        }
        if (f[1] == "Image") {
            osd->Type = tt__OSDType__Image;
        } else {
            osd->Type = tt__OSDType__Text;
            osd->TextString = soap_new_tt__OSDTextConfiguration(soap);
            osd->TextString->Type = f[1];
            if (!f[2].empty()) {
                osd->TextString->PlainText = soap_new_std__string(soap);
                *osd->TextString->PlainText = f[2];
            }
            osd->TextString->FontColor = Colour(soap, f[6]);
            osd->TextString->BackgroundColor = Colour(soap, f[7]);
        }
        out.OSDs.push_back(osd);
    }
    return SOAP_OK;
}

int __trt__CreateOSD(struct soap* soap, _trt__CreateOSD* in, _trt__CreateOSDResponse& out) {
    int rc = Sim(soap).Enter(soap, "CreateOSD");
    if (rc != SOAP_OK) {
        return rc;
    }
    const tt__OSDConfiguration* osd = in->OSD;
    if (osd == nullptr || osd->TextString == nullptr) {
        return soap_sender_fault(soap, "No text", nullptr);
    }
    const tt__OSDTextConfiguration* t = osd->TextString;
    std::string plain = t->PlainText == nullptr ? "" : *t->PlainText;
    std::string x;
    std::string y;
    if (osd->Position != nullptr && osd->Position->Pos != nullptr && osd->Position->Pos->x != nullptr &&
        osd->Position->Pos->y != nullptr) {
        std::ostringstream ox;
        std::ostringstream oy;
        ox << *osd->Position->Pos->x;
        oy << *osd->Position->Pos->y;
        x = ox.str();
        y = oy.str();
    }
    Sim(soap).AppendValue("osd.created", t->Type + "|" + plain + "|" + x + "|" + y + "|" + ColourText(t->FontColor) +
                                             "|" + ColourText(t->BackgroundColor) + "|" +
                                             (t->DateFormat == nullptr ? "" : *t->DateFormat));
    if (!plain.empty() && plain == Sim(soap).Value("osd.fail_text")) {
        return soap_receiver_fault(soap, "Too many overlays", nullptr);
    }
    int n = Sim(soap).IntValue("osd.next", 1);
    Sim(soap).SetValue("osd.next", std::to_string(n + 1));
    out.OSDToken = "OSD_" + std::to_string(n);
    Sim(soap).AppendValue("osd.list", out.OSDToken + "|" + t->Type + "|" + plain + "|Custom|" + x + "|" + y + "||");
    return SOAP_OK;
}

int __trt__DeleteOSD(struct soap* soap, _trt__DeleteOSD* in, _trt__DeleteOSDResponse&) {
    int rc = Sim(soap).Enter(soap, "DeleteOSD");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string kept;
    bool found = false;
    for (const auto& line : Split(Sim(soap).Value("osd.list"), '\n')) {
        if (line.compare(0, in->OSDToken.size() + 1, in->OSDToken + "|") == 0) {
            found = true;
            continue;
        }
        kept += line + "\n";
    }
    if (!found) {
        return soap_sender_fault_subcode(soap, "ter:NoConfig", "The requested OSD does not exist", nullptr);
    }
    Sim(soap).SetValue("osd.list", kept);
    Sim(soap).AppendValue("osd.deleted", in->OSDToken);
    return SOAP_OK;
}
