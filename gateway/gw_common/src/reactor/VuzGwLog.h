// Log lines of the gateway library (links, alarms, error reports, reactors, configuration, sessions).
#pragma once

#include "KepLogLine.h"

#define VUZ_LOG_ERR(code, title, ...) KEP_LOGLINE_ERROR(code, title, __VA_ARGS__)
#define VUZ_LOG_CRIT(code, title, ...) \
    KEP_LogRunLine(KEP_LOG_CRIT, static_cast<int>(code), title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define VUZ_LOG_NULL(title) KEP_LOGLINE_NULLPTR(title)
#define VUZ_LOG_WARN(title, ...) KEP_LOGLINE_WARN(title, __VA_ARGS__)
#define VUZ_LOG_INFO(title, ...) KEP_LOGLINE_INFO(title, __VA_ARGS__)
#define VUZ_LOG_DEBUG(...) KEP_LOGLINE_DEBUG(__VA_ARGS__)
