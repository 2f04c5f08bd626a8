// The gateway keeps device passwords only in their stored, encrypted form.
// The HTTP client and the RTSP authenticator turn them into clear text,
// for the moment a credential is computed, through the process-wide
// decrypter installed here (the gateway's security manager in production).
// Thread: install once at start-up, before any credential is computed.
#pragma once

class IVuzPasswordDecrypter {
public:
    virtual ~IVuzPasswordDecrypter() {}
    // The clear text into out (size bytes, terminated); 0, or non-zero on failure.
    virtual int DecryptString(const char* stored, char* out, int size) = 0;
};

// Null removes it. Not owned.
void VuzSetPasswordDecrypter(IVuzPasswordDecrypter* decrypter);
// 0 with the clear text in out. An empty stored text gives 0 and the empty
// text; a null argument, no decrypter installed or a failed decryption gives
// 1 with out emptied.
int VuzDecryptPassword(const char* stored, char* out, int size);
