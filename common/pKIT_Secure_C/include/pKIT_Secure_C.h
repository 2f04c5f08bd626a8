/*
 * pKIT_Secure_C: the bounded memory fill memset_s.
 *
 * memset_s(destination, destination size, value, count), tested in this order:
 *   destination size 0 or above 2147483647  -> 34 (ERANGE), nothing written
 *   null destination                        -> 22 (EINVAL), nothing written
 *   count > destination size                -> 162, the whole destination
 *                                              filled with the value's low byte
 *   otherwise                               -> 0, count bytes filled
 *
 * The function is the one of the bounded C function library (boundsafe),
 * which this library links: one implementation serves both, so a process
 * that loads both libraries sees a single memset_s.
 */
#ifndef PKIT_SECURE_C_H
#define PKIT_SECURE_C_H

#include "boundsafe.h"

#endif /* PKIT_SECURE_C_H */
