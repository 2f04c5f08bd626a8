// File transfer over HTTP and HTTPS: download of a URL into a local file and
// upload of a local file by POST. The peer's certificate and name are always
// checked for https://; only http:// and https:// URLs are taken; redirects
// are not followed. Credentials, when given, are answered to a Basic or
// Digest challenge of the peer (never sent unasked).
//
// Threads: every call is a blocking transfer of its own; calls from several
// threads at once are safe.
#pragma once

#include <cstdint>

extern "C" {

// Results of the calls below.
enum {
    KEP_HTTP_OK = 0,
    KEP_HTTP_ERR_PARAM = 1,      // a null or empty path or URL, or a URL of another scheme
    KEP_HTTP_ERR_FILE = 2,       // the local file cannot be read or written
    KEP_HTTP_ERR_CONNECT = 3,    // no connection, or the transfer broke off (a cut body included)
    KEP_HTTP_ERR_TLS = 4,        // the peer's certificate or name was refused, or TLS failed
    KEP_HTTP_ERR_TIMEOUT = 5,    // a time-out ran out
    KEP_HTTP_ERR_STATUS = 6,     // the peer answered with a status other than 2xx
    KEP_HTTP_ERR_TOO_LARGE = 7,  // the body is over the size limit
    KEP_HTTP_ERR_INTERNAL = 8,   // the HTTP library could not be set up
};

struct KEP_HTTP_OPTIONS {
    const char* caFile;         // CA bundle to trust; null: the system's
    long connectTimeoutSec;     // default 10
    long totalTimeoutSec;       // whole transfer; default 600
    long lowSpeedTimeSec;       // give up after this long below 1 byte/s; default 30
    uint64_t maxDownloadBytes;  // default 256 MiB
    uint64_t maxUploadBytes;    // default 256 MiB
};

// Fills `options` with the defaults above.
void KEP_Http_Client_DefaultOptions(KEP_HTTP_OPTIONS* options);

// Downloads `url` into `localFile`. The body goes to a temporary file beside
// it, renamed over `localFile` only when the whole body came with a 2xx
// status; on failure nothing is left behind and an existing `localFile` is
// untouched. `user` and `password` may be null.
int KEP_Http_Client_DownloadFile(const char* localFile, const char* url, const char* user, const char* password);
int KEP_Http_Client_DownloadFileEx(const char* localFile, const char* url, const char* user, const char* password,
                                   const KEP_HTTP_OPTIONS* options);

// Sends `localFile` to `url` by POST (application/octet-stream); 0 only when
// the peer answered 2xx. `user` and `password` may be null.
int KEP_Http_Client_UploadFile(const char* localFile, const char* url, const char* user, const char* password);
int KEP_Http_Client_UploadFileEx(const char* localFile, const char* url, const char* user, const char* password,
                                 const KEP_HTTP_OPTIONS* options);
}
