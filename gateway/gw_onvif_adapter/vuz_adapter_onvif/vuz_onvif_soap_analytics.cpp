// Video analytics: the analytics configurations of the profiles, the
// modules and rules a device offers for an event topic, and their
// parameters.
#include <algorithm>
#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kAnaTitle = "Onvif soap video analytics.";

SoapOp AnaOp(_OnvifServiceType service, const char* title, SoapReport report, const char* reportTitle,
             const std::string& param) {
    SoapOp op(service, title);
    op.report = report;
    op.reportTitle = reportTitle;
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = param;
    return op;
}

// Copies at most 256 characters; with `whole` a longer text is refused.
bool Copy256(char (&field)[257], const std::string& text, bool whole) {
    if (whole && text.size() > 256) {
        return false;
    }
    memset(field, 0, sizeof(field));
    memcpy(field, text.data(), text.size() < 256 ? text.size() : 256);
    return true;
}

int ParseItems(const tt__ItemList* items, std::list<_ANALYTICS_SIMPLE_ITEM>& simple,
               std::list<_ANALYTICS_ELEMENT_ITEM>& elements, bool whole) {
    if (items == nullptr) {
        return 0;
    }
    elements.clear();
    for (const _tt__ItemList_ElementItem& e : items->ElementItem) {
        if (e.Name.empty() || e.__any == nullptr) {
            continue;
        }
        _ANALYTICS_ELEMENT_ITEM item;
        if (!Copy256(item.cElementItemName, e.Name, whole)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "strncpy_s to cElementItemName failed! return: %d", 1);
            return KEP_FAIL;
        }
        size_t len = strlen(e.__any);
        item.pElementItemValue = new (std::nothrow) char[len + 1];
        if (item.pElementItemValue == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Point stElementItem.pElementItemValue is null.",
                              "Make sure there is something wrong");
            return KEP_FAIL;
        }
        BP_MemInc(BP_MEM_ID_MAX);
        memcpy(item.pElementItemValue, e.__any, len + 1);
        elements.push_back(item);
    }
    if (whole) {
        KEP_LOGLINE_INFO(kAnaTitle, "elementItem size is %d", static_cast<int>(items->ElementItem.size()));
    }
    simple.clear();
    for (const _tt__ItemList_SimpleItem& s : items->SimpleItem) {
        if (s.Name.empty()) {
            continue;
        }
        _ANALYTICS_SIMPLE_ITEM item;
        if (!Copy256(item.cSimpleItemName, s.Name, whole)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "strncpy_s to cSimpleItemName failed! return: %d", 1);
            return KEP_FAIL;
        }
        if (!Copy256(item.cSimpleItemValue, s.Value, whole)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "strncpy_s to cSimpleItemValue failed! return: %d", 1);
            return KEP_FAIL;
        }
        simple.push_back(item);
    }
    return 0;
}

// The first description whose first message names the topic.
const tt__ConfigDescription* Matching(const std::vector<tt__ConfigDescription*>& descriptions, const char* topic) {
    for (const tt__ConfigDescription* d : descriptions) {
        if (d == nullptr || d->Messages.empty() || d->Messages[0] == nullptr ||
            d->Messages[0]->ParentTopic == nullptr || d->Name.empty()) {
            continue;
        }
        if (*d->Messages[0]->ParentTopic == topic) {
            return d;
        }
    }
    return nullptr;
}

}  // namespace

void ReleaseElementValues(std::list<CVideoAnalyticsPara>& records) {
    for (CVideoAnalyticsPara& r : records) {
        for (_ANALYTICS_ELEMENT_ITEM& e : r.listElementItem) {
            if (e.pElementItemValue != nullptr) {
                delete[] e.pElementItemValue;
                e.pElementItemValue = nullptr;
                BP_MemDec(BP_MEM_ID_MAX);
            }
        }
    }
}

int COnvifSoap::HandleGetVideoAnalyticsConfigurations(const std::string& strVideoSource, ONVIF_PROFILES& OnvifProfile) {
    int r = GetVideoAnalyticsConfigurations(OnvifProfile);
    if (r != KEP_VUZ_ONVIF_NO_CONF) {
        if (r == 0) {
            KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
        }
        return r;
    }
    ONVIF_CONFS_LIST compatible;
    r = GetCompatibleVideoAnalyticsConfigurations(strVideoSource, STREAM_TYPE_REAL_MAIN, compatible);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, kAnaTitle, "Get compatible video analytics configurations failed.");
        return r;
    }
    r = AddVideoAnalyticsConfiguration(strVideoSource, STREAM_TYPE_REAL_MAIN,
                                       compatible.empty() ? std::string() : compatible.front());
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, kAnaTitle, "Add video analytics configurations failed.");
        return r;
    }
    r = GetVideoAnalyticsConfigurations(OnvifProfile);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, kAnaTitle, "Get video analytics configurations failed.");
        return r;
    }
    KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::GetVideoAnalyticsConfigurations(ONVIF_PROFILES& OnvifProfile) {
    m_bIsSupportVideoAnalytics = false;
    m_bIsSupportRuleEngine = false;
    _trt__GetVideoAnalyticsConfigurations req;
    _trt__GetVideoAnalyticsConfigurationsResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, kAnaTitle),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoAnalyticsConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Configurations.empty()) {
                KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_NO_CONF, kAnaTitle, "Have no video analytics configurations.");
                return KEP_VUZ_ONVIF_NO_CONF;
            }
            size_t pairs = std::min(OnvifProfile.size(), rsp.Configurations.size());
            for (size_t i = 0; i < pairs; ++i) {
                const tt__VideoAnalyticsConfiguration* c = rsp.Configurations[i];
                if (c == nullptr || OnvifProfile[i] == nullptr) {
                    continue;
                }
                if (!c->token.empty()) {
                    OnvifProfile[i]->mapCfgToken.bind(VIDEO_ANALYTICS_CONFIG_TOKEN, c->token);
                }
                if (c->RuleEngineConfiguration != nullptr) {
                    if (c->RuleEngineConfiguration->Rule.empty()) {
                        memset(m_AnalysisRuleNames[0], 0, sizeof(m_AnalysisRuleNames[0]));
                    } else {
                        for (const tt__Config* rule : c->RuleEngineConfiguration->Rule) {
                            if (rule != nullptr && !rule->Name.empty()) {
                                memset(m_AnalysisRuleNames[0], 0, sizeof(m_AnalysisRuleNames[0]));
                                KEP_SNPRINTF(m_AnalysisRuleNames[0], sizeof(m_AnalysisRuleNames[0]), 64, "%s",
                                             rule->Name.c_str());
                                break;
                            }
                        }
                    }
                }
            }
            m_bIsSupportVideoAnalytics = true;
            KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::GetCompatibleVideoAnalyticsConfigurations(const std::string& strVideoSource,
                                                          STREAM_TYPE_EX enStreamType,
                                                          ONVIF_CONFS_LIST& CompVideoAnaCfgs) {
    std::string token;
    if (GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token) != 0) {
        return KEP_FAIL;
    }
    _trt__GetCompatibleVideoAnalyticsConfigurations req;
    req.ProfileToken = token;
    _trt__GetCompatibleVideoAnalyticsConfigurationsResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, kAnaTitle),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetCompatibleVideoAnalyticsConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            for (const tt__VideoAnalyticsConfiguration* c : rsp.Configurations) {
                if (c != nullptr && !c->token.empty()) {
                    CompVideoAnaCfgs.push_back(c->token);
                }
            }
            return 0;
        });
}

int COnvifSoap::AddVideoAnalyticsConfiguration(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType,
                                               const std::string& strVideoAnaCfgToken) {
    std::string token;
    if (GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Get token fail.");
        return KEP_FAIL;
    }
    _trt__AddVideoAnalyticsConfiguration req;
    req.ProfileToken = token;
    req.ConfigurationToken = strVideoAnaCfgToken;
    _trt__AddVideoAnalyticsConfigurationResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, kAnaTitle),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__AddVideoAnalyticsConfiguration(&ctx, ep, "", &req, rsp);
        },
        [](struct soap&) -> int { return 0; });
}

bool COnvifSoap::IsSupportAnalyticsConfiguration(const std::string& strConfigurationToken) {
    _trt__GetVideoAnalyticsConfiguration req;
    req.ConfigurationToken = strConfigurationToken;
    _trt__GetVideoAnalyticsConfigurationResponse rsp;
    bool supported = false;
    (void)Call(
        AnaOp(ONVIF_SERVICE_MEDIA, kAnaTitle, SoapReport::Link, "OnvifSDK: Get Video Analytics Configuration",
              "soap info[" + toString() + "]"),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoAnalyticsConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            supported = rsp.Configuration != nullptr;
            KEP_LOGLINE_INFO(kAnaTitle, "Support analytics configuration bSupportAnalytics[%d]", supported ? 1 : 0);
            return 0;
        });
    return supported;
}

bool COnvifSoap::IsSupportModuleTopic(const char* pParentTopic, const std::string& strConfigurationToken,
                                      std::string& strSupportModuleName) {
    if (pParentTopic == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Parent topic is null.");
        return false;
    }
    _tan__GetSupportedAnalyticsModules req;
    req.ConfigurationToken = strConfigurationToken;
    _tan__GetSupportedAnalyticsModulesResponse rsp;
    bool found = false;
    (void)Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Device, "OnvifSDK : Get Supported Analytics Modules",
              "soap info[" + toString() + "]"),
        [&](struct soap& ctx, const char* ep) {
            soap_call___tan__GetSupportedAnalyticsModules(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.SupportedAnalyticsModules != nullptr) {
                const tt__ConfigDescription* d =
                    Matching(rsp.SupportedAnalyticsModules->AnalyticsModuleDescription, pParentTopic);
                if (d != nullptr) {
                    strSupportModuleName = d->Name.substr(0, 256);
                    found = true;
                }
            }
            return 0;
        });
    return found;
}

bool COnvifSoap::IsSupportRulesTopic(const char* pParentTopic, const std::string& strConfigurationToken,
                                     std::string& strSupportRuleName) {
    if (pParentTopic == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Parent topic is null.");
        return false;
    }
    _tan__GetSupportedRules req;
    req.ConfigurationToken = strConfigurationToken;
    _tan__GetSupportedRulesResponse rsp;
    bool found = false;
    (void)Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Device, "OnvifSDK : Get Supported Rules",
              "endpoint[" + GetServiceEndPoint(ONVIF_SERVICE_ANALYTICS) + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__GetSupportedRules(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.SupportedRules != nullptr) {
                const tt__ConfigDescription* d = Matching(rsp.SupportedRules->RuleDescription, pParentTopic);
                if (d != nullptr) {
                    strSupportRuleName = d->Name;
                    found = true;
                }
            }
            return 0;
        });
    return found;
}

int COnvifSoap::GetVideoAnalyticsRules(const std::string& strVideoSource, const char* pParentTopic,
                                       std::list<CVideoAnalyticsPara>& listVideoAnalytics) {
    std::string token;
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, VIDEO_ANALYTICS_CONFIG_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Get video analytics rules fail");
        return KEP_FAIL;
    }
    if (!IsSupportAnalyticsConfiguration(token)) {
        KEP_LOGLINE_INFO(kAnaTitle, "Onvif soap video analytics not support.");
        return 0;
    }
    _OnvifCapabilities caps;
    GetCapabilities(caps);
    int modules = 0;
    int rules = 0;
    std::string moduleType;
    if (caps.Analytics.AnalyticsModuleSupport && IsSupportModuleTopic(pParentTopic, token, moduleType) &&
        !moduleType.empty()) {
        modules = GetAnalyticsModulesPara(token, moduleType, listVideoAnalytics);
        if (modules != 0) {
            KEP_LOGLINE_ERROR(modules, kAnaTitle, "Get analytics modules para end fail");
        }
    }
    std::string ruleType;
    if (caps.Analytics.RuleSupport && IsSupportRulesTopic(pParentTopic, token, ruleType) && !ruleType.empty()) {
        rules = GetAnalyticsRulesPara(token, ruleType, listVideoAnalytics);
        if (rules != 0) {
            KEP_LOGLINE_ERROR(rules, kAnaTitle, "Onvif get analytics rules para fail");
        }
    }
    if (modules != 0 && rules != 0) {
        KEP_LOGLINE_ERROR(modules, kAnaTitle, "Modules and rules para end fail");
        return modules;
    }
    return 0;
}

int COnvifSoap::GetAnalyticsModulesPara(const std::string& strConfigurationToken,
                                        const std::string& strSupportModuleName,
                                        std::list<CVideoAnalyticsPara>& listVideoAnalyticsPara) {
    _tan__GetAnalyticsModules req;
    req.ConfigurationToken = strConfigurationToken;
    _tan__GetAnalyticsModulesResponse rsp;
    return Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Link,
              "OnvifSDK : Get Motion Detection: Get Analytics Modules",
              "ConfigurationToken[" + strConfigurationToken + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__GetAnalyticsModules(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            for (const tt__Config* m : rsp.AnalyticsModule) {
                if (m == nullptr || m->Type.empty() || m->Type != strSupportModuleName) {
                    continue;
                }
                CVideoAnalyticsPara rec;
                rec.m_uiType = 1;
                (void)ParseAnalyticsModulesPara(m->Parameters, rec.listSimpleItem, rec.listElementItem);
                listVideoAnalyticsPara.push_back(rec);
            }
            KEP_LOGLINE_INFO(kAnaTitle, "Video analytics para size[%lu].",
                             static_cast<unsigned long>(listVideoAnalyticsPara.size()));
            return 0;
        });
}

int COnvifSoap::GetAnalyticsRulesPara(const std::string& strConfigurationToken, const std::string& strSupportRulesName,
                                      std::list<CVideoAnalyticsPara>& listVideoAnalyticsPara) {
    _tan__GetRules req;
    req.ConfigurationToken = strConfigurationToken;
    _tan__GetRulesResponse rsp;
    return Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Link, "OnvifSDK : Get Motion Detection: Get Rules", ""),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__GetRules(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            for (const tt__Config* r : rsp.Rule) {
                if (r == nullptr || r->Type.empty() || r->Type != strSupportRulesName) {
                    continue;
                }
                CVideoAnalyticsPara rec;
                rec.m_uiType = 0;
                (void)ParseAnalyticsRulesPara(r->Parameters, rec.listSimpleItem, rec.listElementItem);
                listVideoAnalyticsPara.push_back(rec);
            }
            KEP_LOGLINE_INFO(kAnaTitle, "Video analytics para size[%lu]",
                             static_cast<unsigned long>(listVideoAnalyticsPara.size()));
            return 0;
        });
}

int COnvifSoap::ParseAnalyticsModulesPara(const tt__ItemList* ptt_ItemList,
                                          std::list<_ANALYTICS_SIMPLE_ITEM>& listSimpleItem,
                                          std::list<_ANALYTICS_ELEMENT_ITEM>& listElementItem) {
    return ParseItems(ptt_ItemList, listSimpleItem, listElementItem, false);
}

int COnvifSoap::ParseAnalyticsRulesPara(const tt__ItemList* ptt_ItemList,
                                        std::list<_ANALYTICS_SIMPLE_ITEM>& listSimpleItem,
                                        std::list<_ANALYTICS_ELEMENT_ITEM>& listElementItem) {
    return ParseItems(ptt_ItemList, listSimpleItem, listElementItem, true);
}

int COnvifSoap::GetAnalyticsModules(const std::string& strVideoAnalyticConfigToken,
                                    const std::string& strSupportModulesName, std::list<std::string>& listModulesName) {
    _tan__GetAnalyticsModules req;
    req.ConfigurationToken = strVideoAnalyticConfigToken;
    _tan__GetAnalyticsModulesResponse rsp;
    return Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Device, "OnvifSDK: Set Hide Alarm: Get Analytics Modules",
              "ConfigurationToken[" + strVideoAnalyticConfigToken + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__GetAnalyticsModules(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            for (const tt__Config* m : rsp.AnalyticsModule) {
                if (m != nullptr && m->Type == strSupportModulesName && !m->Name.empty()) {
                    listModulesName.push_back(m->Name);
                }
            }
            return 0;
        });
}

int COnvifSoap::GetAnalyticsRules(const std::string& strVideoAnalyticConfigToken, const std::string& strSupportRuleName,
                                  std::list<std::string>& listRulesName) {
    _tan__GetRules req;
    req.ConfigurationToken = strVideoAnalyticConfigToken;
    _tan__GetRulesResponse rsp;
    return Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Device, "OnvifSDK: Set Hide Alarm: Get Rules",
              "ConfigurationToken[" + strVideoAnalyticConfigToken + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__GetRules(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            for (const tt__Config* r : rsp.Rule) {
                if (r != nullptr && r->Type == strSupportRuleName && !r->Name.empty()) {
                    listRulesName.push_back(r->Name);
                }
            }
            return 0;
        });
}

// ---------------------------------------------------------------- writing

int COnvifSoap::SetVideoAnalyticsConfigurations(const std::string& strVideoSource, const char* pParentTopic,
                                                std::list<CVideoAnalyticsPara>& listVideoAnalytics) {
    if (pParentTopic == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Parent topic is null.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO(kAnaTitle, "Parent topic is [%s].", pParentTopic);
    std::string token;
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, VIDEO_ANALYTICS_CONFIG_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Get token fail.");
        return KEP_FAIL;
    }
    if (!IsSupportAnalyticsConfiguration(token)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "Onvif soap not support video analytics.",
                          "Set video analytics configurations fail.");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    _OnvifCapabilities caps;
    GetCapabilities(caps);
    if (caps.Analytics.AnalyticsModuleSupport) {
        int r = SetVideoAnalyticsModulesConfigurations(token, pParentTopic, listVideoAnalytics);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, kAnaTitle, "Set video vnalytics modules configurations.");
        }
    }
    if (caps.Analytics.RuleSupport) {
        int r = SetVideoAnalyticsRulesConfigurations(token, pParentTopic, listVideoAnalytics);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, kAnaTitle, "Set video analytics rules configurations0.");
            return r;
        }
    }
    KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::SetVideoAnalyticsModulesConfigurations(const std::string& strVideoAnalyticConfigToken,
                                                       const char* pParentTopic,
                                                       std::list<CVideoAnalyticsPara>& listVideoAnalytics) {
    if (pParentTopic == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Parent topic is null.");
        return KEP_FAIL;
    }
    std::string type;
    if (!IsSupportModuleTopic(pParentTopic, strVideoAnalyticConfigToken, type) || type.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "Onvif soap not support video analytics modules.",
                          "Continue get analytics rules.");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    for (CVideoAnalyticsPara& rec : listVideoAnalytics) {
        rec.strModuleType = type;
    }
    std::list<std::string> names;
    int r = GetAnalyticsModules(strVideoAnalyticConfigToken, type, names);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, kAnaTitle, "Get analytics modules.");
        return r;
    }
    if (names.size() == 1 && ModifyAnalyticsMoules(strVideoAnalyticConfigToken, listVideoAnalytics) == 0) {
        KEP_LOGLINE_INFO(kAnaTitle, "Modify analytics modules success.");
        return 0;
    }
    if (!names.empty()) {
        (void)DeleteAnalyticsModules(strVideoAnalyticConfigToken, type, names);
    }
    (void)CreateAnalyticsModules(strVideoAnalyticConfigToken, listVideoAnalytics);
    return 0;
}

int COnvifSoap::SetVideoAnalyticsRulesConfigurations(const std::string& strVideoAnalyticConfigToken,
                                                     const char* pParentTopic,
                                                     std::list<CVideoAnalyticsPara>& listVideoAnalytics) {
    if (pParentTopic == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "Parent topic is null.");
        return KEP_FAIL;
    }
    std::string type;
    if (!IsSupportRulesTopic(pParentTopic, strVideoAnalyticConfigToken, type) || type.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "Onvif soap not support video analytics rules.", "%s", "");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    for (CVideoAnalyticsPara& rec : listVideoAnalytics) {
        rec.strRuleType = type;
    }
    std::list<std::string> names;
    int r = GetAnalyticsRules(strVideoAnalyticConfigToken, type, names);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, kAnaTitle, "Get analytics rules fail.");
        return r;
    }
    KEP_LOGLINE_INFO(kAnaTitle, "Rule name size [%lu].", static_cast<unsigned long>(names.size()));
    if (names.size() == 1 && ModifyAnalyticsRules(strVideoAnalyticConfigToken, listVideoAnalytics) == 0) {
        KEP_LOGLINE_INFO(kAnaTitle, "Modify analytics rules succeed.");
        return 0;
    }
    if (!names.empty()) {
        r = DeleteAnalyticsRules(strVideoAnalyticConfigToken, type, names);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, kAnaTitle, "Delete analytics rules fail.");
            return r;
        }
    }
    r = CreateAnalyticsRules(strVideoAnalyticConfigToken, listVideoAnalytics);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, kAnaTitle, "Create analytics rules fail.");
        return r;
    }
    return 0;
}

int COnvifSoap::ModifyAnalyticsMoules(const std::string& strConfigurationToken,
                                      std::list<CVideoAnalyticsPara>& listVideoAnalytics) {
    return ModifyAnalyticsInPlace(strConfigurationToken, listVideoAnalytics, true);
}

int COnvifSoap::ModifyAnalyticsRules(const std::string& strConfigurationToken,
                                     std::list<CVideoAnalyticsPara>& listVideoAnalytics) {
    return ModifyAnalyticsInPlace(strConfigurationToken, listVideoAnalytics, false);
}

int COnvifSoap::ModifyAnalyticsInPlace(const std::string& strConfigurationToken,
                                       std::list<CVideoAnalyticsPara>& listVideoAnalytics, bool modules) {
    const CVideoAnalyticsPara* record = nullptr;
    for (const CVideoAnalyticsPara& rec : listVideoAnalytics) {
        if (rec.m_uiType == (modules ? 1u : 0u)) {
            record = &rec;
            break;
        }
    }
    if (record == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle,
                          modules ? "There is no module find in list video analytics."
                                  : "There is no rules find in ist video analytics.");
        return KEP_FAIL;
    }
    const std::string& type = modules ? record->strModuleType : record->strRuleType;
    // The device's instance (in the reading context) is changed and sent back
    // while that context lives.
    auto change = [&](std::vector<tt__Config*>& instances, struct soap& ctx) -> tt__Config* {
        for (tt__Config* c : instances) {
            if (c == nullptr || c->Type != type) {
                continue;
            }
            if (c->Parameters == nullptr) {
                return nullptr;
            }
            for (const _ANALYTICS_SIMPLE_ITEM& item : record->listSimpleItem) {
                for (_tt__ItemList_SimpleItem& s : c->Parameters->SimpleItem) {
                    if (!s.Name.empty() && strncmp(s.Name.c_str(), item.cSimpleItemName, 257) == 0) {
                        s.Value = item.cSimpleItemValue;
                        break;
                    }
                }
            }
            for (const _ANALYTICS_ELEMENT_ITEM& item : record->listElementItem) {
                for (_tt__ItemList_ElementItem& e : c->Parameters->ElementItem) {
                    if (!e.Name.empty() && strncmp(e.Name.c_str(), item.cElementItemName, 257) == 0) {
                        e.__any = soap_strdup(&ctx, item.pElementItemValue == nullptr ? "" : item.pElementItemValue);
                        break;
                    }
                }
            }
            return c;
        }
        return nullptr;
    };
    const char* missing = modules ? "Analytics module is null" : "Rules is null";
    if (modules) {
        _tan__GetAnalyticsModules req;
        req.ConfigurationToken = strConfigurationToken;
        _tan__GetAnalyticsModulesResponse rsp;
        return Call(
            SoapOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle),
            [&](struct soap& ctx, const char* ep) { soap_call___tan__GetAnalyticsModules(&ctx, ep, "", &req, rsp); },
            [&](struct soap& ctx) -> int {
                tt__Config* changed = change(rsp.AnalyticsModule, ctx);
                if (changed == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "%s", missing);
                    return KEP_FAIL;
                }
                _tan__ModifyAnalyticsModules set;
                set.ConfigurationToken = strConfigurationToken;
                set.AnalyticsModule.push_back(changed);
                _tan__ModifyAnalyticsModulesResponse done;
                return Call(
                    SoapOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle),
                    [&](struct soap& c, const char* ep) {
                        soap_call___tan__ModifyAnalyticsModules(&c, ep, "", &set, done);
                    },
                    [&](struct soap&) -> int {
                        KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
                        return 0;
                    });
            });
    }
    _tan__GetRules req;
    req.ConfigurationToken = strConfigurationToken;
    _tan__GetRulesResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__GetRules(&ctx, ep, "", &req, rsp); },
        [&](struct soap& ctx) -> int {
            tt__Config* changed = change(rsp.Rule, ctx);
            if (changed == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kAnaTitle, "%s", missing);
                return KEP_FAIL;
            }
            _tan__ModifyRules set;
            set.ConfigurationToken = strConfigurationToken;
            set.Rule.push_back(changed);
            _tan__ModifyRulesResponse done;
            return Call(
                SoapOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle),
                [&](struct soap& c, const char* ep) { soap_call___tan__ModifyRules(&c, ep, "", &set, done); },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
                    return 0;
                });
        });
}

int COnvifSoap::DeleteAnalyticsRules(const std::string& strVideoAnalyticConfigToken, const std::string&,
                                     std::list<std::string>& listRulesName) {
    if (listRulesName.empty()) {
        KEP_LOGLINE_INFO(kAnaTitle, "No rule exist, no need to delete.");
        return 0;
    }
    _tan__DeleteRules req;
    req.ConfigurationToken = strVideoAnalyticConfigToken;
    for (const std::string& name : listRulesName) {
        KEP_LOGLINE_INFO(kAnaTitle, "Rule name is [%s].", name.c_str());
        req.RuleName.push_back(name);
    }
    size_t count = listRulesName.size();
    listRulesName.clear();
    _tan__DeleteRulesResponse rsp;
    return Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Device, "OnvifSDK: Set Video Analytics: Delete Rules.",
              "ConfigurationToken[" + strVideoAnalyticConfigToken + "], sizeRuleName[" + std::to_string(count) + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tan__DeleteRules(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(kAnaTitle, "Delete analytic hide rules succeed.");
            return 0;
        });
}

int COnvifSoap::CreateAnalyticsRules(const std::string& strConfigurationToken,
                                     std::list<CVideoAnalyticsPara> listVideoAnalyticsPara) {
    KEP_LOGLINE_INFO(kAnaTitle, "Before clean, rules count[%lu].",
                     static_cast<unsigned long>(listVideoAnalyticsPara.size()));
    listVideoAnalyticsPara.remove_if([](const CVideoAnalyticsPara& r) {
        KEP_LOGLINE_INFO(kAnaTitle, "Rule type is [%u]", r.m_uiType);
        return r.m_uiType != 0;
    });
    if (listVideoAnalyticsPara.empty()) {
        KEP_LOGLINE_INFO(kAnaTitle, "No need create.");
        return 0;
    }
    KEP_LOGLINE_INFO(kAnaTitle, "All valid rules cout is[%lu].",
                     static_cast<unsigned long>(listVideoAnalyticsPara.size()));
    _tan__CreateRules req;
    req.ConfigurationToken = strConfigurationToken;
    _tan__CreateRulesResponse rsp;
    return Call(
        AnaOp(ONVIF_SERVICE_ANALYTICS, kAnaTitle, SoapReport::Device, "OnvifSDK: Set Video Analytics: Create Rules.",
              "ConfigurationToken[" + strConfigurationToken + "], sizeRule[" +
                  std::to_string(listVideoAnalyticsPara.size()) + "]"),
        [&](struct soap& ctx, const char* ep) {
            // The request objects live in the call's context and go with it.
            for (const CVideoAnalyticsPara& r : listVideoAnalyticsPara) {
                tt__Config* rule = soap_new_tt__Config(&ctx);
                rule->Type = r.strRuleType;
                rule->Name = r.strRuleName;
                rule->Parameters = soap_new_tt__ItemList(&ctx);
                KEP_LOGLINE_INFO(kAnaTitle, "Rule type[%s], rule name[%s].", rule->Type.c_str(), rule->Name.c_str());
                for (const _ANALYTICS_SIMPLE_ITEM& s : r.listSimpleItem) {
                    _tt__ItemList_SimpleItem item;
                    item.Name = s.cSimpleItemName;
                    item.Value = s.cSimpleItemValue;
                    rule->Parameters->SimpleItem.push_back(item);
                }
                for (const _ANALYTICS_ELEMENT_ITEM& e : r.listElementItem) {
                    _tt__ItemList_ElementItem item;
                    item.Name = e.cElementItemName;
                    item.__any = soap_strdup(&ctx, e.pElementItemValue == nullptr ? "" : e.pElementItemValue);
                    rule->Parameters->ElementItem.push_back(item);
                }
                req.Rule.push_back(rule);
            }
            soap_call___tan__CreateRules(&ctx, ep, "", &req, rsp);
            req.Rule.clear();
        },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(kAnaTitle, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}
