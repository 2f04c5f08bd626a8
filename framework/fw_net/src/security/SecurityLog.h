// Log lines of the key exchange. Never pass key material to these.
#pragma once

#include "KepErrorCode.h"
#include "KepLogLine.h"

// Error line (level 3): the detail (a text, not a format) under its code.
#define KEYX_ERR(title, detail) KEP_LOGLINE_ERROR(KEP_BP_ERROR, (title), "%s", (detail))
#define KEYX_ERR_CODE(title, code, detail) KEP_LOGLINE_ERROR((code), (title), "%s", (detail))
// Information line (level 6).
#define KEYX_INFO(title, detail) KEP_LOGLINE_INFO((title), "%s", (detail))
#define KEYX_DEBUG(...) KEP_LOGLINE_DEBUG(__VA_ARGS__)
