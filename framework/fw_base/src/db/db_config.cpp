#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BPValueCheck.h"
#include "DBDriverManager.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {

// A positive integer from an unsigned decimal text, or -1.
int positiveValue(const std::string& v) {
    if (!IsUnsignedInteger(v.c_str()) || v.size() > 10) return -1;
    unsigned long n = strtoul(v.c_str(), nullptr, 10);
    if (n == 0 || n > static_cast<unsigned long>(INT_MAX)) return -1;
    return static_cast<int>(n);
}

}  // namespace

namespace BP {

CDatabaseConnectionConfig::CDatabaseConnectionConfig()
    : m_enDBType(DB_PGSQL),
      m_iPoolSize(10),
      m_iRefreshTime(10),
      m_iRetryTimes(6),
      m_iRetryInterval(0),
      m_iCheckTimes(1) {}

int CLoadDatabaseConnectionConfig::LoadDatabaseNodeConfig(const std::string& section) {
    auto item = [&](const char* name) { return section + "/" + name; };
    auto read = [&](const char* name, std::string& value) {
        if (!m_oXml.FindElem(name)) return false;
        const char* v = m_oXml.GetElemValue();
        value = v != nullptr ? v : "";
        return true;
    };
    CDatabaseConnectionConfig cfg;
    std::string v;

    if (!read("type", v)) {
        FindFailAlarm(item("type"), "pgsql");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s",
                          std::string("fail to load database type.").c_str());
        return -1;
    }
    if (v == "oracle") {
        cfg.SetDBType(DB_ORACLE);
    } else if (v == "pgsql") {
        cfg.SetDBType(DB_PGSQL);
    } else {
        InvalidValueAlarm(item("type"), v, "pgsql");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string("unknow database type.").c_str());
        return -1;
    }

    struct Mandatory {
        const char* name;
        const char* def;
        const char* missing;
        std::string value;
    } texts[] = {{"name", "PostgreSQL", "fail to load database name.", ""},
                 {"user", "NA", "fail to load username.", ""},
                 {"password", "NA", "fail to load password.", ""},
                 {"iv", "NA", "fail to load ivsalt.", ""}};
    for (auto& t : texts) {
        if (!read(t.name, t.value)) {
            FindFailAlarm(item(t.name), t.def);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string(t.missing).c_str());
            return -1;
        }
        if (t.value.empty()) {
            InvalidValueAlarm(item(t.name), t.value, t.def);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string(t.missing).c_str());
            return -1;
        }
    }

    int n = 10;
    if (!read("poolsize", v)) {
        FindFailAlarm(item("poolsize"), "10");
    } else if ((n = positiveValue(v)) < 0) {
        InvalidValueAlarm(item("poolsize"), v, "10");
        n = 10;
    }
    cfg.SetPoolSize(n);

    if (!read("ip", v)) {
        FindFailAlarm(item("ip"), "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string("ip is invalid.").c_str());
        return -1;
    }
    if (!CheckHostName(v.c_str())) {
        InvalidValueAlarm(item("ip"), v, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string("ip is invalid.").c_str());
        return -1;
    }
    cfg.SetServiceIp(v);

    if (!read("port", v)) {
        FindFailAlarm(item("port"), "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string("port is invalid.").c_str());
        return -1;
    }
    if (!CheckHostPort(v.c_str())) {
        InvalidValueAlarm(item("port"), v, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config", "%s", std::string("port is invalid.").c_str());
        return -1;
    }
    cfg.SetPort(v);

    struct Optional {
        const char* name;
        int def;
        int value;
    } opts[] = {{"refreshtime", 10, 10}, {"retrytime", 1, 1}, {"intervaltime", 10, 10}, {"checktimes", 1, 1}};
    for (auto& o : opts) {
        if (read(o.name, v)) {
            int x = positiveValue(v);
            o.value = x > 0 ? x : o.def;
        }
    }
    cfg.SetRefreshTime(opts[0].value);
    cfg.SetRetryTimes(opts[1].value);
    cfg.SetRetryInterval(opts[2].value);
    cfg.SetCheckTimes(opts[3].value);

    cfg.SetUser(texts[1].value);
    cfg.SetPassword(texts[2].value);
    cfg.SetIv(texts[3].value);
    if (cfg.GetDBType() == DB_ORACLE) {
        cfg.SetServer(cfg.GetServiceIp() + ":" + cfg.GetPort() + "/" + texts[0].value);
    } else {
        cfg.SetServer(texts[0].value);
    }
    m_oConfig = cfg;
    OMAdapter::getInstance()->getLogger()->logRun(6, "Load database config", __FILE__, __LINE__, __FUNCTION__,
                                                  "the refresh time of DB conn is %d.", cfg.GetRefreshTime());
    return 0;
}

int CLoadDatabaseConnectionConfig::LoadConfigFile(const std::string& file, bool center) {
    if (file.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config file", "%s",
                          std::string("parameter is invalid.").c_str());
        return -1;
    }
    SetConfigFile(file);
    if (!m_oXml.Load(file.c_str())) {
        LoadFailAlarm();
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config file", "%s",
                          std::string("load xml file " + file + " failed.").c_str());
        return -1;
    }
    const std::string section = center ? "center" : "database";
    // The section is a top-level element, or a child of the document's root.
    bool inside = false;
    m_oXml.GetRootPos();
    if (m_oXml.FindElem(section.c_str())) {
        inside = m_oXml.IntoElem();
    } else if (m_oXml.FindElemEx(("/" + section).c_str())) {
        // The path search leaves the cursor on the section's first child, if any.
        const char* at = m_oXml.GetElem();
        inside = at != nullptr && section != at;
    } else {
        FindFailAlarm(section, "NA");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config file", "%s",
                          std::string(section + " node not exsit.").c_str());
        return -1;
    }
    if (!inside) {
        IntoFailAlarm(section);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config file", "%s",
                          std::string(section + " node has not child node.").c_str());
        return -1;
    }
    if (LoadDatabaseNodeConfig(section) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load database config file", "%s",
                          std::string("fail to load database config.").c_str());
        return -1;
    }
    return 0;
}

}  // namespace BP
