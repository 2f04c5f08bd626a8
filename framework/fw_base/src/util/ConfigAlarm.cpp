#include "ConfigAlarm.h"

#include <cstring>
#include <ctime>
#include <new>

#include "AlarmMsgStorage.h"
#include "BPValueCheck.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {

// Copies at most size - 1 characters and terminates.
void CopyText(char* target, size_t size, const char* text, size_t length) {
    if (length > size - 1) {
        length = size - 1;
    }
    std::memcpy(target, text, length);
    target[length] = '\0';
}

void FillAlarmInfo(ConfigAlarmInfo& info, int code, const char* file, const char* item, const char* invalidValue,
                   const char* defaultValue) {
    std::memset(&info, 0, sizeof(info));
    info.uiErrorCode = static_cast<unsigned int>(code);
    const char* name = GetFileNameWithoutPath(file);
    CopyText(info.szPath, sizeof(info.szPath), file, static_cast<size_t>(name - file));
    CopyText(info.szFile, sizeof(info.szFile), name, std::strlen(name));
    CopyText(info.szItem, sizeof(info.szItem), item, std::strlen(item));
    CopyText(info.szInvalidValue, sizeof(info.szInvalidValue), invalidValue, std::strlen(invalidValue));
    CopyText(info.szDefaultValue, sizeof(info.szDefaultValue), defaultValue, std::strlen(defaultValue));
}

}  // namespace

void ConfigCallBack(int code, const char* file, const char* item, const char* invalidValue, const char* defaultValue) {
    if (file == nullptr || item == nullptr || invalidValue == nullptr || defaultValue == nullptr) {
        return;
    }
    KEP_LOGLINE_INFO("ConfigCallBack_config_alarm",
                     " iErrCode(%d),pszFile(%s),pszItem(%s),pszInvalidValue(%s),pszDefaultValue(%s).", code, file, item,
                     invalidValue, defaultValue);

    ACE_Message_Block* block = BP::NewMsgBlock(sizeof(ConfigAlarmInfo));
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ConfigErrorCallBack fail", "VT_NEW fail");
        return;
    }
    ConfigAlarmInfo info;
    FillAlarmInfo(info, code, file, item, invalidValue, defaultValue);
    std::memcpy(block->wr_ptr(), &info, sizeof(info));
    block->wr_ptr(sizeof(info));

    BP::CCmd* cmd = new (std::nothrow) BP::CCmd();
    if (cmd == nullptr) {
        BP::DeleteMsgBlock(block);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ConfigErrorCallBack fail", "VT_NEW fail");
        return;
    }
    cmd->SetCmdType(BP::CMD_RECEIVE);
    cmd->SetReqID(BP_CONFIG_ALARM_MSG);
    cmd->SetTimestamp(std::time(nullptr));
    cmd->SetMsgBlock(block);

    if (CAlarmMsgStorage::GetInstance().TryStoreAlarmMsg(cmd)) {
        return;
    }
    if (BP::CDispatcher::instance().dispatcherMsgIn(cmd, false, 0, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ConfigErrorCallBack fail", "dispatcherMsgIn fail");
    }
}

CConfigAlarm& CConfigAlarm::Instance() {
    static CConfigAlarm instance;
    return instance;
}

void CConfigAlarm::Alarm(int code, const char* file, const char* item, const char* invalidValue,
                         const char* defaultValue) const {
    if (file == nullptr || item == nullptr || invalidValue == nullptr || defaultValue == nullptr ||
        m_pfnCallBack == nullptr) {
        return;
    }
    m_pfnCallBack(code, file, item, invalidValue, defaultValue);
}
