// Log lines of the main control, the service loader and the watchdog.
#pragma once

#include "KepErrorCode.h"
#include "KepLogLine.h"

#define MAIN_LOG_ERR(title, ...) KEP_LOGLINE_ERROR(KEP_BP_ERROR, title, __VA_ARGS__)
#define MAIN_LOG_ERR_CODE(code, title, ...) KEP_LOGLINE_ERROR(code, title, __VA_ARGS__)
#define MAIN_LOG_NULL(title) KEP_LOGLINE_NULLPTR(title)
#define MAIN_LOG_WARN(title, ...) KEP_LOGLINE_WARN(title, __VA_ARGS__)
#define MAIN_LOG_INFO(title, ...) KEP_LOGLINE_INFO(title, __VA_ARGS__)
#define MAIN_LOG_DEBUG(...) KEP_LOGLINE_DEBUG(__VA_ARGS__)
