#include "https_stream_util.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <ace/Guard_T.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"

#define OP_TAG "CHttpsStreamUtil"

namespace {

const unsigned long CHUNK_SIZE = 4096;
const int MAX_TRIES = 3;

std::string ToUpperCase(const std::string& s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool CheckDigitString(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string GenerateNormalUploadRequest(const std::string& path, const std::string& host, const std::string& port,
                                        const std::string& length, const std::string& session) {
    std::string req;
    req += "POST " + path + " HTTP/1.1\r\n";
    req += "Content-Type: application/octet-stream\r\n";
    req += "Host: " + host + ":" + port + "\r\n";
    req += "Content-Length: " + length + "\r\n";
    req += "Cookie: " + session + "\r\n";
    req += "Connection: Keep-Alive\r\n";
    req += "\r\n";
    return req;
}

// Sends header and body, reads the answer. 0 for status 200.
int SendRequestHeaderAndFile(const std::string& file, const std::string& path, const std::string& session,
                             const std::string& host, unsigned short port, CHttpsClient* client) {
    FILE* fp = fopen(file.c_str(), "rb");
    if (fp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SendRequestHeaderAndFile, Can not open the file[%s]", file.c_str());
        return KEP_FAIL;
    }
    long length = -1;
    if (fseek(fp, 0, SEEK_END) == 0) length = ftell(fp);
    if (length <= 0 || fseek(fp, 0, SEEK_SET) != 0) {
        fclose(fp);
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SendRequestHeaderAndFile, File lenth is 0, no need to send");
        return KEP_FAIL;
    }
    char strFileLength[64];
    char strPort[16];
    if (snprintf(strFileLength, sizeof(strFileLength), "%ld", length) <= 0) {
        fclose(fp);
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SendRequestHeaderAndFile, snprintf_s for strFileLength failed");
        return KEP_FAIL;
    }
    if (snprintf(strPort, sizeof(strPort), "%u", static_cast<unsigned>(port)) <= 0) {
        fclose(fp);
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SendRequestHeaderAndFile, snprintf_s for strPort failed");
        return KEP_FAIL;
    }
    std::string header = GenerateNormalUploadRequest(path, host, strPort, strFileLength, session);
    int ret = client->Send(header.data(), header.size());
    if (ret != KEP_SUCCEED) {
        fclose(fp);
        KEP_LOGLINE_ERROR(ret, OP_TAG, "SendRequestHeaderAndFile, send header failed");
        return ret;
    }
    char chunk[CHUNK_SIZE];
    long left = length;
    while (left > 0) {
        size_t want = left > static_cast<long>(CHUNK_SIZE) ? CHUNK_SIZE : static_cast<size_t>(left);
        size_t got = fread(chunk, 1, want, fp);
        if (got != want) {
            fclose(fp);
            KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SendRequestHeaderAndFile, read file failed");
            return KEP_FAIL;
        }
        ret = client->Send(chunk, got);
        if (ret != KEP_SUCCEED) {
            fclose(fp);
            KEP_LOGLINE_ERROR(ret, OP_TAG, "SendRequestHeaderAndFile, send file failed");
            return ret;
        }
        left -= static_cast<long>(got);
    }
    fclose(fp);

    char answer[CHUNK_SIZE];
    memset(answer, 0, sizeof(answer));
    unsigned long received = 0;
    ret = client->Recv(answer, sizeof(answer), received);
    if (ret != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(ret, OP_TAG, "SendRequestHeaderAndFile, recv response failed");
        return ret;
    }
    unsigned int status = 0;
    bool keepAlive = true;
    CHttpsStreamUtil::HandleResponse(answer, received, status, keepAlive);
    if (!keepAlive) {
        KEP_LOGLINE_INFO(OP_TAG, "SendRequestHeaderAndFile, remote close socket, local client will close");
        client->Close();
    }
    if (status != 200) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SendRequestHeaderAndFile, remote response error, http code[%u]", status);
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int UploadFileInner(CHttpsClient* client, const std::string& file, const std::string& path, const std::string& host,
                    unsigned short port, const std::string& session) {
    ACE_INET_Addr wanted;
    if (wanted.set(port, host.c_str()) != 0 || !(client->GetPeerAddr() == wanted)) client->Close();
    if (!client->IsConnected() && client->Connect(host, port) != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "UploadFileInner, Connect to remote failed");
        return KEP_FAIL;
    }
    int ret = KEP_FAIL;
    for (int i = 0; i < MAX_TRIES; ++i) {
        ret = SendRequestHeaderAndFile(file, path, session, host, port, client);
        if (ret == KEP_NET_SEND_ERROR || ret == KEP_NET_RECV_ERROR) {
            KEP_LOGLINE_INFO(OP_TAG, "UploadFileInner, SendRequestHeaderAndFile timeout, retry");
            continue;
        }
        if (ret == KEP_NET_CONNECT_ERROR) {
            KEP_LOGLINE_INFO(OP_TAG, "UploadFileInner, SendRequestHeaderAndFile failed, will try again");
            if (client->Connect(host, port) != KEP_SUCCEED) {
                KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "UploadFileInner, Connect to remote failed");
                return KEP_FAIL;
            }
            if (SendRequestHeaderAndFile(file, path, session, host, port, client) != KEP_SUCCEED) {
                KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "UploadFileInner, send data to remote failed");
                return KEP_FAIL;
            }
            return KEP_SUCCEED;
        }
        return ret;
    }
    return ret;
}

}  // namespace

CHttpsStreamUtil CHttpsStreamUtil::m_instance;

CHttpsStreamUtil* CHttpsStreamUtil::GetInstance() { return &m_instance; }

CHttpsStreamUtil::CHttpsStreamUtil() : m_inited(false), m_poolSemaphore(nullptr) {}

CHttpsStreamUtil::~CHttpsStreamUtil() {
    delete m_poolSemaphore;
    m_poolSemaphore = nullptr;
    for (CHttpsClient* c : m_clientPool) delete c;
    m_clientPool.clear();
}

void CHttpsStreamUtil::SetCAFile(const std::string& path) {
    ACE_Guard<ACE_Thread_Mutex> guard(m_clientMutex);
    m_caFile = path;
    for (CHttpsClient* c : m_clientPool) c->SetCAFile(path);
}

bool CHttpsStreamUtil::IsHttpsProtocol(const std::string& url) {
    if (url.size() <= 8) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "IsHttpsProtocol, url is invalid");
        return false;
    }
    if (ToUpperCase(url.substr(0, 8)) != "HTTPS://") {
        KEP_LOGLINE_INFO(OP_TAG, "IsHttpsProtocol, url is not https proto");
        return false;
    }
    return true;
}

bool CHttpsStreamUtil::CheckURL(const std::string& url) {
    if (!IsHttpsProtocol(url)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "CheckURL, url is not https proto");
        return false;
    }
    std::string rest = url.substr(8);
    size_t colon = rest.find(':');
    size_t slash = rest.find('/');
    if (colon == std::string::npos || slash == std::string::npos || colon > slash) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "CheckURL, url is invalid");
        return false;
    }
    return true;
}

int CHttpsStreamUtil::ParseURL(const std::string& url, std::string& host, unsigned short& port, std::string& path,
                               std::string& session) {
    if (url.size() <= 7) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "ParseURL, invalid URL");
        return KEP_PARA_INVALID;
    }
    std::string rest = url.substr(8 > url.size() ? url.size() : 8);
    size_t colon = rest.find(':');
    size_t slash = rest.find('/');
    size_t question = rest.find('?');
    if (colon == std::string::npos || slash == std::string::npos || colon > slash ||
        (question != std::string::npos && question < slash)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "ParseURL, invalid URL");
        return KEP_PARA_INVALID;
    }
    std::string portText = rest.substr(colon + 1, slash - colon - 1);
    // A port must be there and fit 16 bits; a longer number is refused, not cut.
    if (portText.empty() || portText.size() > 5 || !CheckDigitString(portText) || std::stoul(portText) > 65535) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "ParseURL, invalid URL");
        return KEP_PARA_INVALID;
    }
    size_t sessionPos = ToUpperCase(rest).find(SESSION_ID_KEY);
    if (sessionPos == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "ParseURL, can not find the sessionID in URL");
        return KEP_PARA_INVALID;
    }
    size_t sessionEnd = rest.find('&', sessionPos);
    host = rest.substr(0, colon);
    port = static_cast<unsigned short>(std::stoul(portText));
    path = rest.substr(slash, question == std::string::npos ? std::string::npos : question - slash);
    session = rest.substr(sessionPos, sessionEnd == std::string::npos ? std::string::npos : sessionEnd - sessionPos);
    return KEP_SUCCEED;
}

void CHttpsStreamUtil::HandleResponse(const char* text, unsigned long length, unsigned int& status, bool& keepAlive) {
    if (text == nullptr) return;
    std::string all(text, length);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        std::string line = ToUpperCase(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? all.size() : end + 1;
        if (line.find("HTTP/") != std::string::npos) {
            size_t sp = line.find(' ');
            if (sp == std::string::npos) continue;
            size_t codePos = line.find_first_not_of(' ', sp);
            std::string code = codePos == std::string::npos ? std::string() : line.substr(codePos, 3);
            if (code.size() == 3 && CheckDigitString(code)) {
                status = static_cast<unsigned int>(std::stoul(code));
            } else {
                KEP_LOGLINE_WARN(OP_TAG, "HandleResponse, find res code, but its format wrong");
            }
        } else if (line.find("CONNECTION:") != std::string::npos) {
            size_t v = line.find_first_not_of("CONETI:");
            std::string value = v == std::string::npos ? std::string() : line.substr(v);
            size_t s = value.find_first_not_of(' ');
            value = s == std::string::npos ? std::string() : value.substr(s);
            keepAlive = value.compare(0, 5, "CLOSE") != 0;
        }
    }
}

bool CHttpsStreamUtil::Init() {
    m_poolSemaphore = new (std::nothrow) ACE_Thread_Semaphore(MAX_CACHED_HTTPS_CLIENT);
    if (m_poolSemaphore == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "Init error, fail to alloc memory");
        return false;
    }
    m_inited = true;
    return true;
}

CHttpsClient* CHttpsStreamUtil::PopClientLocked() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_clientMutex);
    if (!guard.locked()) return nullptr;
    if (m_clientPool.empty()) {
        CHttpsClient* c = new (std::nothrow) CHttpsClient();
        if (c == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "PopClientLocked error, fail to alloc memory");
            return nullptr;
        }
        c->SetCheckCA(true);
        c->SetCAFile(m_caFile);
        m_clientPool.push_back(c);
    }
    CHttpsClient* c = m_clientPool.back();
    m_clientPool.pop_back();
    return c;
}

int CHttpsStreamUtil::RecyleClientLocked(CHttpsClient* client) {
    ACE_Guard<ACE_Thread_Mutex> guard(m_clientMutex);
    if (!guard.locked()) return KEP_OPERATE_MEMORY_ERROR;
    m_clientPool.push_back(client);
    return KEP_SUCCEED;
}

int CHttpsStreamUtil::UploadFile(const std::string& fileName, const std::string& url) {
    if (fileName.empty() || url.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "UploadFile, invalid params");
        return KEP_PARA_INVALID;
    }
    if (!CheckURL(url)) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "UploadFile, invalid URL");
        return KEP_PARA_INVALID;
    }
    if (!m_inited) {
        ACE_Guard<ACE_Thread_Mutex> guard(m_initMutex);
        if (!guard.locked()) return KEP_OPERATE_MEMORY_ERROR;
        if (!m_inited && !Init()) {
            KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "UploadFile error, fail to init env");
            return KEP_FAIL;
        }
    }
    std::string host;
    std::string path;
    std::string session;
    unsigned short port = 0;
    if (ParseURL(url, host, port, path, session) != KEP_SUCCEED) {
        // The query carries the session key: it stays out of the log.
        std::string shown = url.substr(0, url.find('?'));
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "UploadFile, fail to get host and port. URL:[%s]", shown.c_str());
        return KEP_FAIL;
    }
    if (m_poolSemaphore->acquire() != 0) return KEP_OPERATE_MEMORY_ERROR;
    CHttpsClient* client = PopClientLocked();
    if (client == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "UploadFile error, fail to get client");
        m_poolSemaphore->release();
        return KEP_FAIL;
    }
    int ret = UploadFileInner(client, fileName, path, host, port, session);
    if (RecyleClientLocked(client) != KEP_SUCCEED) {
        KEP_LOGLINE_WARN(OP_TAG, "UploadFile, lock mutex wrong happened when recycle the client");
        delete client;
    }
    m_poolSemaphore->release();
    return ret;
}
