// Log lines of the network configuration loader, the network start-up and the
// network factory.
#pragma once

#include "KepErrorCode.h"
#include "KepLogLine.h"

#define NETCFG_LOG_ERR(title, ...) KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, __VA_ARGS__)
#define NETCFG_LOG_ERR_CODE(code, title, ...) KEP_LOGLINE_ERROR(code, title, __VA_ARGS__)
#define NETCFG_LOG_NULL(title) KEP_LOGLINE_NULLPTR(title)
#define NETCFG_LOG_WARN(title, ...) KEP_LOGLINE_WARN(title, __VA_ARGS__)
#define NETCFG_LOG_INFO(title, ...) KEP_LOGLINE_INFO(title, __VA_ARGS__)
