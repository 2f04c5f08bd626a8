// Log lines of the key exchange. Never pass key material to these.
#pragma once

#include "KepErrorCode.h"
#include "OMAdapter.h"

namespace BP {
namespace keyx {

// Error line (level 3): the detail formatted with its code, under a title.
void LogSecurityError(const char* pszTitle, int iCode, const char* pszDetail, const char* pszFile, int iLine,
                      const char* pszFunction);
// Information line (level 6).
void LogSecurityInfo(const char* pszTitle, const char* pszDetail, const char* pszFile, int iLine,
                     const char* pszFunction);

}  // namespace keyx
}  // namespace BP

#define KEYX_ERR(title, detail) \
    BP::keyx::LogSecurityError((title), KEP_BP_ERROR, (detail), __FILE__, __LINE__, __FUNCTION__)
#define KEYX_ERR_CODE(title, code, detail) \
    BP::keyx::LogSecurityError((title), (code), (detail), __FILE__, __LINE__, __FUNCTION__)
#define KEYX_INFO(title, detail) BP::keyx::LogSecurityInfo((title), (detail), __FILE__, __LINE__, __FUNCTION__)
#define KEYX_DEBUG(...) OMAdapter::getInstance()->getLogger()->logDebug(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
