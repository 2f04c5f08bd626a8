// pKIT_Secure_C carries no code of its own: its memset_s is boundsafe's,
// reached through the library's dependency (see pKIT_Secure_C.h).
#include "pKIT_Secure_C.h"
