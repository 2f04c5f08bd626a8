/*
 * boundsafe: bounded C memory, string and formatting functions.
 *
 * Every function takes the capacity of its destination and never writes
 * beyond it. Common rules of the copy, fill and concatenation functions:
 *   - a destination size of 0 or above BOUNDSAFE_RSIZE_MAX gives ERANGE and
 *     writes nothing;
 *   - a null destination gives EINVAL and writes nothing;
 *   - any other violation (null source, data that does not fit, overlapping
 *     regions, an unterminated destination for the concatenations) clears the
 *     destination (the whole of it for the mem* functions, its first byte for
 *     the str* functions) and gives one of the *_AND_RESET codes;
 *   - 0 (EOK) means success.
 *
 * Formatting functions return the number of characters written (terminator
 * not counted) or -1; on -1 the destination holds either the cut text (see
 * snprintf_s) or the empty text.
 */
#ifndef BOUNDSAFE_H
#define BOUNDSAFE_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef BOUNDSAFE_HAVE_ERRNO_T
#define BOUNDSAFE_HAVE_ERRNO_T
typedef int errno_t;
typedef size_t rsize_t;
#endif

/* Largest destination size or count accepted (2 GiB - 1). */
#define BOUNDSAFE_RSIZE_MAX ((size_t)0x7fffffffUL)

#ifndef EOK
#define EOK 0
#endif

/* Result codes: the C library's error numbers; bit 7 set means the
   destination was cleared (or filled as far as it goes for memset_s). */
#define BOUNDSAFE_EINVAL 22
#define BOUNDSAFE_ERANGE 34
#define BOUNDSAFE_EOVERLAP 54
#define BOUNDSAFE_EINVAL_AND_RESET (22 | 128)
#define BOUNDSAFE_ERANGE_AND_RESET (34 | 128)
#define BOUNDSAFE_EOVERLAP_AND_RESET (54 | 128)

#if defined(__GNUC__)
#define BOUNDSAFE_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define BOUNDSAFE_PRINTF(fmt, first)
#endif

/* Copies count bytes; the regions must not overlap. */
errno_t memcpy_s(void* dest, rsize_t destMax, const void* src, rsize_t count);

/* Copies count bytes; the regions may overlap. */
errno_t memmove_s(void* dest, rsize_t destMax, const void* src, rsize_t count);

/* Fills count bytes with the low byte of c; never removed by the compiler.
   count > destMax fills all destMax bytes and gives ERANGE_AND_RESET (162). */
errno_t memset_s(void* dest, rsize_t destMax, int c, rsize_t count);

/* Copies the text with its terminator; fails when it does not fit. */
errno_t strcpy_s(char* dest, rsize_t destMax, const char* src);

/* Copies at most count characters of src and a terminator; fails (destination
   emptied) when the characters taken are not fewer than destMax. */
errno_t strncpy_s(char* dest, rsize_t destMax, const char* src, rsize_t count);

/* Appends src to the text in dest; fails when the result does not fit. */
errno_t strcat_s(char* dest, rsize_t destMax, const char* src);

/* Appends at most count characters of src and a terminator. */
errno_t strncat_s(char* dest, rsize_t destMax, const char* src, rsize_t count);

/* Formats at most min(count, destMax - 1) characters.
   - count < destMax and the text is longer than count: the text is cut to
     count characters (terminated) and the result is -1;
   - count >= destMax and the text does not fit into destMax - 1 characters:
     the destination is emptied and the result is -1;
   - a null pointer, destMax 0 or above BOUNDSAFE_RSIZE_MAX, a format with %n
     or a formatting error: -1 (the destination emptied when it is usable). */
int snprintf_s(char* dest, rsize_t destMax, rsize_t count, const char* format, ...) BOUNDSAFE_PRINTF(4, 5);
int vsnprintf_s(char* dest, rsize_t destMax, rsize_t count, const char* format, va_list args) BOUNDSAFE_PRINTF(4, 0);

/* Formats the whole text or nothing: -1 and an empty destination when it
   does not fit into destMax - 1 characters. */
int sprintf_s(char* dest, rsize_t destMax, const char* format, ...) BOUNDSAFE_PRINTF(3, 4);
int vsprintf_s(char* dest, rsize_t destMax, const char* format, va_list args) BOUNDSAFE_PRINTF(3, 0);

/* sscanf with a buffer size after the pointer of every %s, %c and %[
   conversion (passed as an unsigned int or size_t value below 2^32).
   A field that does not fit its buffer (for %s and %[ with its terminator)
   empties the buffer and ends the scan as a matching failure.
   Returns the number of fields assigned, or -1 (EOF) for a null argument, an
   input failure before the first conversion, or a malformed or unsupported
   conversion (wide %lc/%ls/%l[ and the allocating %m). */
int sscanf_s(const char* buffer, const char* format, ...);
int vsscanf_s(const char* buffer, const char* format, va_list args);

#ifdef __cplusplus
}
#endif

#endif /* BOUNDSAFE_H */
