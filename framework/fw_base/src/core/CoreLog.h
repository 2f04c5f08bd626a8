// Log lines of the service framework core.
#pragma once

#include "KepErrorCode.h"
#include "KepLogLine.h"

#define CORE_LOG_ERR(title, ...) KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, __VA_ARGS__)
#define CORE_LOG_NULL(title) KEP_LOGLINE_NULLPTR(title)
#define CORE_LOG_WARN(title, ...) KEP_LOGLINE_WARN(title, __VA_ARGS__)
#define CORE_LOG_INFO(title, ...) KEP_LOGLINE_INFO(title, __VA_ARGS__)
#define CORE_LOG_DEBUG(...) KEP_LOGLINE_DEBUG(__VA_ARGS__)
