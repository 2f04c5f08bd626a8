#include "VtSession.h"

#include <chrono>
#include <cstring>

#include "KepBaseUtil.h"
#include "VtAuth.h"

namespace vtsdk {

using vtproto::VtFrame;
using vtproto::VtFrameType;

VtSession::VtSession(ULONG handle, std::unique_ptr<vtproto::VtLink> link, std::function<void(ULONG)> onLost)
    : m_handle(handle), m_link(std::move(link)), m_onLost(std::move(onLost)) {}

VtSession::~VtSession() { Close(); }

void VtSession::Start() { m_reader = std::thread(&VtSession::ReadLoop, this); }

void VtSession::Close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_link->Shutdown();
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

void VtSession::SetAlarmCallback(pfGetAlarmInfoCallBack callback, void* user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_alarmCallback = callback;
    m_alarmUser = user;
}

ULONG VtSession::Exchange(VtFrame& request, VtFrame& answer, int timeoutMs) {
    uint32_t seq;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gone) return PU_ERROR_CODE_CONNECT;
        seq = m_nextSeq++;
    }
    request.seq = seq;
    if (!m_link->Send(request)) return PU_ERROR_CODE_CONNECT;
    std::unique_lock<std::mutex> lock(m_mutex);
    bool got = m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_gone || m_answers.count(seq) != 0; });
    auto it = m_answers.find(seq);
    if (it == m_answers.end()) return got ? PU_ERROR_CODE_CONNECT : PU_ERROR_CODE_TIMEOUT;
    answer = std::move(it->second);
    m_answers.erase(it);
    return 0;
}

ULONG VtSession::Request(const std::string& op, std::map<std::string, std::string> fields, VtFrame& answer,
                         int timeoutMs) {
    VtFrame request;
    request.type = VtFrameType::Request;
    request.fields = std::move(fields);
    request.fields["op"] = op;
    ULONG rc = Exchange(request, answer, timeoutMs);
    if (rc != 0) return rc;
    if (answer.type != VtFrameType::Answer) return PU_ERROR_CODE_PROTOCOL;
    return answer.GetU64("err", PU_ERROR_CODE_PROTOCOL);
}

ULONG VtSession::Authenticate(const std::string& user, const std::string& password, VtFrame& answer) {
    VtFrame hello;
    hello.type = VtFrameType::Hello;
    hello.fields["user"] = user;
    VtFrame challenge;
    ULONG rc = Exchange(hello, challenge, 5000);
    if (rc != 0) return rc;
    if (challenge.type == VtFrameType::Answer) return challenge.GetU64("err", PU_ERROR_CODE_PROTOCOL);
    std::string nonce = challenge.Get("nonce");
    if (challenge.type != VtFrameType::Challenge || nonce.size() != 64) return PU_ERROR_CODE_PROTOCOL;
    VtFrame auth;
    auth.type = VtFrameType::Auth;
    auth.fields["user"] = user;
    auth.fields["proof"] = vtproto::AuthProof(nonce, user, password);
    rc = Exchange(auth, answer, 5000);
    if (rc != 0) return rc;
    if (answer.type != VtFrameType::Answer) return PU_ERROR_CODE_PROTOCOL;
    return answer.GetU64("err", PU_ERROR_CODE_PROTOCOL);
}

namespace {

void CopyText(char* dst, size_t size, const std::string& src) {
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

void VtSession::SetAiCallback(pfPuPuAiTransDataCallBack callback, void* user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aiCallback = callback;
    m_aiUser = user;
}

void VtSession::OnEvent(const VtFrame& frame) {
    if (frame.Get("kind") == "ai_data") {
        std::string hex = frame.Get("data");
        std::string raw(hex.size() / 2, '\0');
        if (hex.size() % 2 != 0 || hex.size() > 32768 ||
            (!raw.empty() && KEP_HexesToBinary(hex.c_str(), static_cast<int>(hex.size()),
                                               reinterpret_cast<unsigned char*>(&raw[0])) != 0))
            return;
        pfPuPuAiTransDataCallBack cb;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_aiCallback;
            user = m_aiUser;
        }
        PU_PU_AI_TRANS_DATA_PARAM data;
        data.pucData = reinterpret_cast<const unsigned char*>(raw.data());
        data.uiLen = static_cast<uint32_t>(raw.size());
        if (cb != nullptr) cb(m_handle, &data, user);
        return;
    }
    if (frame.Get("kind") != "alarm") return;
    PU_ALARM_REPORT report;
    memset(&report, 0, sizeof(report));
    report.ulDeviceId = frame.GetU64("channel");
    report.enAlarmType = static_cast<int32_t>(frame.GetU64("type"));
    report.enAction = static_cast<int32_t>(frame.GetU64("action", PU_ALARM_ACTION_HAPPEN));
    report.ulAlarmId = frame.GetU64("alarm_id");
    report.ulAlarmAreaId = frame.GetU64("area_id");
    std::string t = frame.Get("time");  // YYYYMMDDhhmmss
    if (t.size() == 14) {
        CopyText(report.stTime.szYear, sizeof(report.stTime.szYear), t.substr(0, 4));
        CopyText(report.stTime.szMonth, sizeof(report.stTime.szMonth), t.substr(4, 2));
        CopyText(report.stTime.szDay, sizeof(report.stTime.szDay), t.substr(6, 2));
        CopyText(report.stTime.szHour, sizeof(report.stTime.szHour), t.substr(8, 2));
        CopyText(report.stTime.szMinute, sizeof(report.stTime.szMinute), t.substr(10, 2));
        CopyText(report.stTime.szSecond, sizeof(report.stTime.szSecond), t.substr(12, 2));
    }
    pfGetAlarmInfoCallBack callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_alarmCallback;
        user = m_alarmUser;
    }
    if (callback != nullptr) callback(&report, user);
}

void VtSession::ReadLoop() {
    for (;;) {
        VtFrame frame;
        int rc = m_link->Recv(frame, -1);
        if (rc != vtproto::kVtLinkOk) break;
        if (frame.type == VtFrameType::Answer || frame.type == VtFrameType::Challenge) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answers[frame.seq] = std::move(frame);
            m_cond.notify_all();
        } else if (frame.type == VtFrameType::Event) {
            OnEvent(frame);
        } else if (frame.type == VtFrameType::Bye) {
            break;
        }
    }
    bool closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gone = true;
        closing = m_closing;
        m_cond.notify_all();
    }
    if (!closing && m_onLost) m_onLost(m_handle);
}

}  // namespace vtsdk
