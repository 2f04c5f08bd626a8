// Log lines of the framework's utilities.
#pragma once

#include "KepErrorCode.h"
#include "KepLogLine.h"

#define UTIL_LOG_ERR(title, ...) KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, __VA_ARGS__)
#define UTIL_LOG_NULL(title) KEP_LOGLINE_NULLPTR(title)
#define UTIL_LOG_WARN(title, ...) KEP_LOGLINE_WARN(title, __VA_ARGS__)
#define UTIL_LOG_INFO(title, ...) KEP_LOGLINE_INFO(title, __VA_ARGS__)
