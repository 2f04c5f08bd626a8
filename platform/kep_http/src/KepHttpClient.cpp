#include "KepHttpClient.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "KepLogLine.h"

namespace {

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

bool HttpUrl(const char* url) {
    return url != nullptr && (strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0);
}

int MapCurl(CURLcode rc) {
    switch (rc) {
        case CURLE_OK:
            return KEP_HTTP_OK;
        case CURLE_OPERATION_TIMEDOUT:
            return KEP_HTTP_ERR_TIMEOUT;
        case CURLE_HTTP_RETURNED_ERROR:
            return KEP_HTTP_ERR_STATUS;
        case CURLE_FILESIZE_EXCEEDED:
            return KEP_HTTP_ERR_TOO_LARGE;
        case CURLE_WRITE_ERROR:
        case CURLE_READ_ERROR:
            return KEP_HTTP_ERR_FILE;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return KEP_HTTP_ERR_TLS;
        default:
            return KEP_HTTP_ERR_CONNECT;
    }
}

// The download's sink: writes to the file and stops past the size limit.
struct Sink {
    FILE* file;
    uint64_t limit;
    uint64_t written = 0;
    bool overLimit = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    Sink* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->written + n > sink->limit) {
        sink->overLimit = true;
        return 0;
    }
    if (fwrite(data, 1, n, sink->file) != n) return 0;
    sink->written += n;
    return n;
}

// The settings both directions share; false when libcurl refuses one.
bool CommonSetup(CURL* c, const char* url, const char* user, const char* password, const KEP_HTTP_OPTIONS& o) {
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, o.connectTimeoutSec) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_TIMEOUT, o.totalTimeoutSec) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, o.lowSpeedTimeSec) == CURLE_OK;
    if (ok && o.caFile != nullptr && o.caFile[0] != '\0') {
        ok = curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile) == CURLE_OK;
    }
    if (ok && user != nullptr && user[0] != '\0') {
        ok = curl_easy_setopt(c, CURLOPT_USERNAME, user) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_PASSWORD, password != nullptr ? password : "") == CURLE_OK &&
             // Only after a challenge, the strongest scheme the peer offers.
             curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST) == CURLE_OK;
    }
    return ok;
}

// The URL without user information or query, for log lines.
std::string LogUrl(const char* url) {
    std::string u(url);
    size_t cut = u.find_first_of("?#");
    if (cut != std::string::npos) u.erase(cut);
    size_t scheme = u.find("://");
    size_t at = u.find('@', scheme == std::string::npos ? 0 : scheme + 3);
    size_t slash = u.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (scheme != std::string::npos && at != std::string::npos && (slash == std::string::npos || at < slash)) {
        u.erase(scheme + 3, at + 1 - (scheme + 3));
    }
    return u;
}

}  // namespace

extern "C" {

void KEP_Http_Client_DefaultOptions(KEP_HTTP_OPTIONS* options) {
    if (options == nullptr) return;
    options->caFile = nullptr;
    options->connectTimeoutSec = 10;
    options->totalTimeoutSec = 600;
    options->lowSpeedTimeSec = 30;
    options->maxDownloadBytes = 256ull << 20;
    options->maxUploadBytes = 256ull << 20;
}

int KEP_Http_Client_DownloadFile(const char* localFile, const char* url, const char* user, const char* password) {
    return KEP_Http_Client_DownloadFileEx(localFile, url, user, password, nullptr);
}

int KEP_Http_Client_DownloadFileEx(const char* localFile, const char* url, const char* user, const char* password,
                                   const KEP_HTTP_OPTIONS* options) {
    if (localFile == nullptr || localFile[0] == '\0' || !HttpUrl(url)) return KEP_HTTP_ERR_PARAM;
    KEP_HTTP_OPTIONS o;
    KEP_Http_Client_DefaultOptions(&o);
    if (options != nullptr) o = *options;
    if (!GlobalInit()) return KEP_HTTP_ERR_INTERNAL;
    std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
    if (!c) return KEP_HTTP_ERR_INTERNAL;

    const std::string part = std::string(localFile) + ".part";
    std::unique_ptr<FILE, FileCloser> file(fopen(part.c_str(), "wb"));
    if (!file) {
        KEP_LOGLINE_WARN("HTTP download", "cannot write %s, errno[%d]", part.c_str(), errno);
        return KEP_HTTP_ERR_FILE;
    }
    Sink sink{file.get(), o.maxDownloadBytes};
    if (!CommonSetup(c.get(), url, user, password, o) ||
        curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, WriteBody) != CURLE_OK ||
        curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink) != CURLE_OK ||
        curl_easy_setopt(c.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxDownloadBytes)) != CURLE_OK) {
        file.reset();
        unlink(part.c_str());
        return KEP_HTTP_ERR_INTERNAL;
    }
    const CURLcode rc = curl_easy_perform(c.get());
    int result = sink.overLimit ? KEP_HTTP_ERR_TOO_LARGE : MapCurl(rc);
    if (fclose(file.release()) != 0 && result == KEP_HTTP_OK) result = KEP_HTTP_ERR_FILE;
    if (result == KEP_HTTP_OK && rename(part.c_str(), localFile) != 0) result = KEP_HTTP_ERR_FILE;
    if (result != KEP_HTTP_OK) {
        unlink(part.c_str());
        KEP_LOGLINE_WARN("HTTP download", "%s into %s failed: result[%d], curl[%d %s]", LogUrl(url).c_str(), localFile,
                         result, static_cast<int>(rc), curl_easy_strerror(rc));
    }
    return result;
}

int KEP_Http_Client_UploadFile(const char* localFile, const char* url, const char* user, const char* password) {
    return KEP_Http_Client_UploadFileEx(localFile, url, user, password, nullptr);
}

int KEP_Http_Client_UploadFileEx(const char* localFile, const char* url, const char* user, const char* password,
                                 const KEP_HTTP_OPTIONS* options) {
    if (localFile == nullptr || localFile[0] == '\0' || !HttpUrl(url)) return KEP_HTTP_ERR_PARAM;
    KEP_HTTP_OPTIONS o;
    KEP_Http_Client_DefaultOptions(&o);
    if (options != nullptr) o = *options;
    std::unique_ptr<FILE, FileCloser> file(fopen(localFile, "rb"));
    struct stat st {};
    if (!file || fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        KEP_LOGLINE_WARN("HTTP upload", "cannot read %s, errno[%d]", localFile, errno);
        return KEP_HTTP_ERR_FILE;
    }
    if (static_cast<uint64_t>(st.st_size) > o.maxUploadBytes) {
        KEP_LOGLINE_WARN("HTTP upload", "%s has %lld bytes, over the limit", localFile,
                         static_cast<long long>(st.st_size));
        return KEP_HTTP_ERR_TOO_LARGE;
    }
    if (!GlobalInit()) return KEP_HTTP_ERR_INTERNAL;
    std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
    if (!c) return KEP_HTTP_ERR_INTERNAL;
    std::unique_ptr<curl_slist, SlistDeleter> headers(
        curl_slist_append(nullptr, "Content-Type: application/octet-stream"));
    if (!headers || !CommonSetup(c.get(), url, user, password, o) ||
        curl_easy_setopt(c.get(), CURLOPT_POST, 1L) != CURLE_OK ||
        curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK ||
        curl_easy_setopt(c.get(), CURLOPT_READDATA, file.get()) != CURLE_OK ||
        curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(st.st_size)) != CURLE_OK) {
        return KEP_HTTP_ERR_INTERNAL;
    }
    const CURLcode rc = curl_easy_perform(c.get());
    const int result = MapCurl(rc);
    if (result != KEP_HTTP_OK) {
        KEP_LOGLINE_WARN("HTTP upload", "%s to %s failed: result[%d], curl[%d %s]", localFile, LogUrl(url).c_str(),
                         result, static_cast<int>(rc), curl_easy_strerror(rc));
    }
    return result;
}
}
