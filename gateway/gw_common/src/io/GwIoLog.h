// Log lines of the gateway's I/O classes: the title comes before the code.
#pragma once

#include "KepLogLine.h"

#define GWIO_ERR(title, code, ...) KEP_LOGLINE_ERROR(code, title, __VA_ARGS__)
#define GWIO_INFO(title, ...) KEP_LOGLINE_INFO(title, __VA_ARGS__)
#define GWIO_WARN(title, ...) KEP_LOGLINE_WARN(title, __VA_ARGS__)
#define GWIO_DBG(...) KEP_LOGLINE_DEBUG(__VA_ARGS__)
