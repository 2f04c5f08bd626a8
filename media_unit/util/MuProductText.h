// Product text of the RTSP Server and User-Agent headers: "VANTOR MDU/" and the
// version designation, set at build time (MU_VERSION_DESIGNATION).
#pragma once

#ifndef MU_VERSION_DESIGNATION
#define MU_VERSION_DESIGNATION "V100R001"
#endif
#define MU_RTSP_AGENT_TEXT "VANTOR MDU/"
#define MU_RTSP_PRODUCT_TEXT MU_RTSP_AGENT_TEXT MU_VERSION_DESIGNATION
