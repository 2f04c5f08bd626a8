// Message handler of zorv links.
#pragma once

#include <string>

#include "IMsgHandle.h"

namespace BP {

class CZORVMsgHandle : public IMsgHandle {
public:
    CZORVMsgHandle() = default;
    ~CZORVMsgHandle() override = default;

    // Turns one package into a received command for the dispatcher (the first argument is not read).
    void HandlePkg(const std::string& strText, int iElementType, const std::string& strLinkId, const char* pPkgData,
                   unsigned int uiLen) override;
};

}  // namespace BP
