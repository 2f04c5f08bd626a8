// GB 35114 mediator: initialisation from the vendor file and whether the
// CA, KMS and SVS are usable. The servers' connection settings (the server
// XML: CaIp, CaPort, ..., SvsConnKey under Content) are taken by the crypto
// module's setConnectionInfo (gb35114_module.h), which this layer reads.
// Results: 0 success (initialised, accepted, server reachable), otherwise
// one of the codes below. Nothing here claims success it did not check.
// Thread: every function may be called from any thread.
#pragma once

#include "gb35114_module.h"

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
// Whether the server accepts a TCP connection within 2 s; 0, or an error.
int caCheckServerStatus(void);
int kmsCheckServerStatus(void);
int svsCheckServerStatus(void);

#ifdef __cplusplus
}
#endif
