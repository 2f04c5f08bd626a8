#include "onvif_sim_server.h"

#include "soapH.h"
#include "httpda.h"
#include "wsseapi.h"

#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The UsernameToken's password digest, Base64(SHA1(nonce + created +
// password)), checked without a replay cache: like many cameras the
// simulator accepts a client that sends one token with several requests.
bool TokenMatches(struct soap* soap, const std::string& user, const std::string& password) {
    _wsse__UsernameToken* token = soap_wsse_UsernameToken(soap, nullptr);
    if (token == nullptr || token->Username == nullptr || user != token->Username || token->Password == nullptr ||
        token->Password->__item == nullptr) {
        return false;
    }
    if (token->Nonce == nullptr || token->Nonce->__item == nullptr || token->wsu__Created == nullptr) {
        return password == token->Password->__item;  // text password
    }
    int nonceLen = 0;
    const char* nonce = soap_base642s(soap, token->Nonce->__item, nullptr, 0, &nonceLen);
    if (nonce == nullptr) {
        return false;
    }
    std::string input(nonce, static_cast<size_t>(nonceLen));
    input += token->wsu__Created;
    input += password;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    char encoded[64] = {0};
    soap_s2base64(soap, digest, encoded, SHA_DIGEST_LENGTH);
    return strcmp(encoded, token->Password->__item) == 0;
}

int AnswerGet(struct soap* soap) {
    const OnvifSimServer* sim = static_cast<const OnvifSimServer*>(soap->user);
    std::string text;
    if (strcmp(soap->path, "/stats") == 0) {
        text = "connections=" + std::to_string(sim->Connections()) + "\n";
    } else if (strncmp(soap->path, "/value?", 7) == 0) {
        text = sim->Value(soap->path + 7);
    } else {
        return 404;
    }
    soap->http_content = "text/plain";
    if (soap_response(soap, SOAP_FILE) != SOAP_OK || soap_send(soap, text.c_str()) != SOAP_OK ||
        soap_end_send(soap) != SOAP_OK) {
        return soap_closesock(soap);
    }
    return SOAP_OK;
}

int (*g_parseHttp)(struct soap*) = nullptr;

// A firmware file posted to "/upload": its size and first bytes become the
// value "fw.uploaded" ("<size>:<up to 16 bytes>"); basic and digest cameras
// want their credentials.
int AnswerUpload(struct soap* soap) {
    const OnvifSimServer* sim = static_cast<const OnvifSimServer*>(soap->user);
    // The body first: a digest over it is checked once it is read. Body bytes
    // that came in with the header go to the digest as the normal path does.
    if (soap->fpreparerecv != nullptr && soap->buflen > soap->bufidx) {
        soap->fpreparerecv(soap, soap->buf + soap->bufidx, soap->buflen - soap->bufidx);
    }
    size_t len = 0;
    char* body = soap_http_get_body(soap, &len);
    std::string head = body == nullptr ? std::string() : std::string(body, len < 16 ? len : 16);
    soap_end_recv(soap);
    SimAuth auth = sim->Config().auth;
    if (auth == SimAuth::Basic || auth == SimAuth::Digest) {
        int rc = sim->Enter(soap, "Upload");
        if (rc != SOAP_OK) {
            soap->keep_alive = 0;
            soap_send_empty_response(soap, rc);
            return SOAP_STOP;
        }
    }
    sim->SetValue("fw.uploaded", std::to_string(len) + ":" + head);
    soap->http_content = "text/plain";
    if (soap_response(soap, SOAP_FILE) == SOAP_OK && soap_send(soap, "OK") == SOAP_OK) {
        soap_end_send(soap);
    }
    return SOAP_STOP;
}

// The HTTP header parser, with uploads answered before any SOAP parsing.
int ParseHttp(struct soap* soap) {
    int rc = g_parseHttp(soap);
    if (rc == SOAP_OK && soap->status == SOAP_POST && strncmp(soap->path, "/upload", 7) == 0) {
        return AnswerUpload(soap);
    }
    return rc;
}

void ServeOne(struct soap* conn, bool tls) {
    if (!tls || soap_ssl_accept(conn) == SOAP_OK) {
        soap_serve(conn);
    }
    soap_destroy(conn);
    soap_end(conn);
    soap_free(conn);
}

}  // namespace

int OnvifSimServer::Bind(const std::string& host, int port) {
    m_host = host;
    m_listener = soap_new1(SOAP_XML_INDENT);
    if (m_listener == nullptr) {
        return 1;
    }
    m_listener->bind_flags = SO_REUSEADDR;
    m_listener->user = this;
    soap_set_namespaces(m_listener, namespaces);
    m_listener->fget = AnswerGet;
    g_parseHttp = m_listener->fparse;
    m_listener->fparse = ParseHttp;
    m_listener->recv_timeout = 30;
    m_listener->send_timeout = 30;
    // The digest plug-in answers every 401 with a digest challenge: only a
    // digest camera has it.
    if (m_cfg.auth == SimAuth::Digest) {
        soap_register_plugin(m_listener, http_da);
    }
    soap_register_plugin(m_listener, soap_wsse);
    if (!m_cfg.tlsKeyFile.empty() &&
        soap_ssl_server_context(m_listener, SOAP_SSL_DEFAULT, m_cfg.tlsKeyFile.c_str(), nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr) != SOAP_OK) {
        return 1;
    }
    if (!soap_valid_socket(soap_bind(m_listener, m_host.c_str(), port, 128))) {
        return 1;
    }
    struct sockaddr_in addr;
    socklen_t len = sizeof(addr);
    if (getsockname(m_listener->master, reinterpret_cast<struct sockaddr*>(&addr), &len) != 0) {
        return 1;
    }
    m_port = ntohs(addr.sin_port);
    return 0;
}

int OnvifSimServer::Run() {
    for (;;) {
        if (!soap_valid_socket(soap_accept(m_listener))) {
            return 1;
        }
        m_connections.fetch_add(1);
        struct soap* conn = soap_copy(m_listener);
        if (conn == nullptr) {
            soap_force_closesock(m_listener);
            continue;
        }
        std::thread(ServeOne, conn, !m_cfg.tlsKeyFile.empty()).detach();
    }
}

std::string OnvifSimServer::BaseUrl() const {
    return (m_cfg.tlsKeyFile.empty() ? "http://" : "https://") + m_host + ":" + std::to_string(m_port);
}

int OnvifSimServer::CheckAuth(struct soap* soap, const char* operation) const {
    if (std::find(m_cfg.open.begin(), m_cfg.open.end(), operation) != m_cfg.open.end()) {
        return SOAP_OK;
    }
    switch (m_cfg.auth) {
        case SimAuth::None:
            return SOAP_OK;
        case SimAuth::Basic:
            if (soap->userid != nullptr && soap->passwd != nullptr && m_cfg.user == soap->userid &&
                m_cfg.password == soap->passwd) {
                return SOAP_OK;
            }
            soap->authrealm = soap_strdup(soap, m_cfg.realm.c_str());
            return 401;
        case SimAuth::Digest:
            if (soap->authrealm != nullptr && soap->userid != nullptr && m_cfg.realm == soap->authrealm &&
                m_cfg.user == soap->userid && http_da_verify_post(soap, m_cfg.password.c_str()) == SOAP_OK) {
                return SOAP_OK;
            }
            soap->authrealm = soap_strdup(soap, m_cfg.realm.c_str());
            return 401;
        case SimAuth::Wsse: {
            if (TokenMatches(soap, m_cfg.user, m_cfg.password)) {
                soap_wsse_delete_Security(soap);
                return SOAP_OK;
            }
            soap_wsse_delete_Security(soap);
            return soap_sender_fault_subcode(soap, "ter:NotAuthorized", "Sender not authorized", nullptr);
        }
    }
    return SOAP_OK;
}

int OnvifSimServer::Enter(struct soap* soap, const char* operation) const {
    auto delay = m_cfg.delaysMs.find(operation);
    if (delay != m_cfg.delaysMs.end()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
    }
    int rc = CheckAuth(soap, operation);
    if (rc != SOAP_OK) {
        return rc;
    }
    auto fault = m_cfg.faults.find(operation);
    if (fault == m_cfg.faults.end()) {
        return SOAP_OK;
    }
    const SimFault& f = fault->second;
    if (f.soap11) {
        soap_set_version(soap, 1);
    }
    const char* reason = f.reason.empty() ? nullptr : f.reason.c_str();
    const char* subcode = f.subcode.empty() ? nullptr : f.subcode.c_str();
    const char* detail = f.detail.empty() ? nullptr : f.detail.c_str();
    return soap_receiver_fault_subcode(soap, subcode, reason, detail);
}

std::vector<SimProfile> OnvifSimServer::Profiles() const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    return m_profiles;
}

std::string OnvifSimServer::CreateProfile(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    SimProfile p;
    p.token = "SimCreated_" + std::to_string(++m_created);
    p.name = name;
    m_profiles.push_back(p);
    return p.token;
}

int OnvifSimServer::DeleteProfile(const std::string& token) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it) {
        if (it->token == token) {
            if (it->fixed) {
                return 2;
            }
            m_profiles.erase(it);
            return 0;
        }
    }
    return 1;
}

int OnvifSimServer::ChangeProfile(const std::string& token, const std::function<int(SimProfile&)>& change) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    for (auto& p : m_profiles) {
        if (p.token == token) {
            return change(p);
        }
    }
    return 1;
}

std::vector<std::pair<std::string, std::string>> OnvifSimServer::VideoEncoders() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : m_cfg.profiles) {
        if (!p.encoder.empty()) {
            out.emplace_back("VEC_" + p.token, p.encoder);
        }
    }
    int i = 0;
    for (const auto& e : m_cfg.spareEncoders) {
        out.emplace_back("VEC_SPARE_" + std::to_string(++i), e);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> OnvifSimServer::AudioEncoders() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : m_cfg.profiles) {
        if (!p.audio.empty()) {
            out.emplace_back("AEC_" + p.token, p.audio);
        }
    }
    int i = 0;
    for (const auto& e : m_cfg.spareAudio) {
        out.emplace_back("AEC_SPARE_" + std::to_string(++i), e);
    }
    return out;
}

std::string OnvifSimServer::Value(const std::string& key, const std::string& def) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? def : it->second;
}

int OnvifSimServer::IntValue(const std::string& key, int def) const {
    std::string text = Value(key);
    return text.empty() ? def : atoi(text.c_str());
}

double OnvifSimServer::NumberValue(const std::string& key, double def) const {
    std::string text = Value(key);
    return text.empty() ? def : strtod(text.c_str(), nullptr);
}

bool OnvifSimServer::HasValue(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    return m_values.count(key) != 0;
}

void OnvifSimServer::SetValue(const std::string& key, const std::string& value) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    m_values[key] = value;
}

void OnvifSimServer::AppendValue(const std::string& key, const std::string& value) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    std::string& list = m_values[key];
    list += value;
    list += "\n";
}

SimClock OnvifSimServer::Clock() const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    return m_clock;
}

void OnvifSimServer::SetClock(const SimClock& clock) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    m_clock = clock;
}

std::vector<std::pair<std::string, std::string>> OnvifSimServer::Presets() const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    return m_presets;
}

std::string OnvifSimServer::SetPreset(const std::string& token, const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    for (auto& p : m_presets) {
        if (!token.empty() && p.first == token) {
            p.second = name;
            return token;
        }
    }
    std::string created = token.empty() ? "Preset_" + std::to_string(m_presets.size() + 1) + "_new" : token;
    m_presets.emplace_back(created, name);
    return created;
}

bool OnvifSimServer::RemovePreset(const std::string& token) const {
    std::lock_guard<std::mutex> lock(m_profilesMutex);
    for (auto it = m_presets.begin(); it != m_presets.end(); ++it) {
        if (it->first == token) {
            m_presets.erase(it);
            return true;
        }
    }
    return false;
}
