// Video analytics. Values read: "an.configs" (configurations, one per line
// "token|rule names separated by ," with "-" for a rule engine without
// rules and an empty part for none), "an.compatible" (tokens, space
// separated), "an.module_types" / "an.rule_types" (supported descriptions,
// one per line "name|first parent topic|second parent topic"),
// "an.modules" / "an.rules" (instances, one per line
// "name|type|simple items k=v&k=v|element items k=<xml>&k=<xml>").
// Written: "an.added" ("<profile>:<configuration>").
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

tt__VideoAnalyticsConfiguration* MakeConfig(struct soap* soap, const std::string& line) {
    std::vector<std::string> f = Split(line, '|');
    f.resize(2);
    auto* c = soap_new_tt__VideoAnalyticsConfiguration(soap);
    c->token = f[0];
    c->Name = f[0];
    c->UseCount = 1;
    if (!f[1].empty()) {
        c->RuleEngineConfiguration = soap_new_tt__RuleEngineConfiguration(soap);
        if (f[1] != "-") {
            for (const auto& name : Split(f[1], ',')) {
                auto* rule = soap_new_tt__Config(soap);
                rule->Name = name;
                rule->Type = "tt:CellMotionDetector";
                rule->Parameters = soap_new_tt__ItemList(soap);
                c->RuleEngineConfiguration->Rule.push_back(rule);
            }
        }
    }
    return c;
}

std::vector<tt__Config*> Instances(struct soap* soap, const char* key) {
    std::vector<tt__Config*> out;
    for (const auto& line : Split(Sim(soap).Value(key), '\n')) {
        std::vector<std::string> f = Split(line, '|');
        f.resize(4);
        auto* c = soap_new_tt__Config(soap);
        c->Name = f[0];
        c->Type = f[1];
        c->Parameters = soap_new_tt__ItemList(soap);
        for (const auto& kv : Split(f[2], '&')) {
            size_t eq = kv.find('=');
            _tt__ItemList_SimpleItem item;
            item.Name = kv.substr(0, eq);
            item.Value = eq == std::string::npos ? "" : kv.substr(eq + 1);
            c->Parameters->SimpleItem.push_back(item);
        }
        for (const auto& kv : Split(f[3], '&')) {
            size_t eq = kv.find('=');
            _tt__ItemList_ElementItem item;
            item.Name = kv.substr(0, eq);
            item.__any = soap_strdup(soap, eq == std::string::npos ? "" : kv.c_str() + eq + 1);
            c->Parameters->ElementItem.push_back(item);
        }
        out.push_back(c);
    }
    return out;
}

std::vector<tt__ConfigDescription*> Descriptions(struct soap* soap, const char* key) {
    std::vector<tt__ConfigDescription*> out;
    for (const auto& line : Split(Sim(soap).Value(key), '\n')) {
        std::vector<std::string> f = Split(line, '|');
        auto* d = soap_new_tt__ConfigDescription(soap);
        d->Name = f.empty() ? "" : f[0];
        for (size_t i = 1; i < f.size(); ++i) {
            auto* m = soap_new__tt__ConfigDescription_Messages(soap);
            m->ParentTopic = soap_new_std__string(soap);
            *m->ParentTopic = f[i];
            d->Messages.push_back(m);
        }
        out.push_back(d);
    }
    return out;
}

}  // namespace

int __trt__GetVideoAnalyticsConfigurations(struct soap* soap, _trt__GetVideoAnalyticsConfigurations*,
                                           _trt__GetVideoAnalyticsConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoAnalyticsConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& line : Split(Sim(soap).Value("an.configs"), '\n')) {
        out.Configurations.push_back(MakeConfig(soap, line));
    }
    return SOAP_OK;
}

int __trt__GetCompatibleVideoAnalyticsConfigurations(struct soap* soap,
                                                     _trt__GetCompatibleVideoAnalyticsConfigurations*,
                                                     _trt__GetCompatibleVideoAnalyticsConfigurationsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetCompatibleVideoAnalyticsConfigurations");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::istringstream in(Sim(soap).Value("an.compatible"));
    std::string token;
    while (in >> token) {
        out.Configurations.push_back(MakeConfig(soap, token + "|"));
    }
    return SOAP_OK;
}

int __trt__AddVideoAnalyticsConfiguration(struct soap* soap, _trt__AddVideoAnalyticsConfiguration* in,
                                          _trt__AddVideoAnalyticsConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "AddVideoAnalyticsConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("an.added", in->ProfileToken + ":" + in->ConfigurationToken);
    if (in->ConfigurationToken.empty()) {
        return soap_sender_fault_subcode(soap, "ter:NoConfig", "The requested configuration does not exist", nullptr);
    }
    Sim(soap).AppendValue("an.configs", in->ConfigurationToken + "|");
    return SOAP_OK;
}

int __trt__GetVideoAnalyticsConfiguration(struct soap* soap, _trt__GetVideoAnalyticsConfiguration* in,
                                          _trt__GetVideoAnalyticsConfigurationResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetVideoAnalyticsConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (const auto& line : Split(Sim(soap).Value("an.configs"), '\n')) {
        if (line.compare(0, in->ConfigurationToken.size() + 1, in->ConfigurationToken + "|") == 0) {
            out.Configuration = MakeConfig(soap, line);
        }
    }
    return SOAP_OK;
}

int __tan__GetSupportedAnalyticsModules(struct soap* soap, _tan__GetSupportedAnalyticsModules*,
                                        _tan__GetSupportedAnalyticsModulesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetSupportedAnalyticsModules");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.SupportedAnalyticsModules = soap_new_tt__SupportedAnalyticsModules(soap);
    out.SupportedAnalyticsModules->AnalyticsModuleDescription = Descriptions(soap, "an.module_types");
    return SOAP_OK;
}

int __tan__GetSupportedRules(struct soap* soap, _tan__GetSupportedRules*, _tan__GetSupportedRulesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetSupportedRules");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.SupportedRules = soap_new_tt__SupportedRules(soap);
    out.SupportedRules->RuleDescription = Descriptions(soap, "an.rule_types");
    return SOAP_OK;
}

int __tan__GetAnalyticsModules(struct soap* soap, _tan__GetAnalyticsModules*, _tan__GetAnalyticsModulesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetAnalyticsModules");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.AnalyticsModule = Instances(soap, "an.modules");
    return SOAP_OK;
}

int __tan__GetRules(struct soap* soap, _tan__GetRules*, _tan__GetRulesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetRules");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.Rule = Instances(soap, "an.rules");
    return SOAP_OK;
}

namespace {

std::string Describe(const std::vector<tt__Config*>& configs) {
    std::string out;
    for (const tt__Config* c : configs) {
        if (c == nullptr) {
            continue;
        }
        out += c->Name + "|" + c->Type + "|";
        if (c->Parameters != nullptr) {
            for (const auto& s : c->Parameters->SimpleItem) {
                out += s.Name + "=" + s.Value + "&";
            }
            out += "|";
            for (const auto& e : c->Parameters->ElementItem) {
                out += e.Name + "=" + (e.__any == nullptr ? "" : e.__any) + "&";
            }
        }
        out += "\n";
    }
    return out;
}

}  // namespace

// Written: "an.modified_modules", "an.modified_rules", "an.created" (the
// instances sent, as "name|type|k=v&|k=<xml>&" lines) and "an.deleted"
// (the names, space separated).
int __tan__ModifyAnalyticsModules(struct soap* soap, _tan__ModifyAnalyticsModules* in,
                                  _tan__ModifyAnalyticsModulesResponse&) {
    int rc = Sim(soap).Enter(soap, "ModifyAnalyticsModules");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("an.modified_modules", Describe(in->AnalyticsModule));
    return SOAP_OK;
}

int __tan__ModifyRules(struct soap* soap, _tan__ModifyRules* in, _tan__ModifyRulesResponse&) {
    int rc = Sim(soap).Enter(soap, "ModifyRules");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("an.modified_rules", Describe(in->Rule));
    return SOAP_OK;
}

int __tan__DeleteRules(struct soap* soap, _tan__DeleteRules* in, _tan__DeleteRulesResponse&) {
    int rc = Sim(soap).Enter(soap, "DeleteRules");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string names;
    for (const auto& n : in->RuleName) {
        names += n + " ";
    }
    Sim(soap).SetValue("an.deleted", names);
    return SOAP_OK;
}

int __tan__CreateRules(struct soap* soap, _tan__CreateRules* in, _tan__CreateRulesResponse&) {
    int rc = Sim(soap).Enter(soap, "CreateRules");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("an.created", Describe(in->Rule));
    return SOAP_OK;
}
