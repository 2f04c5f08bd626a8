// The utility object's readers of outside text: RTSP URLs, white lists,
// addresses, digest headers, XML lookups, time texts and character sets.
// Input: any bytes (up to the first zero byte where a C text is read).
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "VuzUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CVuzUtility& util = VuzUtility();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.c_str();

    std::string host, rest;
    uint16_t port = 0;
    (void)util.ParseRtspUrl(text, host, port, rest);
    std::list<std::pair<unsigned int, unsigned int>> ranges;
    (void)util.AnalysisWhitelist(text, ranges);
    (void)util.IsIPv6(text.c_str());
    (void)util.IsValidDomainName(text);
    unsigned int prefix = 0;
    (void)util.ConvertNetMaskFromStringToNum(text.c_str(), prefix);
    std::string header = text, value;
    while (util.parseStr(header, "=\"", "\"", value) == 0) {
    }
    std::list<std::string> values;
    (void)util.GetXmlElmValues(text.c_str(), "Code", values);
    std::string utc;
    (void)util.TransISOUTCFormatToString(utc, text.c_str());
    std::string converted;
    (void)util.ConvertCharacterSet("GB2312", bytes.data(), static_cast<unsigned int>(bytes.size()), "UTF-8", converted,
                                   0);
    (void)util.GetIntergerByHexString(text);
    (void)util.hex2Dec(text);
    (void)util.strcasestr(text.c_str(), "content-length");
    return 0;
}
