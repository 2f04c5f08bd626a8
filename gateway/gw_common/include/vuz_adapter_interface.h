// The adapter plug-in interface: the entry point CreateSDK and the base
// classes that every protocol adapter derives from, with the records of
// vuz_adapter_datatype.h.
#pragma once

#include "vuz_adapter_datatype.h"
#include "DiscoveryDeviceInfo.h"
#include "AdapterSdkBase.h"
#include "AdapterDevBase.h"
#include "MediaChannel.h"
#include "AdapterLensBase.h"
