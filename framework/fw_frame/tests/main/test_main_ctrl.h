// A main control that records what reaches its notice hooks.
#pragma once

#include "MainCtrl.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace fwmain_test {

class RecordingMainCtrl : public BP::CMainCtrl {
public:
    struct Event {
        std::string hook;
        std::string text;    // link id, log path, item, ...
        unsigned value = 0;  // element type, level, code
    };

    void OnLinkOpened(const std::string& name, int type, const std::string& linkId, const std::string& ip,
                      int port) override {
        Add("OpenedText", linkId + "|" + ip + ":" + std::to_string(port) + "|" + name, static_cast<unsigned>(type));
        CMainCtrl::OnLinkOpened(name, type, linkId, ip, port);
    }
    void OnLinkClosed(const std::string& name, int type, const std::string& linkId, const std::string& ip,
                      int port) override {
        Add("ClosedText", linkId + "|" + ip + ":" + std::to_string(port) + "|" + name, static_cast<unsigned>(type));
    }
    void OnLinkTimeout(const std::string& name, int type, const std::string& linkId, const std::string& ip,
                       int port) override {
        Add("TimeoutText", linkId + "|" + ip + ":" + std::to_string(port) + "|" + name, static_cast<unsigned>(type));
    }
    void OnLinkOpened(int type, BP::tagLinkStatusReportInfo* info) override { AddLink("Opened", type, info); }
    void OnLinkClosed(int type, BP::tagLinkStatusReportInfo* info) override { AddLink("Closed", type, info); }
    void OnLinkTimeout(int type, BP::tagLinkStatusReportInfo* info) override { AddLink("Timeout", type, info); }
    void OnLinkStatusWarn(int type, BP::tagLinkStatusReportInfo* info) override {
        AddLink(info->LinkStatus == BP::LSTATE_OPEN ? "WarnOpen" : "WarnClose", type, info);
    }
    void OnFluxControlWarn(BP::fluxControlWarnInfo* info) override {
        Add("FluxWarn", info->pThreadName, info->uiLevel);
    }
    void OnFluxControlResume(BP::fluxControlWarnInfo* info) override {
        Add("FluxResume", info->pThreadName, info->uiLevel);
    }
    void OnLogWarn(BP::LogAlarmInfo* info) override {
        Add("Log", std::string(info->szPathname) + "|" + info->szFilename, info->uiErrorCode);
    }
    void OnDBWarn(DBAlarmInfo* info) override {
        Add("DB", std::string(info->szUser) + "@" + info->szServer, info->uiErrorCode);
    }
    void OnConfigWarn(ConfigAlarmInfo* info) override { Add("Config", info->szItem, info->uiErrorCode); }

    std::vector<Event> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Event> EventsOf(const std::string& hook) {
        std::vector<Event> found;
        for (const Event& e : Events()) {
            if (e.hook == hook) found.push_back(e);
        }
        return found;
    }
    void Forget() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

    using BP::CMainCtrl::CleanAlarmMsgStorage;
    using BP::CMainCtrl::ProcessLinkStatusAlarm;

private:
    void Add(const std::string& hook, const std::string& text, unsigned value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(Event{hook, text, value});
    }
    void AddLink(const char* hook, int type, BP::tagLinkStatusReportInfo* info) {
        Add(hook, std::string(info->LinkId, strnlen(info->LinkId, sizeof(info->LinkId))), static_cast<unsigned>(type));
    }

    std::mutex m_mutex;
    std::vector<Event> m_events;
};

}  // namespace fwmain_test
