// Firmware upgrade by HTTP POST and the device's system log.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "httpda.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kFwTitle = "Onvif soap firmware upgrade.";

// The host part of an http(s) address; empty when it has none.
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) {
        return std::string();
    }
    start += 3;
    size_t at = url.find('@', start);
    size_t slash = url.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        start = at + 1;  // user information
    }
    if (start < url.size() && url[start] == '[') {
        size_t close = url.find(']', start);
        return close == std::string::npos ? std::string() : url.substr(start + 1, close - start - 1);
    }
    size_t end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

int COnvifSoap::UpgradeFirmwareByHttpPost(const std::string& strLocalFile, const std::string& strUserName,
                                          const std::string& strPassword) {
    std::string url;
    unsigned long uploadDelay = 0;
    unsigned long expectedDownTime = 0;
    int r = GetDevUpgradeInfo(url, uploadDelay, expectedDownTime);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UPDATE_ERROR, kFwTitle, "Failed to get device upgrade info, error[%d].", r);
        return r;
    }
    KEP_LOGLINE_INFO(kFwTitle, "Upgrade http post info: url[%s],upoloadDelay[%lu],expectedDownTime[%lu]", url.c_str(),
                     uploadDelay, expectedDownTime);
    if (uploadDelay > 0) {
        sleep(static_cast<unsigned>(uploadDelay));
    }
    r = HttpUpload(url, strLocalFile, strUserName, strPassword);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UPDATE_ERROR, kFwTitle, "Failed to upload firmware, error[%d].", r);
    }
    return r;
}

int COnvifSoap::UpgradeFirmwareByMtom(const std::string&) { return KEP_VUZ_DEV_UN_SUPPORT; }

int COnvifSoap::GetDevUpgradeInfo(std::string& url, unsigned long& uploadDelay, unsigned long& expectedDownTime) {
    _tds__StartFirmwareUpgrade req;
    _tds__StartFirmwareUpgradeResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_DEVICE, kFwTitle),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__StartFirmwareUpgrade(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.UploadUri.empty()) {
                KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kFwTitle, "Device[%s]'s upload uri is null.", m_szIP);
                return KEP_FAIL;
            }
            url = rsp.UploadUri;
            uploadDelay = static_cast<unsigned long>(rsp.UploadDelay / 1000);
            expectedDownTime = static_cast<unsigned long>(rsp.ExpectedDownTime / 1000);
            return 0;
        });
}

int COnvifSoap::HttpUpload(const std::string& uploadUrl, const std::string& localFile, const std::string& strUserName,
                           const std::string& strPassword) {
    const char* title = "Onvif soap http upload.";
    KEP_LOGLINE_INFO(title, "Begin.....");
    // The device's credentials go only to the device itself.
    if (HostOf(uploadUrl) != m_szIP) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Upload address[%s] is not on the device[%s].", uploadUrl.c_str(), m_szIP);
        return KEP_FAIL;
    }
    std::ifstream in(localFile, std::ios::binary);
    if (!in) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Cannot read file[%s].", localFile.c_str());
        return KEP_FAIL;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "HttpUpload by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    InitSoap(ctx);
    soap_register_plugin_arg(&ctx, http_da, nullptr);
    struct http_da_info info;
    bool saved = false;
    int result = KEP_FAIL;
    // A device that asks for digest credentials gets the file a second time with them.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (saved) {
            http_da_restore(&ctx, &info);
        }
        ctx.http_content = "application/octet-stream";
        // A counting pass first: it gives the length and lets the digest
        // plug-in hash the body before the header goes out.
        int rc = soap_begin_count(&ctx);
        if (rc == SOAP_OK) {
            rc = soap_send_raw(&ctx, body.data(), body.size());
        }
        if (rc == SOAP_OK) {
            rc = soap_end_count(&ctx);
        }
        if (rc == SOAP_OK) {
            rc = soap_connect_command(&ctx, SOAP_POST_FILE, uploadUrl.c_str(), nullptr);
        }
        if (rc == SOAP_OK) {
            rc = soap_send_raw(&ctx, body.data(), body.size());
        }
        if (rc == SOAP_OK) {
            rc = soap_end_send(&ctx);
        }
        if (rc == SOAP_OK) {
            rc = soap_begin_recv(&ctx);
            // An empty success answer comes back as its HTTP status.
            if (rc == SOAP_OK || rc == SOAP_NO_DATA || (rc >= 200 && rc < 300)) {
                size_t len = 0;
                (void)soap_http_get_body(&ctx, &len);
                (void)soap_end_recv(&ctx);
                result = 0;
                soap_closesock(&ctx);
                break;
            }
        }
        soap_closesock(&ctx);
        if (rc == 401 && !saved && ctx.authrealm != nullptr) {
            http_da_save(&ctx, &info, ctx.authrealm, strUserName.c_str(), strPassword.c_str());
            saved = true;
            continue;
        }
        result = rc == SOAP_OK ? KEP_FAIL : rc;
        break;
    }
    if (saved) {
        http_da_release(&ctx, &info);
    }
    DestroySoap(&ctx);
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Failed to upload file.");
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", result, "OnvifSDK : Http Upload",
                                   "param is localFile[%s], uploadUrl[%s]", localFile.c_str(), uploadUrl.c_str());
        }
    } else {
        KEP_LOGLINE_INFO(title, "Success.....");
    }
    KEP_LOGLINE_INFO(title, "End.....");
    return result;
}

int COnvifSoap::GetSystemLog(std::string& strSystemLogs) {
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap get system log.");
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK Get System Log";
    _tds__GetSystemLog req;
    req.LogType = tt__SystemLogType__System;
    _tds__GetSystemLogResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetSystemLog(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.SystemLog != nullptr && rsp.SystemLog->String != nullptr) {
                strSystemLogs = *rsp.SystemLog->String;
            }
            return 0;
        });
}

int COnvifSoap::UpgradeSystemFirmware() {
    _tds__UpgradeSystemFirmware req;
    _tds__UpgradeSystemFirmwareResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_DEVICE, "Onvif soap upgrade system firmware."),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__UpgradeSystemFirmware(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
}

int COnvifSoap::StartFirmwareUpgrade() {
    _tds__StartFirmwareUpgrade req;
    _tds__StartFirmwareUpgradeResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_DEVICE, "Onvif soap start firmware upgrade."),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__StartFirmwareUpgrade(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
}
