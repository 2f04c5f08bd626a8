/*
 * The GB 35114 crypto module's settings intake. setConnectionInfo takes the
 * security servers' settings (an XML document with root Content, the plain
 * connection keys included) and keeps them for the module in process memory
 * only: plain keys are never written to disk. Safe from any thread.
 */
#ifndef GB35114_MODULE_H
#define GB35114_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when taken; 1 for a null or empty argument or a text that is not an XML
   document whose root is Content. */
int setConnectionInfo(const char* configDir, const char* xmlText);

/* Copies the text of an element of the last settings taken (e.g. "KmsIp")
   into out; 0, or 1 when there are no settings, no such element, or it does
   not fit. */
int getConnectionInfoItem(const char* name, char* out, size_t outSize);

/* Forgets the settings (the stored text is wiped). */
void clearConnectionInfo(void);

#ifdef __cplusplus
}
#endif

#endif /* GB35114_MODULE_H */
