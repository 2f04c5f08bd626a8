// The records that cross the boundary between the gateway and its adapter
// plug-ins: one header set, compiled alike into gw_common, the gateway service
// and every adapter.
#pragma once

#include "AdapterMediaRecords.h"
#include "AdapterDeviceRecords.h"
#include "AdapterReportRecords.h"
#include "AdapterConfigRecords.h"
#include "AdapterPtzRecords.h"
