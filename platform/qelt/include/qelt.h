/*
 * QELT: the node's key-management component.
 *
 * The process registers its platform functions (files, locks, random bytes)
 * with VloxRegFuncEx, then VloxInitializeEx reads the key store (a primary
 * file and its backup) and installs the root key into sealkit. On the first
 * start, when neither file exists, a new random root key is made and both
 * files are written (mode 0600 when the open callback creates them so).
 * A damaged primary is restored from a sound backup; when both exist but
 * neither is sound, initialisation fails: keys are never silently replaced.
 */
#ifndef QELT_H
#define QELT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
#define VLOX_OK 0
#define VLOX_ERR_PARAM 1
#define VLOX_ERR_NOT_REGISTERED 2 /* a needed callback is missing */
#define VLOX_ERR_KEYSTORE 3       /* key store unreadable, damaged or not writable */
#define VLOX_ERR_RANDOM 4
#define VLOX_ERR_NOT_INIT 5
#define VLOX_ERR_CHECK 6 /* the environment check refused */
#define VLOX_ERR_CRYPTO 7
#define VLOX_ERR_BUFFER 8

/* File open modes of the open callback. */
#define VLOX_FILE_READ 0   /* "rb" */
#define VLOX_FILE_WRITE 1  /* "wb" */
#define VLOX_FILE_UPDATE 2 /* "rb+" */

typedef void* (*VLOX_PFN_FOPEN)(const char* path, int mode);
typedef int (*VLOX_PFN_FCLOSE)(void* stream);
typedef size_t (*VLOX_PFN_FREAD)(void* buffer, size_t count, void* stream);
typedef size_t (*VLOX_PFN_FWRITE)(const void* buffer, size_t count, void* stream);
typedef int (*VLOX_PFN_FFLUSH)(void* stream);
typedef int (*VLOX_PFN_FREMOVE)(const char* path);
typedef long (*VLOX_PFN_FTELL)(void* stream);
typedef int (*VLOX_PFN_FSEEK)(void* stream, long offset, int origin);
typedef int (*VLOX_PFN_FEOF)(void* stream, int* value);
typedef int (*VLOX_PFN_FERROR)(void* stream);
typedef int (*VLOX_PFN_FEXIST)(const char* path);
typedef int (*VLOX_PFN_LOCK_CREATE)(void** lock);
typedef int (*VLOX_PFN_LOCK_OP)(void* lock);
typedef int (*VLOX_PFN_NOOP)(void);
typedef int (*VLOX_PFN_RANDOM)(unsigned char* buffer, unsigned int length);
typedef int (*VLOX_PFN_RANDOM_PP)(unsigned char** buffer, unsigned int length);
typedef int (*VLOX_PFN_CHECK)(void);

/* The callback record: 41 pointer slots, numbered from 0. */
typedef struct VLOX_FUNC_EX {
    void* pReserved0;                    /* 0 */
    void* pReserved1;                    /* 1 */
    void* pReserved2;                    /* 2 */
    VLOX_PFN_FOPEN pfnFileOpen;          /* 3 */
    VLOX_PFN_FCLOSE pfnFileClose;        /* 4 */
    VLOX_PFN_FREAD pfnFileRead;          /* 5 */
    VLOX_PFN_FWRITE pfnFileWrite;        /* 6 */
    VLOX_PFN_FFLUSH pfnFileFlush;        /* 7 */
    VLOX_PFN_FREMOVE pfnFileRemove;      /* 8 */
    VLOX_PFN_FTELL pfnFileTell;          /* 9 */
    VLOX_PFN_FSEEK pfnFileSeek;          /* 10 */
    VLOX_PFN_FEOF pfnFileEof;            /* 11 */
    VLOX_PFN_FERROR pfnFileError;        /* 12 */
    VLOX_PFN_FEXIST pfnFileExist;        /* 13 */
    VLOX_PFN_LOCK_CREATE pfnLockCreate;  /* 14 */
    VLOX_PFN_LOCK_OP pfnLockDestroy;     /* 15 */
    VLOX_PFN_LOCK_OP pfnLockTake;        /* 16 */
    VLOX_PFN_LOCK_OP pfnLockRelease;     /* 17 */
    VLOX_PFN_LOCK_CREATE pfnLock2Create; /* 18 */
    VLOX_PFN_LOCK_OP pfnLock2Destroy;    /* 19 */
    VLOX_PFN_LOCK_OP pfnLock2Take;       /* 20 */
    VLOX_PFN_LOCK_OP pfnLock2Release;    /* 21 */
    VLOX_PFN_NOOP pfnNoop22;             /* 22 */
    VLOX_PFN_NOOP pfnNoop23;             /* 23 */
    VLOX_PFN_NOOP pfnNoop24;             /* 24 */
    VLOX_PFN_RANDOM pfnRandom;           /* 25 */
    VLOX_PFN_RANDOM_PP pfnRandomPtr;     /* 26 */
    VLOX_PFN_RANDOM pfnRandomRaw;        /* 27 */
    VLOX_PFN_CHECK pfnCheck;             /* 28: environment check, 1 = go ahead */
    void* pReserved29[12];               /* 29-40 */
} VLOX_FUNC_EX;

#ifdef __cplusplus
static_assert(sizeof(VLOX_FUNC_EX) == 41 * sizeof(void*), "41 callback slots");
#endif

/* The key-store files. */
typedef struct VLOX_KEYSTORE_INFO {
    const char* pszKeyStoreFile;
    const char* pszKeyStoreBackupFile;
} VLOX_KEYSTORE_INFO;

/* Key-store paths of this platform (below $KEP_ROOT when the caller maps them). */
#define QELT_KEYSTORE_FILE "/home/kep_common/keystore/keystore.txt"
#define QELT_KEYSTORE_BACKUP_FILE "/home/kep_common/keystore/keystorebackup.txt"

/* Copies the callback record. */
int VloxRegFuncEx(const VLOX_FUNC_EX* funcs);
/* Reads (or on first start creates) the key store and installs the root key.
   version must be 1; the reserved arguments must be 0. 0 means ready. */
int VloxInitializeEx(unsigned int version, const VLOX_KEYSTORE_INFO* keyStore, unsigned int reserved1, void* reserved2);
/* Wipes the root key and releases the component's locks. */
int VloxFinalizeEx(void);
/* Memory of the component; freed memory is wiped first. */
void* VloxMemAlloc(size_t size, const char* file, int line);
void VloxMemFree(void* p, const char* file, int line);

/* Reads the key store again (after it changed on disk). 0 or a VLOX_ERR_ code. */
int KEP_QELT_VloxResetEx(void);
/* 1 when the component is ready. */
int KEP_QELT_IsReady(void);

/*
 * Text form of sealed values: Base64 of the sealed bytes (domain 0), the form
 * stored in key.xml, db.xml and the units' configuration files.
 * iFlag must be 1 (Base64 text).
 */
/* Room for the text of a plain length, terminator included. */
int KEP_QELT_GetEncryptKeyLen(unsigned int inLen, int* cipherLen);
/* Seals and writes the text; *outLen: in, the room of out; out, the text length. */
int KEP_QELT_EncryptKey(const char* in, unsigned int inLen, char* out, int* outLen, int iFlag);
/* Opens a text of `length` characters into out, zero-terminated. out must hold
   `length` bytes: a sealed text is always longer than its plain value plus one. */
int KEP_QELT_DecryptKey(const char* cipherText, unsigned int length, char* out, int iFlag);

/* Creates the folders above a key-store file (mode 0700). 0 or VLOX_ERR_KEYSTORE. */
int KEP_QELT_PrepareKeyStoreDir(const char* keyStoreFile);

/*
 * Fills a callback record with the built-in callbacks: C streams (files written
 * through them are created with mode 0600), pthread locks, OpenSSL random bytes.
 * Null is ignored.
 */
void KEP_QELT_FillDefaultCallbacks(VLOX_FUNC_EX* funcs);

/*
 * Registers built-in callbacks (C streams; files written through them are
 * created with mode 0600) and initialises with the two key-store paths.
 * For programs that are not framework processes (tools, tests).
 */
int KEP_QELT_InitDefault(const char* keyStoreFile, const char* keyStoreBackupFile);

#ifdef __cplusplus
}
#endif

#endif /* QELT_H */
