// Field checks and header reading over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BPTimeStr.h"
#include "BPToolHelp.h"
#include "BPValueCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* p = text.c_str();

    (void)CheckHostName(p);
    (void)CheckHostPort(p);
    (void)IsUnsignedInteger(p);
    (void)GetFileNameWithoutPath(p);
    for (int mode = 0; mode < 3; ++mode) {
        (void)IsValidPathName(p, mode);
    }

    unsigned u = 0;
    int s = 0;
    (void)BP::CToolHelp::IsLegalInt(p, 1000);
    (void)BP::CToolHelp::IsLegalUIntR(u, p, 4294967295u, 0);
    (void)BP::CToolHelp::IsLegalSIntR(s, p, 2147483647, -2147483647 - 1);
    (void)BP::CToolHelp::IsLegalEnum(p, 0, 10);
    (void)BP::CToolHelp::IsLegalDate(p);
    (void)BP::CToolHelp::IsLegalTime(p);
    (void)BP::CToolHelp::IsLegalDateTime(p);
    (void)BP::CToolHelp::IsLegalDateTimeMs(p);
    (void)BP::CToolHelp::IsLegalNVRCode(p);
    (void)BP::CToolHelp::StrToInt(text, size % 2 == 0);
    (void)BP::CToolHelp::ymdhmsToTime(text);
    (void)BP::str2time(p);

    BP::KeppNodeMap map;
    (void)BP::CToolHelp::ReadKeppHeader(p, map);
    std::vector<std::string> pieces;
    BP::CToolHelp::SplitString(text, size > 0 ? text.substr(0, 1) : std::string(","), pieces);
    return 0;
}
