// GB 35114 mediator: initialisation from the vendor file, the security
// servers' connection settings (the server XML: CaIp, CaPort, ..., SvsConnKey
// under Content), and whether the CA, KMS and SVS are usable.
// Results: 0 success (initialised, accepted, server reachable), otherwise
// one of the codes below. Nothing here claims success it did not check.
// Thread: every function may be called from any thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KEP_MEDIATOR_OK = 0,
    KEP_MEDIATOR_BAD_ARGUMENT = 1,
    KEP_MEDIATOR_NO_VENDOR_FILE = 2,  // the vendor file cannot be read or is not XML
    KEP_MEDIATOR_NOT_INITIALISED = 3,
    KEP_MEDIATOR_BAD_SERVER_XML = 4,
    KEP_MEDIATOR_NOT_CONFIGURED = 5,  // no address or port for the server
    KEP_MEDIATOR_NOT_REACHABLE = 6    // the server did not accept a connection
};

// Reads the vendor file (an XML document); 0, or an error.
int mediatorInit(const char* vendorFile, const char* configFolder);
// Keeps the servers' settings of the server XML; 0, or an error. The folder is where
// the settings belong; this layer keeps them in memory.
int setConnectionInfo(const char* configFolder, const char* serverXml);
// Whether the server accepts a TCP connection within 2 s; 0, or an error.
int caCheckServerStatus(void);
int kmsCheckServerStatus(void);
int svsCheckServerStatus(void);

#ifdef __cplusplus
}
#endif
