// kep_fwcheck: sends one request through a running pair of framework
// processes and prints the answer. It logs on to a's local listener with the
// link key of a's home (config/key.xml, decrypted with the node's key store
// below $KEP_ROOT), asks a's test service to relay an echo request over a's
// link to the peer element (b, inside TLS in the sample pair), and checks that
// b's answer came back through a with the same text.
#include "BPKeyConfig.h"
#include "FwCheckClient.h"
#include "OMAdapter.h"
#include "QELTStartup.h"
#include "Xml.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const uint16_t kRelayReq = 0x6F03;  // test service: relay a request to a peer element
const uint16_t kEchoReq = 0x6F01;   // test service: answered with the same body
const uint16_t kRspBase = 0x9000;
const size_t kTagHeader = 6;  // u16 tag + u32 length of a zorv body item

const char* const kUsage =
    "Usage: kep_fwcheck --home DIR --port PORT [--peer-type N] [--link-id ID] [--text TEXT] [--timeout S]\n"
    "  --home DIR      unit home of the process to ask (its config/key.xml holds the link key)\n"
    "  --port PORT     its local listener on 127.0.0.1\n"
    "  --peer-type N   element type of its link to the peer (default 40105)\n"
    "  --link-id ID    the id to log on with (default CHK#<pid>)\n"
    "  --text TEXT     what the peer's echo service is to send back\n"
    "  --timeout S     seconds for each step (default 10)\n"
    "Set KEP_ROOT to the node root whose key store encrypted the key.\n";

int Fail(const std::string& text) {
    std::fprintf(stderr, "kep_fwcheck: %s\n", text.c_str());
    return 1;
}

bool ParseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

std::string EscapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Hex text to bytes; false for an odd length or a non-hex digit.
bool FromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long byte = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) {
            return false;
        }
        out += static_cast<char>(byte);
    }
    return true;
}

// The plain link key of a unit home: Keys/FW_NetKey of config/key.xml.
bool ReadLinkKey(const std::string& home, std::string& key, std::string& error) {
    // This tool keeps no run log: its own messages say what failed.
    KEP_SetLogConf(TYPE_RUN, KEP_LOG_CRIT, nullptr, nullptr);
    if (InitQELT() != 0) {
        error = "key management could not start (is KEP_ROOT the node root of the pair?)";
        return false;
    }
    BP::CLoadBPKeyConfig config;
    const std::string file = home + "/config/key.xml";
    if (config.LoadConfigFile(file) != 0) {
        error = file + ": no readable Keys/FW_NetKey";
        return false;
    }
    const std::string& stored = config.GetBPKeyConfig().GetZORVPKey();
    unsigned char plain[CQELT::MAX_KEY_LEN + 1] = {0};
    CQELT qelt;
    if (stored.empty() || !qelt.getKey(reinterpret_cast<const unsigned char*>(stored.c_str()), plain)) {
        error = file + ": Keys/FW_NetKey does not decrypt with the key store below $KEP_ROOT";
        return false;
    }
    plain[CQELT::MAX_KEY_LEN] = 0;
    key.assign(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain), CQELT::MAX_KEY_LEN));
    OPENSSL_cleanse(plain, sizeof(plain));
    return true;
}

std::string Field(VESK::CXml& xml, const char* path) {
    const char* value = xml.GetElemValueEx(path);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    std::string home;
    int port = 0;
    int peerType = 40105;
    int timeout = 10;
    std::string linkId = "CHK#" + std::to_string(::getpid());
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", std::localtime(&now));
    std::string text = std::string("hello from kep_fwcheck at ") + stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--home" && hasValue) {
            home = argv[++i];
        } else if (arg == "--port" && hasValue && ParseInt(argv[i + 1], 1, 65535, port)) {
            ++i;
        } else if (arg == "--peer-type" && hasValue && ParseInt(argv[i + 1], 1, 0x7FFFFFFF, peerType)) {
            ++i;
        } else if (arg == "--timeout" && hasValue && ParseInt(argv[i + 1], 1, 600, timeout)) {
            ++i;
        } else if (arg == "--link-id" && hasValue) {
            linkId = argv[++i];
        } else if (arg == "--text" && hasValue) {
            text = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (home.empty() || port == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::string key;
    std::string error;
    if (!ReadLinkKey(home, key, error)) {
        return Fail(error);
    }
    BP::CFwCheckClient client;
    std::string peerLinkId;
    if (client.Connect(port, timeout) != 0) {
        return Fail(client.Error());
    }
    const int logOn = client.LogOn(linkId, key, timeout, peerLinkId);
    OPENSSL_cleanse(&key[0], key.size());
    if (logOn != 0) {
        return Fail("log-on at 127.0.0.1:" + std::to_string(port) + ": " + client.Error());
    }

    const std::string request = "<Content><ElemType>" + std::to_string(peerType) + "</ElemType><LinkId></LinkId>" +
                                "<MsgType>" + std::to_string(kEchoReq) + "</MsgType><Body>" + EscapeXml(text) +
                                "</Body><Timeout>" + std::to_string(timeout) + "</Timeout></Content>";
    const auto start = std::chrono::steady_clock::now();
    uint16_t answerType = 0;
    uint32_t rspCode = 0;
    std::string answerXml;
    if (client.Request(kRelayReq, request, timeout + 2, answerType, rspCode, answerXml) != 0) {
        return Fail("relay request: " + client.Error());
    }
    const long micros = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    if (answerType != kRelayReq + kRspBase || rspCode != 0) {
        char type[8];
        std::snprintf(type, sizeof(type), "0x%04X", answerType);
        return Fail(std::string("the process refused the relay request: answer type ") + type + ", code " +
                    std::to_string(rspCode));
    }
    VESK::CXml xml;
    std::string body;
    if (!xml.Parse(answerXml.c_str())) {
        return Fail("the relay answer is not XML: " + answerXml);
    }
    const std::string peerType16 = Field(xml, "Content/RspType");
    const std::string peerCode = Field(xml, "Content/RspCode");
    if (peerCode != "0" || peerType16 != std::to_string(kEchoReq + kRspBase)) {
        return Fail("the peer did not answer the echo request (type " + peerType16 + ", code " + peerCode +
                    "); is the link between the pair up?");
    }
    if (!FromHex(Field(xml, "Content/BodyHex"), body) || body.size() < kTagHeader || body.substr(kTagHeader) != text) {
        return Fail("the peer's answer does not carry the text sent");
    }
    std::printf("request: 127.0.0.1:%d (logged on to %s) -> element type %d -> the peer's echo service\n", port,
                peerLinkId.c_str(), peerType);
    std::printf("answer:  \"%s\" (round trip %ld.%03ld ms)\n", body.substr(kTagHeader).c_str(), micros / 1000,
                micros % 1000);
    return 0;
}
