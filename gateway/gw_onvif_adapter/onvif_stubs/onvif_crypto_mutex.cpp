#include "onvif_crypto_mutex.h"

pthread_mutex_t CCryptoMutex::crypto_mutex = PTHREAD_MUTEX_INITIALIZER;
