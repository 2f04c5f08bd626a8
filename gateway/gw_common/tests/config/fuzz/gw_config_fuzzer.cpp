// Item values and private-network lists as a peer may set them.
// Input: item name, a zero byte, then the value.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "VuzConfigMgr.h"
#include "VuzUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string name = cut == std::string::npos ? std::string() : input.substr(0, cut);
    const std::string value = cut == std::string::npos ? input : input.substr(cut + 1);

    CVuzConfigMgr* mgr = CVuzConfigMgr::Instance();
    std::string checked = value;
    (void)mgr->CheckConfValue(name, checked);
    std::string list = value;
    (void)mgr->ParsePrivateIpList(list);
    std::list<std::string> kept;
    mgr->GetPrivateIpList(kept);
    (void)mgr->CheckIpAvailable(value);

    CVuzUtility& util = VuzUtility();
    const std::string text = value.c_str();  // up to the first zero byte
    (void)util.IsIPv4(text.c_str());
    (void)util.IsNetMask(text.c_str());
    (void)util.hex2Dec(value);
    (void)util.toInt(value);
    std::string copy = value;
    (void)util.trim(copy);
    return 0;
}
