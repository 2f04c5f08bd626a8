/*
 * The node's network mode ("standard", "simplify" or "compatible"), as the
 * node's set-up writes it: the first line of "/home/kep_common/config/network_mode"
 * (below $KEP_ROOT when that is set). Safe from any thread.
 */
#ifndef KEP_NETMODE_H
#define KEP_NETMODE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KEP_NETWORK_MODE_FILE "/home/kep_common/config/network_mode"

/* Writes the mode text (white space around it removed) into buf, zero-
   terminated. 0; 1 for a null buffer or size 0, a missing or unreadable file,
   or a text that does not fit. */
int KEP_GetNetworkMode(char* buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* KEP_NETMODE_H */
