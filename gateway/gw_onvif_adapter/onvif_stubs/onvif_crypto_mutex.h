// CCryptoMutex: the process-wide lock held while a WS-Security token is
// built (the digest code of the WS-Security plug-in shares OpenSSL state).
#pragma once

#include <pthread.h>

class CCryptoMutex {
public:
    static pthread_mutex_t crypto_mutex;
};
