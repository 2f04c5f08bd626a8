// On-screen display: the camera's text overlays read, deleted and created.
#include <cmath>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const double kCorner = static_cast<double>(0.9f);

bool SamePrefix(const std::string& device, const char* text) {
    return strncmp(device.c_str(), text, device.size()) == 0 && strlen(text) >= device.size();
}

// ONVIF custom position (-1..1, Y up) to the adapter's (0..1, y down);
// false when the overlay has no custom vector.
bool CustomPosition(const tt__OSDPosConfiguration* pos, double& x, double& y) {
    if (pos == nullptr || pos->Type.compare(0, 6, "Custom") != 0 || pos->Pos == nullptr || pos->Pos->x == nullptr ||
        pos->Pos->y == nullptr) {
        return false;
    }
    x = (static_cast<double>(*pos->Pos->x) + 1) / 2;
    y = (1 - static_cast<double>(*pos->Pos->y)) / 2;
    return true;
}

void ReadPosition(const tt__OSDPosConfiguration* pos, double& x, double& y) {
    x = 0;
    y = 0;
    if (pos == nullptr || CustomPosition(pos, x, y)) {
        return;
    }
    const std::string& t = pos->Type;
    if (t.compare(0, 9, "UpperLeft") == 0) {
        x = 0;
        y = 0;
    } else if (t.compare(0, 10, "UpperRight") == 0) {
        x = kCorner;
    } else if (t.compare(0, 9, "LowerLeft") == 0) {
        y = kCorner;
    } else if (t.compare(0, 10, "LowerRight") == 0) {
        x = kCorner;
        y = kCorner;
    }
}

void CaptureColours(const std::vector<tt__OSDConfiguration*>& osds, _OSD_NAME_COLOR& c) {
    if (osds.empty() || osds[0] == nullptr || osds[0]->TextString == nullptr) {
        return;
    }
    const tt__OSDTextConfiguration* t = osds[0]->TextString;
    if (t->FontColor != nullptr && t->FontColor->Color != nullptr) {
        c.bFontSupport = true;
        c.fFontX = t->FontColor->Color->X;
        c.fFontY = t->FontColor->Color->Y;
        c.fFontZ = t->FontColor->Color->Z;
    }
    if (t->BackgroundColor != nullptr && t->BackgroundColor->Color != nullptr &&
        t->BackgroundColor->Transparent != nullptr) {
        c.bBackgroundSupport = true;
        c.fBackgroundX = t->BackgroundColor->Color->X;
        c.fBackgroundY = t->BackgroundColor->Color->Y;
        c.fBackgroundZ = t->BackgroundColor->Color->Z;
        c.nTransparent = *t->BackgroundColor->Transparent;
    }
    KEP_LOGLINE_INFO("Get OSDName Color",
                     "fFontX[%f], fFontY[%f], fFontZ[%f], fBackgroundX[%f], fBackgroundY[%f], fBackgroundZ[%f], "
                     "nTransparent[%d]",
                     static_cast<double>(c.fFontX), static_cast<double>(c.fFontY), static_cast<double>(c.fFontZ),
                     static_cast<double>(c.fBackgroundX), static_cast<double>(c.fBackgroundY),
                     static_cast<double>(c.fBackgroundZ), c.nTransparent);
}

}  // namespace

int COnvifSoap::GetOSDs(const std::string& strVideoSource, _PU_OSD_CONF_STRU_STRU& stOsdParam) {
    const char* title = "Onvif soap GetOSDs.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_CONFIG_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get OSD failed.";
    op.reportCode = KEP_VUZ_GET_OSD_ERROR;
    op.faultResult = KEP_VUZ_GET_OSD_ERROR;
    _trt__GetOSDs req;
    req.ConfigurationToken = &token;
    _trt__GetOSDsResponse rsp;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetOSDs(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO("Onvif soap getOSDs", "OSD num in STREAM_TYPE_REAL_MAIN is %d",
                             static_cast<int>(rsp.OSDs.size()));
            for (const tt__OSDConfiguration* osd : rsp.OSDs) {
                if (osd == nullptr || osd->Type != tt__OSDType__Text || osd->TextString == nullptr ||
                    osd->TextString->Type.empty()) {
                    continue;
                }
                const std::string& type = osd->TextString->Type;
                if (SamePrefix(type, "Plain")) {
                    if (osd->TextString->PlainText == nullptr) {
                        continue;
                    }
                    _OSD_NAME_INFO name{};
                    name.bOSDNameEnable = true;
                    name.strOSDNameText = *osd->TextString->PlainText;
                    ReadPosition(osd->Position, name.fTextX, name.fTextY);
                    stOsdParam.osdNameInfoList.push_back(name);
                } else if (SamePrefix(type, "Date") || SamePrefix(type, "Time") || SamePrefix(type, "DateAndTime")) {
                    _OSD_TIME_INFO time;
                    memset(&time, 0, sizeof(time));
                    KEP_LOGLINE_INFO(title, "Getting OSDTime.");
                    time.bOSDTimeEnable = true;
                    double x = 0;
                    double y = 0;
                    ReadPosition(osd->Position, x, y);
                    time.fTimeX = x;
                    time.fTimeY = y;
                    stOsdParam.osdTimeInfoList.push_back(time);
                }
            }
            return 0;
        });
    req.ConfigurationToken = nullptr;
    return r;
}

int COnvifSoap::DeleteOSD(char* strOSDToken) {
    if (strOSDToken == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Onvif app set OSD.", "Device[%s]'s onvif soap is null.", m_szIP);
        return KEP_NULL_POINTER;
    }
    KEP_LOGLINE_INFO("Onvif soap DeleteOSD called", "OSDToken[%s]", strOSDToken);
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap DeleteOSD.");
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK: Delete OSD failed.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _trt__DeleteOSD req;
    req.OSDToken = strOSDToken;
    _trt__DeleteOSDResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__DeleteOSD(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
}

int COnvifSoap::DelAllOSDs(const std::string& strVideoSource, _OSD_NAME_COLOR& OSDColor) {
    std::string token;
    int r = GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, VIDEO_SOURCE_CONFIG_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_WARN("Onvif soap get video encoder configuration options",
                         "Device[%s] get video encoder cfg token with stream type[%d] failed.", m_szIP, 0);
        return r;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap delete all OSDs when getting OSD failed.");
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _trt__GetOSDs req;
    req.ConfigurationToken = &token;
    _trt__GetOSDsResponse rsp;
    std::vector<std::string> tokens;
    r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetOSDs(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            CaptureColours(rsp.OSDs, OSDColor);
            for (const tt__OSDConfiguration* osd : rsp.OSDs) {
                if (osd != nullptr && !osd->token.empty()) {
                    tokens.push_back(osd->token);
                }
            }
            return 0;
        });
    req.ConfigurationToken = nullptr;
    if (r != 0) {
        return r;
    }
    for (auto& t : tokens) {
        r = DeleteOSD(&t[0]);
        if (r != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "Onvif delete OSD.", "Failed.");
            return r;
        }
    }
    return 0;
}

int COnvifSoap::DelOSDOptions(const std::string& strVideoSource, _PU_OSD_CONF_STRU_STRU& stOsdParam,
                              _OSD_NAME_COLOR& OSDColor) {
    const char* title = "Onvif soap DelOSDOptions.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_CONFIG_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK: Set OSD: Get OSD.";
    op.reportCode = KEP_VUZ_GET_OSD_ERROR;
    op.faultResult = KEP_VUZ_GET_OSD_ERROR;
    _trt__GetOSDs req;
    req.ConfigurationToken = &token;
    _trt__GetOSDsResponse rsp;
    // Token and plain text of each overlay to delete, in answer order; an
    // overlay without a token is marked by an empty token.
    std::vector<std::pair<std::string, std::string>> doomed;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetOSDs(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            CaptureColours(rsp.OSDs, OSDColor);
            for (const tt__OSDConfiguration* osd : rsp.OSDs) {
                if (osd == nullptr) {
                    continue;
                }
                const tt__OSDTextConfiguration* text = osd->TextString;
                bool plain = osd->Type == tt__OSDType__Text && text != nullptr && !text->Type.empty() &&
                             SamePrefix(text->Type, "Plain") && text->PlainText != nullptr;
                bool kept = false;
                if (plain && osd->Position != nullptr && !osd->Position->Type.empty()) {
                    double x = 0;
                    double y = 0;
                    if (!CustomPosition(osd->Position, x, y)) {
                        x = 0;
                        y = 0;
                    }
                    for (auto it = stOsdParam.osdNameInfoList.begin(); it != stOsdParam.osdNameInfoList.end(); ++it) {
                        if (!it->bOSDNameEnable) {
                            continue;
                        }
                        KEP_LOGLINE_INFO("DelOSDOptions", "OSDNameText[%s], fTextX[%f], fTextY[%f], xPos[%f], yPos[%f]",
                                         it->strOSDNameText.c_str(), it->fTextX, it->fTextY, x, y);
                        if (it->strOSDNameText == *text->PlainText && std::fabs(it->fTextX - x) < 0.005 &&
                            std::fabs(it->fTextY - y) < 0.005) {
                            KEP_LOGLINE_INFO("DelOSDOptions del plat OSDNameText", "%s", it->strOSDNameText.c_str());
                            stOsdParam.osdNameInfoList.erase(it);
                            kept = true;
                            break;
                        }
                    }
                }
                if (!kept) {
                    doomed.emplace_back(osd->token, plain ? *text->PlainText : std::string());
                }
            }
            return 0;
        });
    req.ConfigurationToken = nullptr;
    if (r != 0) {
        return r;
    }
    for (auto& d : doomed) {
        r = d.first.empty() ? DeleteOSD(nullptr) : DeleteOSD(&d.first[0]);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, "DelOSDOptions del osd failed,", "token[%s] OSDNameText[%s]", d.first.c_str(),
                              d.second.c_str());
            return r;
        }
    }
    return 0;
}

int COnvifSoap::CreateOSDs(const std::string& strVideoSource, const _PU_OSD_CONF_STRU_STRU& stOsdParam,
                           _OSD_NAME_COLOR& OSDColor) {
    const char* title = "Onvif soap CreateOSDs called";
    KEP_LOGLINE_INFO(title, "Onvif soap CreateOSDs called");
    std::string token;
    int r = GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, VIDEO_SOURCE_CONFIG_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_WARN("Onvif soap get video encoder configuration options",
                         "Device[%s] get video encoder cfg token with stream type[%d] failed.", m_szIP, 0);
        return r;
    }
    // One request object reused for every overlay of the call: a name
    // overlay carries the colours and formats a date-time overlay set before.
    tt__OSDConfiguration osd;
    tt__OSDTextConfiguration text;
    tt__OSDPosConfiguration pos;
    tt__Vector vec;
    tt__OSDColor font;
    tt__OSDColor background;
    tt__Color fontColor;
    tt__Color backgroundColor;
    std::string colorspace = "http://www.onvif.org/ver10/colorspace/YCbCr";
    std::string dateFormat = "yyyy-MM-dd";
    std::string timeFormat = "HH:mm:ss";
    std::string plainText;
    float x = 0;
    float y = 0;
    int transparent = 0;
    vec.x = &x;
    vec.y = &y;
    pos.Type = "Custom";
    pos.Pos = &vec;
    osd.VideoSourceConfigurationToken = token;
    osd.Type = tt__OSDType__Text;
    osd.Position = &pos;
    osd.TextString = &text;
    _trt__CreateOSD req;
    req.OSD = &osd;
    bool failed = false;
    for (const _OSD_TIME_INFO& t : stOsdParam.osdTimeInfoList) {
        if (!t.bOSDTimeEnable) {
            continue;
        }
        x = static_cast<float>(2 * t.fTimeX - 1);
        y = static_cast<float>(1 - 2 * t.fTimeY);
        if (OSDColor.bFontSupport) {
            fontColor.X = OSDColor.fFontX;
            fontColor.Y = OSDColor.fFontY;
            fontColor.Z = OSDColor.fFontZ;
            fontColor.Colorspace = &colorspace;
            font.Color = &fontColor;
            text.FontColor = &font;
        }
        if (OSDColor.bBackgroundSupport) {
            backgroundColor.X = OSDColor.fBackgroundX;
            backgroundColor.Y = OSDColor.fBackgroundY;
            backgroundColor.Z = OSDColor.fBackgroundZ;
            backgroundColor.Colorspace = &colorspace;
            transparent = OSDColor.nTransparent;
            background.Color = &backgroundColor;
            background.Transparent = &transparent;
            text.BackgroundColor = &background;
        }
        text.Type = "DateAndTime";
        text.DateFormat = &dateFormat;
        text.TimeFormat = &timeFormat;
        osd.token = "OSDTimeToken0";
        KEP_LOGLINE_INFO(title, "stream[%d], Set OSDTime", 0);
        KEP_LOGLINE_INFO("Set OSDTime Position", "fTimeX[%f], fTimeY[%f], xPos[%f], yPos[%f]", t.fTimeX, t.fTimeY,
                         static_cast<double>(x), static_cast<double>(y));
        SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap create OSD[DateAndTime].");
        op.report = SoapReport::Device;
        op.reportTitle = "OnvifSDK: Create OSD failed.";
        op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
        op.param = "DateFormat[yyyy-MM-dd], StreamNum[0]";
        _trt__CreateOSDResponse rsp;
        if (Call(
                op, [&](struct soap& ctx, const char* ep) { soap_call___trt__CreateOSD(&ctx, ep, "", &req, rsp); },
                [](struct soap&) -> int { return 0; }) != 0) {
            failed = true;
        }
    }
    for (const _OSD_NAME_INFO& n : stOsdParam.osdNameInfoList) {
        if (!n.bOSDNameEnable) {
            continue;
        }
        x = static_cast<float>(2 * n.fTextX - 1);
        y = static_cast<float>(1 - 2 * n.fTextY);
        text.Type = "Plain";
        plainText = n.strOSDNameText;
        text.PlainText = &plainText;
        osd.token = "OSDPlainToken0";
        KEP_LOGLINE_INFO(title, "stream[%d], Set OSDName", 0);
        KEP_LOGLINE_INFO("Set OSDName Position", "fTextX[%f], fTextY[%f], xPos[%f], yPos[%f]", n.fTextX, n.fTextY,
                         static_cast<double>(x), static_cast<double>(y));
        SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap create OSD[Plain].");
        op.report = SoapReport::Device;
        op.reportTitle = "OnvifSDK: Set OSD: Create OSD.";
        op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
        op.param = "PlainText[" + n.strOSDNameText + "]";
        _trt__CreateOSDResponse rsp;
        if (Call(
                op, [&](struct soap& ctx, const char* ep) { soap_call___trt__CreateOSD(&ctx, ep, "", &req, rsp); },
                [](struct soap&) -> int { return 0; }) != 0) {
            failed = true;
        }
    }
    // The request points into this frame: nothing of it is the context's.
    vec.x = vec.y = nullptr;
    pos.Pos = nullptr;
    font.Color = background.Color = nullptr;
    background.Transparent = nullptr;
    fontColor.Colorspace = backgroundColor.Colorspace = nullptr;
    text.FontColor = text.BackgroundColor = nullptr;
    text.DateFormat = text.TimeFormat = text.PlainText = nullptr;
    osd.Position = nullptr;
    osd.TextString = nullptr;
    req.OSD = nullptr;
    return failed ? KEP_VUZ_ONVIF_SOAP_OPER_FAIL : 0;
}

int COnvifSoap::SetOSD(const std::string& strVideoSource, const _PU_OSD_CONF_STRU_STRU& stOsdParam) {
    _PU_OSD_CONF_STRU_STRU work;
    work.strCameraCode = stOsdParam.strCameraCode;
    work.strDevCode = stOsdParam.strDevCode;
    work.osdTimeInfoList = stOsdParam.osdTimeInfoList;
    work.osdNameInfoList = stOsdParam.osdNameInfoList;
    _OSD_NAME_COLOR colours;
    int r = DelOSDOptions(strVideoSource, work, colours);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, "SetOSD failed.", "Del osd failed, Device[%s].", stOsdParam.strDevCode.c_str());
        return KEP_VUZ_SET_OSD_ERROR;
    }
    r = CreateOSDs(strVideoSource, work, colours);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, "SetOSD failed.", "Set osd failed, Device[%s].", stOsdParam.strDevCode.c_str());
        return KEP_VUZ_SET_OSD_ERROR;
    }
    return 0;
}
