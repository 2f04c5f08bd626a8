// Outside text through the Base64 decoders, the AES decryptions and the RSA
// public-key texts; the first byte picks the entry point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AES.h"
#include "Base64.h"
#include "RSAKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    const int len = static_cast<int>(text.size());
    static VESK::CAES* aes = [] {
        static VESK::CAES a;
        const unsigned char key[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        a.SetKey(key, 32);
        return &a;
    }();
    const char iv[] = "0123456789abcdef";
    switch (data[0] % 8) {
        case 0: {
            std::vector<unsigned char> out(static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(len)));
            int n = static_cast<int>(out.size());
            VESK::CBase64::DecodeBinary(in, len, out.data(), n);
            break;
        }
        case 1: {
            std::vector<unsigned char> out(static_cast<size_t>((len + 3) / 4 * 3 + 81));
            int n = static_cast<int>(out.size());
            VESK::CBase64::DecodeBinaryFormat(in, len, out.data(), n);
            break;
        }
        case 2: {
            std::vector<unsigned char> out(static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(len)));
            VESK::CBase64::base64_decode(in, static_cast<unsigned>(len), out.data());
            break;
        }
        case 3: {
            char out[64];
            aes->DecryptString(text.c_str(), out, sizeof out);
            aes->DecryptCbcString(text.c_str(), iv, out, sizeof out);
            break;
        }
        case 4: {
            std::vector<char> out(static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(len)));
            int n = static_cast<int>(out.size());
            aes->DecryptCbcByRandomIV(text.c_str(), iv, 16, out.data(), n);
            break;
        }
        case 5: {
            char out[48];
            aes->DncodeCbcSaltString(text.c_str(), out, sizeof out);
            break;
        }
        case 6: {
            char out[32];
            VESK::CBase64::DecodeString(text.c_str(), out, sizeof out);
            break;
        }
        default: {
            VESK::CRSA_Public_Key dec(text.c_str(), "65537");
            VESK::CRSA_Public_Key hex(text.c_str(), "010001", 0);
            break;
        }
    }
    return 0;
}
