// Message handler of a link: log-on check and package hand-over.
#pragma once

#include <string>

namespace BP {

class IMsgHandle {
public:
    IMsgHandle() = default;
    virtual ~IMsgHandle() = default;

    // Turns one received package into a command for the dispatcher.
    virtual void HandlePkg(const std::string& strText, int iElementType, const std::string& strLinkId,
                           const char* pPkgData, unsigned int uiLen) = 0;

    // Asked by a server link before it examines a register request; false refuses the log-on.
    virtual bool OnLoginServer(const std::string& /*transNo*/, int /*elementType*/, const std::string& /*linkId*/,
                               const char* /*msg*/, unsigned int /*len*/) {
        return true;
    }

    IMsgHandle(const IMsgHandle&) = delete;
    IMsgHandle& operator=(const IMsgHandle&) = delete;
};

}  // namespace BP
