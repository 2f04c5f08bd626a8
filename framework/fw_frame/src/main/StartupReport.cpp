#include "StartupReport.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <tinyxml2.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace BP {

namespace {

std::atomic<bool> g_console{false};
std::atomic<unsigned> g_failCount{0};

const size_t kLineSize = 1024;

}  // namespace

namespace {

void Format(char* text, size_t size, const char* format, va_list args) {
    if (std::vsnprintf(text, size, format, args) < 0) {
        text[0] = '\0';
    }
}

void WriteConsole(const char* text) {
    // One write per line, so that lines of several threads stay whole.
    const std::string line = std::string(program_invocation_short_name) + ": " + text + "\n";
    const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

}  // namespace

void CStartupReport::Fail(const char* format, ...) {
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    Format(text, sizeof(text), format, args);
    va_end(args);
    g_failCount.fetch_add(1);
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Start-up failed", "%s", text);
    if (g_console.load()) {
        WriteConsole(text);
    }
}

void CStartupReport::FailBeforeLog(const char* format, ...) {
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    Format(text, sizeof(text), format, args);
    va_end(args);
    g_failCount.fetch_add(1);
    WriteConsole(text);
}

unsigned CStartupReport::FailCount() { return g_failCount.load(); }

void CStartupReport::SetConsole(bool on) { g_console.store(on); }

bool CStartupReport::IsConsoleOn() { return g_console.load(); }

std::string CStartupReport::DescribeUnreadable(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return path + ": " + std::strerror(errno);
    }
    std::fclose(file);
    return std::string();
}

std::string CStartupReport::DescribeXmlFailure(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::string("cannot read it: ") + std::strerror(errno);
    }
    tinyxml2::XMLDocument document;
    const tinyxml2::XMLError result = document.LoadFile(file);
    std::fclose(file);
    if (result == tinyxml2::XML_SUCCESS) {
        return "well-formed XML, but not a usable configuration";
    }
    if (result == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) {
        return "it is empty";
    }
    const char* detail = document.ErrorStr();
    return "not well-formed XML at line " + std::to_string(document.ErrorLineNum()) + ": " +
           (detail != nullptr ? detail : tinyxml2::XMLDocument::ErrorIDToName(result));
}

std::string CStartupReport::DescribePemProblem(const std::string& path, const char* kind) {
    BIO* bio = BIO_new_file(path.c_str(), "r");
    if (bio == nullptr) {
        ERR_clear_error();
        return path + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    const bool read = PEM_read_bio(bio, &name, &header, &data, &length) == 1;
    BIO_free(bio);
    ERR_clear_error();
    std::string problem;
    if (!read) {
        problem = path + ": no PEM block in it";
    } else if (name == nullptr || std::strstr(name, kind) == nullptr) {
        problem = path + ": its first PEM block is \"" + (name != nullptr ? name : "") + "\", not " + kind;
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    if (data != nullptr) {
        OPENSSL_cleanse(data, static_cast<size_t>(length));
        OPENSSL_free(data);
    }
    return problem;
}

std::string CStartupReport::LibrarySearchFolders() {
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    if (self == nullptr) {
        return std::string();
    }
    std::string folders;
    Dl_serinfo size;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::unique_ptr<void, decltype(&std::free)> buffer(std::malloc(size.dls_size), &std::free);
        Dl_serinfo* info = static_cast<Dl_serinfo*>(buffer.get());
        if (info != nullptr) {
            std::memcpy(info, &size, sizeof(size));
            if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
                for (unsigned i = 0; i < info->dls_cnt; ++i) {
                    if (!folders.empty()) {
                        folders += ':';
                    }
                    folders += info->dls_serpath[i].dls_name;
                }
            }
        }
    }
    ::dlclose(self);
    return folders;
}

}  // namespace BP
