#include "FrameworkProcess.h"

#include "BPOnlyOneProcess.h"
#include "HandleSignal.h"
#include "MainCtrl.h"
#include "NetTCPServer.h"
#include "OMAdapter.h"
#include "QELTStartup.h"
#include "StartupReport.h"
#include "Thread.h"
#include "ThreadMgr.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <ace/Init_ACE.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace BP {

namespace {

void Print(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}  // namespace

int RunMainCtrl(CMainCtrl* mainCtrl) {
    if (mainCtrl == nullptr) {
        return -1;
    }
    CThread* mainThread = new (std::nothrow) CThread();
    bool ready = mainThread != nullptr;
    if (ready) {
        CThread::SetMainThread(mainThread);
        ready = mainThread->open("main", false) == 0 && CThreadMgr::instance().AddThread(mainThread) == 0;
    }
    if (!ready) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create main thread failed.", "%s", "");
        KEP_LogCleanOutput();
        KEP_LogClean();
        CThread::SetMainThread(nullptr);
        delete mainThread;
        delete mainCtrl;
        return -1;
    }

    const unsigned reported = CStartupReport::FailCount();
    if (mainCtrl->Init() != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Main control init failed.", "process=%s", mainCtrl->GetProcessName().c_str());
        if (CStartupReport::FailCount() == reported) {
            CStartupReport::Fail("the start-up of %s failed; the run log has the details",
                                 mainCtrl->GetProcessName().c_str());
        }
        mainCtrl->UnInit();
        delete mainCtrl;
        CThread::SetMainThread(nullptr);
        delete mainThread;
        return -1;
    }

    CMainCtrl::SetMainCtrl(mainCtrl);
    if (mainThread->AddService(mainCtrl) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add main control to the main thread failed.", "%s", "");
        mainCtrl->UnInit();
        CMainCtrl::SetMainCtrl(nullptr);
        delete mainCtrl;
        CThread::SetMainThread(nullptr);
        delete mainThread;
        return -1;
    }
    CStartupReport::SetConsole(false);
    Print("Service Runing....");
    mainThread->svc();

    // The main thread owns the control from here: destroying the thread
    // destroys the control after UnInit has closed everything else.
    if (CMainCtrl::GetMainCtrl() != nullptr) {
        CMainCtrl::GetMainCtrl()->UnInit();
    }
    CMainCtrl::SetMainCtrl(nullptr);
    CThread::SetMainThread(nullptr);
    delete mainThread;
    return 0;
}

int FrameworkProcessMain(int argc, char** argv, PFN_CreateMainCtrl createMainCtrl) {
    Print("Service Start to Run....");
    // Until the main loop runs, a start-up failure is also told on stderr,
    // and a stop signal ends the waits for a listening port.
    CStartupReport::SetConsole(true);
    CTCPServer::SetStartupCancelCheck(&CMainCtrl::IsStopRequested);
    static KEPLogger* s_logger = nullptr;
    if (s_logger == nullptr) {
        s_logger = new (std::nothrow) KEPLogger();
    }
    if (s_logger == nullptr) {
        Print("logger is NULL");
        return -1;
    }
    OMAdapter::getInstance()->registerLogger(s_logger);

    if (InitQELT() != 0) {
        CStartupReport::FailBeforeLog(
            "key management could not start: the node's key store (below $KEP_ROOT when set) "
            "is not usable");
        return -1;
    }
    if (argc > 1 && argv[1] != nullptr && (std::strcmp(argv[1], "-v") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        return 0;
    }
    if (argc < 1 || argv == nullptr || argv[0] == nullptr || !Onlyone_Process::onlyone(argv[0])) {
        return 0;
    }

    ACE::init();
    InitExceptionFilter();

    CMainCtrl* mainCtrl = createMainCtrl != nullptr ? createMainCtrl() : nullptr;
    if (mainCtrl == nullptr) {
        ACE::fini();
        return -1;
    }
    mainCtrl->SetParam(argc, argv);
    const int logResult = mainCtrl->InitLog(nullptr);
    if (logResult != 0) {
        delete mainCtrl;
        ACE::fini();
        return logResult;
    }
    CHandleSignal::Init();

    if (RunMainCtrl(mainCtrl) != 0) {
        ACE::fini();
        return -1;
    }
    ACE::fini();
    UninitQELT();
    Print("Service Close....");
    return 0;
}

}  // namespace BP
