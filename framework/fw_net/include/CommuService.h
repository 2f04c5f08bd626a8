// The one service of a communication thread: owns the thread's element
// manager, routes it on every pass and hands it the commands of the thread.
#pragma once

#include "IService.h"

namespace BP {

class CNetElementMgr;
class INetElement;

class CCommuService : public IService {
public:
    CCommuService();
    // Deletes the element manager, which sets down and deletes its elements.
    ~CCommuService() override;

    CCommuService(const CCommuService&) = delete;
    CCommuService& operator=(const CCommuService&) = delete;

    int HandleCmd(CCmd* cmd) override;
    unsigned Routing() override;
    // Waits on the sockets of the elements and on the thread's wake handle.
    bool WaitIdle(int wakeHandle, unsigned ms) override;

    // Takes the manager (set once; an earlier one is not deleted).
    void SetElementMgr(CNetElementMgr* mgr) { m_pElementMgr = mgr; }
    CNetElementMgr* GetElementMgr() const { return m_pElementMgr; }
    // 1 when the manager took the element, 0 when not (errno tells why:
    // EEXIST when an element of that type is present).
    int AddNetElement(INetElement* element);
    INetElement* GetElement(int type);

private:
    CNetElementMgr* m_pElementMgr;
};

}  // namespace BP
