// A password decrypter for tests: the stored text "enc:<clear>" decrypts to
// <clear>; anything else fails, as a real decryption of bad text does.
#pragma once

#include <cstring>

#include "VuzPasswordDecrypter.h"

class TestDecrypter : public IVuzPasswordDecrypter {
public:
    TestDecrypter() { VuzSetPasswordDecrypter(this); }
    ~TestDecrypter() override { VuzSetPasswordDecrypter(nullptr); }
    int DecryptString(const char* stored, char* out, int size) override {
        if (std::strncmp(stored, "enc:", 4) != 0 || static_cast<int>(std::strlen(stored + 4)) >= size) return 1;
        std::strcpy(out, stored + 4);
        return 0;
    }
};
