#include "MuStartup.h"

#include "BPDirectory.h"
#include "BPLogConfig.h"
#include "DBDriverManager.h"
#include "FecInterface.h"
#include "GeConfig.h"
#include "KepLogLine.h"
#include "MuInfo.h"
#include "NvrStorageInfo.h"
#include "OMAdapter.h"
#include "QELTStartup.h"
#include "RecvMediaBuf.h"
#include "SSUtilities.h"
#include "StoreService.h"
#include "TransactionMgr.h"
#include "ZorvDaemonThread.h"

#include <ace/ACE.h>
#include <ace/Init_ACE.h>
#include <ace/UUID.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifndef KEP_MU_VERSION
#define KEP_MU_VERSION "1.0.0"
#endif
#ifndef KEP_MU_BUILD_VERSION
#define KEP_MU_BUILD_VERSION "1.0.0.0"
#endif

bool g_MuExit = false;
bool g_MuAgentFlag = false;
bool g_MduFlag = false;
const char* MU_EXIT_FILE = ".mu_exit_file";

namespace {

KEPLogger* g_logger = nullptr;

void Fail(bool setExit, bool sleepFirst) {
    if (setExit) g_MuExit = true;
    if (sleepFirst) ::sleep(1);
    startupexit();
}

void FatalLine(const char* title, const char* detail) {
    KEP_LogRunLine(KEP_LOG_EMERG, 0, title, __FILE__, __LINE__, "MuMain", "%s", detail);
}

int InitLog() {
    std::string dir;
    if (get_config_directory(dir) != 0) return 1;
    FW_LOG_CONF conf;
    std::memset(&conf, 0, sizeof(conf));
    if (!read_log_config((dir + "/log.xml").c_str(), &conf)) return 1;
    if (KEP_LogInit(&conf, &initLogCallback) != 0) return 1;
    KEP_LOGLINE_INFO("Init Log", "%s", "success!");
    KEP_LOGLINE_INFO("MU", "%s", "Init start");
    return 0;
}

int ForwardMediaPacket(int /*channel*/, const unsigned char* /*packet*/, int /*length*/, void* /*user*/) {
    // The stream hub takes decoded packets once it is built.
    return 0;
}

int SecPacket(int /*channel*/, const unsigned char* /*packet*/, int /*length*/) { return 0; }

void SetLimits() {
    rlimit core;
    core.rlim_cur = RLIM_INFINITY;
    core.rlim_max = RLIM_INFINITY;
    if (setrlimit(RLIMIT_CORE, &core) != 0 && getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = core.rlim_max;
        setrlimit(RLIMIT_CORE, &core);
    }
    rlimit files;
    files.rlim_cur = 65535;
    files.rlim_max = 65535;
    if (setrlimit(RLIMIT_NOFILE, &files) != 0 && getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

}  // namespace

void version_print(int argc, char** argv) {
    if (argc != 2) return;
    if (std::strcmp(argv[1], "-v") == 0) std::printf("%s %s\n", "KEP_MU", KEP_MU_VERSION);
    if (std::strcmp(argv[1], "-vv") == 0) std::printf("%s %s\n", "KEP_MU", KEP_MU_BUILD_VERSION);
    std::fflush(stdout);
    std::exit(0);
}

void startupexit() {
    KEP_LOGLINE_WARN("startupexit", "init service failed");
    std::printf("kep_mu: start-up failed, see the run log\n");
    std::fflush(stdout);
    ::sleep(5);
    ::kill(::getpid(), SIGKILL);
    std::exit(-1);
}

int get_nvr_type(int& type) {
    char value[127] = {0};
    if (CGE_Config::instance()->get("KEP_MU", "MUType", value, sizeof(value)) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to get", " config item [%s] in secction[%s]", "MUType", "KEP_MU");
        KEP_LOGLINE_WARN("ALARM_MU_CONFIG_READ_FAIL", "%s", "Location=./kep_mu/config/MU.conf,ParaName=MUType");
        return -1;
    }
    type = std::atoi(value);
    if (digit_check(value) != 0 || (value[0] != '\0' && type != 0 && type != 1 && type != 2 && type != 4)) {
        KEP_LOGLINE_WARN("ALARM_MU_CONFIG_READ_FAIL",
                         "Location=./kep_mu/config/MU.conf,ParaName=MUType CurrentValue=%s,DefaultValue=%d", value, 0);
        type = 0;
    }
    KEP_LOGLINE_DEBUG("NVR type is [%d]", type);
    CMUInfo::instance().setMBUMode(type);
    return 0;
}

bool initLogCallback(int code, const char* file) {
    if (g_MuExit) return true;
    // The alarm service is another subsystem of the unit; until it is built
    // the log-file alarms go to standard error.
    std::fprintf(stderr, "kep_mu: log file trouble %d FilePath=./kep_mu/log/,FileName=%s\n", code,
                 file != nullptr ? file : "");
    return true;
}

bool dBExceptionCallBack(int code, const char* /*user*/, const char* /*server*/) {
    if (g_MuExit) return true;
    const std::string ip = CGE_Config::GetConfig("MU_MEDIA", "InternalMediaIp");
    const std::string id = CGE_Config::GetConfig("KEP_MU", "ID");
    if (ip.empty() || id.empty()) return false;
    if (code == 600 || code == 601) {
        KEP_LOGLINE_WARN("ALARM_MU_DB_CONNECT_FAIL_ON", "HostIP=%s,DBURL=,deviceCode=%s", ip.c_str(), id.c_str());
    } else if (code == 602 || code == 603) {
        KEP_LOGLINE_WARN("ALARM_MU_DB_CONNECT_FAIL_OFF", "HostIP=%s,DBURL=,deviceCode=%s", ip.c_str(), id.c_str());
    }
    return true;
}

std::string GenerateUUID() {
    ACE_Utils::UUID_Generator gen;
    gen.init();
    ACE_Utils::UUID uuid;
    gen.generate_UUID(uuid, 0x0001, 0x80);
    const ACE_CString* text = uuid.to_string();
    if (text == nullptr) return std::string();
    std::string out(text->c_str());
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

int MuMain(int argc, char** argv) {
    version_print(argc, argv);
    const int qelt = InitQELT();
    g_logger = new (std::nothrow) KEPLogger();
    if (g_logger == nullptr) return -1;
    OMAdapter::getInstance().registerLogger(g_logger);
    if (qelt != 0) KEP_LogRunLine(KEP_LOG_EMERG, 0, "Failure to init QELT", __FILE__, __LINE__, __FUNCTION__, "%s", "");
    if (InitLog() != 0) Fail(true, true);
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (::access(MU_EXIT_FILE, F_OK) == 0 && ::unlink(MU_EXIT_FILE) != 0) {
        KEP_LOGLINE_ERROR(0, "unlink fail", "file=%s.", MU_EXIT_FILE);
    }
    CMUInfo::instance().setIsRunning(true);
    SetLimits();
    ACE::init();
    const std::string conf = mu_conf_file();
    if (CGE_Config::instance()->init(conf.c_str()) != 0) {
        KEP_LogRunLine(KEP_LOG_EMERG, 0, "Failed to read ", __FILE__, __LINE__, __FUNCTION__,
                       "configfile. filepath=%s ", conf.c_str());
        Fail(false, true);
    }
    if (CZORV_Daemon_Thread::instance()->Init(600, 0, 0) != 0) {
        FatalLine("Failure to start daemon thread", "");
        Fail(false, true);
    }
    int nvrType = 0;
    if (get_nvr_type(nvrType) != 0) {
        FatalLine("Failed ", " to get nvr type.");
        Fail(true, true);
    }
    if (FEC_INIT(0, 1400, 0) != 0) {
        FatalLine("Failed ", "to Init FEC ");
        Fail(true, true);
    }
    if (FEC_SET_DEC_CALLBACK(-1, &ForwardMediaPacket) != 0) {
        FatalLine("Failed ", "to Set FEC Callback Function ");
        Fail(true, true);
    }
    SEC::FecDecInterface* dec = SEC::FecDecInterface::GetInstance();
    KEP_LOGLINE_INFO("decodeSec", "lRetSec %ld", SEC::FecInterface::Init());
    SEC::FecInterface::SetFecEnable(true);
    dec->SetFecCallBack(0, &SecPacket);
    const std::string id = CGE_Config::GetConfig("KEP_MU", "ID");
    if (id.empty()) {
        KEP_LOGLINE_ERROR(0, "Failure to get", " config item [%s] in secction[%s].", "ID", "KEP_MU");
    } else {
        BP::CMKTransID::Instance().SetTransParam("KEP_MU", id);
    }
    if (CDBDriverManager::Instance(0).Init(&dBExceptionCallBack) != 0) {
        FatalLine("Failed ", "to Conncet database ");
        Fail(true, true);
    }
    const std::string sqlFile =
        mu_config_dir() + (CDBDriverManager::Instance(0).GetDbType() == DB_ORACLE ? "/or_sql.xml" : "/pg_sql.xml");
    if (!CMUInfo::instance().initSQLExporter(sqlFile)) {
        KEP_LogRunLine(KEP_LOG_EMERG, 0, "Fail to init SQL Exporter", __FILE__, __LINE__, __FUNCTION__,
                       "config file path = %s", sqlFile.c_str());
        Fail(true, true);
    }
    KEP_LOGLINE_DEBUG("Success to init SQL");
    std::string product;
    if (CGE_Config::get_product_conf("PRODUCTTYPE", product) != 0) {
        KEP_LOGLINE_ERROR(1, "get PRODUCTTYPE fail.", "config file path:%s", "/home/kep_common/product.config");
    } else if (product == "RDL_DS") {
        CMUInfo::instance().setRunMode(PRODUCT_LOCALCLOUD);
        KEP_LOGLINE_INFO("MPU product type", "%s", "LocalCloud mode");
    }
    const int stored = LoadNVRStorageInfoFromDB(nvrType);
    if (stored != 0) {
        KEP_LogRunLine(KEP_LOG_EMERG, stored, "Failed ", __FILE__, __LINE__, __FUNCTION__, "%s",
                       "load nvr store info from db failed");
        Fail(true, true);
    }
    if (!g_RecvMediaBuffer.Init()) {
        KEP_LogRunLine(KEP_LOG_INFO, 0, "create mediaBuffser faled", __FILE__, __LINE__, __FUNCTION__, "%s",
                       " start exit");
        Fail(false, false);
    }
    g_MuAgentFlag = nvrType == ZORV_AGENT_NVR_TYPE;
    g_MduFlag = nvrType == ZORV_MDU_NVR_TYPE;
    std::printf("------>before nru_init_bsm\n");
    std::string libDir;
    get_lib_directory(libDir);
    const BsmBindResult bsm = nru_init_bsm(nvrType, libDir + "/libblockstore.so");
    if (bsm == BSM_BROKEN) Fail(true, true);
    if (bsm == BSM_ABSENT) std::printf("kep_mu: storage engine absent: no recording, no playback from storage\n");
    if (!CStore_Service::instance()->open_service()) {
        FatalLine("Failure ", "to start storage service!");
        Fail(true, true);
    }
    KEP_LOGLINE_INFO("MU", "%s", "Init end");
    std::printf("kep_mu: MU Init end, signalling on port %u\n",
                CStore_Service::instance()->get_signal_task()->listen_port());
    std::fflush(stdout);
    KEP_LOGLINE_DEBUG("Waiting for thread over...");
    for (;;) {
        const time_t start = ZORV_SS_UTILITIES::TimeNowSByFD();
        while (ZORV_SS_UTILITIES::TimeNowSByFD() - start < 30) ::sleep(5);
        CDBDriverManager::RefreshAllConn();
    }
}
