// COnvifSoap: the SOAP session of one ONVIF device. The device's application
// object creates one per device, logs it on with Init and owns it; the
// session never owns the COnvifDev it is handed. Every operation makes its
// own gSOAP context (CVuzSoap), prepares it for one service (time-outs, TLS,
// the credentials of the detected authentication, the service's end point
// with the device service address as fall-back), sends one or a few
// requests and releases the context before it returns: no connection is kept
// between operations.
//
// Threads: operations may run on several threads at once (device commands,
// heartbeats, event pulls, discovery answers); each owns its context. The
// shared state has its own lock: m_mapHttpMutex the digest table,
// m_LoginStateMutex the login state, m_CapabilitiesMutex the capability
// record and the device service address (end points are copied into the
// call's context under it), m_VideoSourceMutex the video source list;
// m_enAuthorizeType is atomic. No lock is held while a request is on the
// wire. Adding a WS-Security token holds CCryptoMutex::crypto_mutex.
//
// Results: 0 success, or
//   1 (KEP_FAIL)                    an internal step failed (a password that
//                                   cannot be decrypted fails the log-on and
//                                   every call);
//   2 (KEP_PARA_INVALID)            a missing argument, a user longer than
//                                   64 characters or a stored password longer
//                                   than 255;
//   28                              the device could not be reached (probe);
//   119101350 (KEP_NULL_POINTER)    no SOAP context could be made;
//   189108032/33/35/55, 189117009   classified faults (HandleSpecialSoapError);
//   189108036/37/43/57              authentication hints of a refused probe;
//   189108039 (KEP_VUZ_ONVIF_SOAP_OPER_FAIL) any other failed call;
//   189108015, 189108061, 189108063 log-on failures (Init).
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AdapterConfigRecords.h"
#include "AdapterDeviceRecords.h"
#include "vuz_onvif_define.h"
#include "vuz_onvif_profile.h"
#include "vuz_onvif_search_records.h"
#include "vuz_onvif_video_options.h"

struct soap;
struct http_da_info;
class tt__SystemDateTime;
class tt__Capabilities;
class tds__Service;
class tt__Date;
class tt__Time;
struct _PU_TIME_CONF_STRU;
class tt__VideoEncoderConfiguration;
class _tev__PullMessagesResponse;
class tt__ImagingSettings20;
class tt__MulticastConfiguration;
class tt__ItemList;
class _timg__GetImagingSettingsResponse;
class _timg__GetOptionsResponse;
class tt__VideoEncoder2Configuration;
class tt__VideoEncoderConfigurationOptions;
class tt__VideoEncoder2ConfigurationOptions;
struct _MSG_PTZ_GET_PRESET_RSP;
struct _MSG_PTZ_SET_CRUISE_TRACK_REQ;
struct _MSG_PTZ_GET_CRUISE_TRACK_RSP;
struct _MSG_PTZ_CTRL_REQ;
struct _MSG_PTZ_ABS_POSITION_RSP;
struct SOAP_ENV__Header;
class COnvifDev;

// Profile name texts of the encoder settings.
extern const char* const H264_Profiles_Baseline;
extern const char* const H264_Profiles_Main;
extern const char* const H264_Profiles_Extended;
extern const char* const H264_Profiles_High;
extern const char* const Mpeg4_Profiles_Sp;
extern const char* const Mpeg4_Profiles_Asp;
extern const char* const H265_Profiles_Main;
extern const char* const H265_Profiles_Main10;
extern const char* const H265_Profiles_MainSP;

// The owner of one gSOAP context for one operation, made on its stack.
class CVuzSoap {
public:
    // pSoap stays null when memory is short.
    CVuzSoap();
    ~CVuzSoap();
    CVuzSoap(const CVuzSoap&) = delete;
    CVuzSoap& operator=(const CVuzSoap&) = delete;

    struct soap* pSoap;
};

// Where a failed call is reported besides the log: nowhere, the device's
// error report (reportError) or the link's (reportHstError).
enum class SoapReport { None, Device, Link };

// The frame of one SOAP operation for COnvifSoap::Call.
struct SoapOp {
    SoapOp(_OnvifServiceType svc, const char* logTitle) : service(svc), title(logTitle) {}

    _OnvifServiceType service;
    const char* title;  // log title
    SoapReport report = SoapReport::None;
    const char* reportTitle = "";
    int reportCode = 0;           // 0: the classified fault code
    int faultResult = 0;          // 0: a fault returns the classified code, else this
    std::string param;            // the report's "param is ..." text
    bool forAuth = false;         // the short time-outs of the log-on
    std::string endpoint;         // empty: the service's address
    const char* wsaTo = nullptr;  // set: a WS-Addressing header with this To
};

// How a stream's codec is changed: another configuration put in, the
// configuration itself rewritten, or not at all.
enum OnvifChangeVideoEncoderType {
    enOnvif_Change_Video_Encoder_By_Replace_Cfg = 0,
    enOnvif_Change_Video_Encoder_By_Modify_Cfg = 1,
    enOnvif_Change_Video_Encoder_Unsupport = 2,
};

// Rewrites an HTTP address in place into an HTTPS one on httpsPort (the
// device's own port in the address is replaced); anything else stays.
void ConvertToHttpsURL(char* url, unsigned size, int httpsPort);

class COnvifSoap {
public:
    COnvifSoap();
    virtual ~COnvifSoap();
    COnvifSoap(const COnvifSoap&) = delete;
    COnvifSoap& operator=(const COnvifSoap&) = delete;

    // ---- log-on
    int Init(const char* endpoint, const char* ip, uint16_t port, const char* user, const char* password, bool useByTls,
             COnvifDev* dev);
    int InitOnvifClient(const char* endpoint, const char* ip, uint16_t port, const char* user, const char* password);
    // 0, or 2 when an argument is missing or too long (nothing is changed then).
    int InitLoginParam(const char* endpoint, const char* ip, uint16_t port, const char* user, const char* password);

    // ---- call preparation and release (0, or 1 when the password cannot be
    // decrypted: the call must not go out)
    int InitSoapCallParam(_OnvifServiceType service, struct soap& ctx, char*& endpoint);
    int InitSoapCallParamForAuth(_OnvifServiceType service, struct soap& ctx, char*& endpoint);
    int InitSoapCallParamForEvent(_OnvifServiceType service, struct soap& ctx, char*& endpoint,
                                  SOAP_ENV__Header& header, const char* address);
    void DestroySoap(struct soap* ctx);
    void InitSoap(struct soap& ctx);
    void InitSoapForAuth(struct soap& ctx);
    int InitAuthType(struct soap& ctx, const char* user, const char* password);
    int AddWsUsernameTokenAuth(const char* user, const char* password, struct soap& ctx);
    int AddHttpDigestAuth(const char* user, const char* password, struct soap& ctx);
    int AddHttpBasicAuth(const char* user, const char* password, struct soap& ctx);
    bool BindHttpDaAndSoap(struct soap* ctx, http_da_info* info);
    void DeleteHttpDaBySoap(struct soap* ctx);
    // A copy of the service's address; empty when it has none.
    std::string GetServiceEndPoint(_OnvifServiceType service);

    // ---- the one call frame of every operation (vuz_onvif_soap_call.h):
    // context, call preparation, send(ctx, endpoint), then onSuccess(ctx)
    // returning the result, or on a fault the log line, classification,
    // error report and onFault(ctx, code) returning the result; the context
    // is released before the return. 119101350 no context, 1 preparation
    // failed.
    template <class Send, class OnSuccess>
    int Call(const SoapOp& op, Send&& send, OnSuccess&& onSuccess);
    template <class Send, class OnSuccess, class OnFault>
    int Call(const SoapOp& op, Send&& send, OnSuccess&& onSuccess, OnFault&& onFault);
    // The fault block of Call: log, classification, report; the result.
    int FailCall(const SoapOp& op, struct soap& ctx);

    // ---- authentication detection
    int SendTestMessage(struct soap& ctx);
    int GetAuthType(const char* user, const char* password);
    void SetAuthType(_OnvifAuthorizeType type);
    _OnvifAuthorizeType GetAuthorizeType() const { return m_enAuthorizeType.load(); }
    EAUTHTYPE IsIncludeAuthType(const struct soap& ctx);
    static void strToLower(std::string& text);
    void TestMsgGetDeviceInformation(struct soap& ctx);
    void TestMsgGetProfiles(struct soap& ctx);
    void TestMsgGetNetworkInterfaces(struct soap& ctx);
    void TestMsgGetUsers(struct soap& ctx);
    void TestMsgGetStreamUri(struct soap& ctx);
    void InitMessageType();
    void SetTestMsgType(_OnvifTestMsgType type) { m_enTestMsgType = type; }
    _OnvifTestMsgType GetTestMsgType() const { return m_enTestMsgType; }
    void SetKeepAliveMsgType(_OnvifKeepAliveMsgType type) { m_enKeepAliveMsgType = type; }
    _OnvifKeepAliveMsgType GetKeepAliveMsgType() const { return m_enKeepAliveMsgType; }
    void SetEventReportTime(const std::string& text);
    std::string GetEventReportTime();

    // ---- capabilities and end points
    int GetCapabilities();
    int GetCapabilitiesByService();
    void GetCapabilities(_OnvifCapabilities& out);

    // ---- faults, keep-alive, reboot and reset
    std::string printError(const struct soap& ctx);
    std::string getErrorMsg(const struct soap& ctx);
    int HandleSpecialSoapError(const struct soap& ctx);
    int SendHeartbeat();
    void KeepAliveMsgGetSystemDateAndTime(struct soap& ctx, const char* endpoint);
    void KeepAliveMsgGetWsdlUrl(struct soap& ctx, const char* endpoint);
    void KeepAliveMsgGetDeviceInformation(struct soap& ctx, const char* endpoint);
    int SystemReboot();
    int SetSystemFactoryDefault();
    bool GetRebootNeed() const { return m_bRebootNeed.load(); }
    void SetRebootNeed(bool need) { m_bRebootNeed.store(need); }

    // ---- device information and sources
    int GetDeviceInformation(_OnvifDeviceInfo& out);
    int GetVideoSources();
    std::string GetVideoSource(unsigned index);
    unsigned GetVideoSourceCount();
    int GetAudioSourceChannel(unsigned audioSource, unsigned& channels);
    int GetAudioOutputs(short& count);
    int GetAlarmSources(short& inputs, short& outputs);
    int GetPTZNum(short& count);
    int GetAudioSources(short& count);
    // The audio source token of the video source's main-stream profile; no request.
    int GetAudioSourceBindWithVideoSource(std::string videoSource, std::string& audioSource);

    // ---- media profiles: inventory, table and token look-up
    // Append the device's usable profiles (Media, Media2); profiles without a
    // video source or video encoder configuration are deleted on the device.
    int GetProfiles(ONVIF_PROFILES& onvifProfiles);
    int GetProfiles2(ONVIF_PROFILES& onvifProfiles);
    // The token of one kind for one stream (0 main, 1 sub 1, 2 sub 2) of a
    // video source; KEP_VUZ_DEV_UN_SUPPORT for a stream the source lacks.
    int GetToken(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType, OnvifTokenType enTokenIndex,
                 std::string& strToken);
    unsigned GetStreamNum(const std::string& strVideoSource);
    void PrintProfilesInfo(const ONVIF_PROFILES& onvifProfiles);
    static bool selectprofiles(const COnvifProfile* former, const COnvifProfile* latter);
    // Moves the records into per-source vectors in the order of the video
    // source list; records of unknown sources are released.
    int BindProfilesWithVideoSource(ONVIF_PROFILES& onvifProfiles, ONVIF_PROFILES_EX& onvifProfilesEx);
    static void ClearProfilesVector(ONVIF_PROFILES& onvifProfiles);
    void ClearAllProfiles();
    // Fills the profile table from the device's profiles (inventory and
    // grouping only; the per-source set-up comes with the profile set-up).
    int LoadProfileTable();
    int CreateProfile(const std::string& strProfileName, std::string& strProfileToken);
    int DeleteProfile(const std::string& strProfileToken);

    // ---- profile set-up of every video source: streams bound to at most
    // three profiles, one G.711 audio encoder, alternative encoders,
    // analytics and PTZ (the device's profiles are created as needed).
    int InitOnvifProfiles();
    int InitStreamByProfiles(const std::string& strVideoSource, ONVIF_PROFILES& onvifProfiles);
    // Wanted profiles per video source: the larger of the H.264 and JPEG
    // configuration counts shared among the sources, at most 3.
    unsigned CalculateProfileNum(const ONVIF_ENCODER_CONFS& encodeConfigurations);
    void BindProfileToStream(std::string strVideoSource, ONVIF_PROFILES& onvifProfileVectorOld,
                             ONVIF_PROFILES& onvifProfileVectorNew);
    int RegulateVideoEncodeConfiguration(ONVIF_PROFILES&) { return 0; }
    int RegulateAudioEncodeConfiguration(ONVIF_PROFILES& onvifProfiles,
                                         const ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfg);
    int GetAlternativeVideoEncoderConfiguration(ONVIF_PROFILES& onvifProfiles,
                                                ONVIF_ENCODER_CONFS& encodeConfigurations);
    int GetAlternativeAudioEncoderConfiguration(ONVIF_PROFILES& onvifProfiles,
                                                ONVIF_AUDIO_ENCODER_CONFS& encodeConfigurations);
    // Moves the records with a video source and encoder into New; the others
    // are deleted on the device and released (their slots set to null).
    int PreProcessProfiles(ONVIF_PROFILES& onvifProfilesOld, ONVIF_PROFILES& onvifProfilesNew);
    bool GetUpgraded() const { return m_upgraded; }
    // Whether Init sets the profiles up after the log-on (on by default; off
    // leaves the device's profiles as they are, for callers that only probe).
    void SetProfileSetUpOnLogOn(bool on) { m_bProfileSetUpOnLogOn = on; }

    // ---- profile construction (always through the media service)
    int GetProfile(COnvifProfile& onvifProfile);
    int AddVideoSourceConfiguration(const std::string& strProfileToken, const std::string& strConfigurationToken);
    int AddAudioSourceConfiguration(const std::string& strProfileToken, const std::string& strConfigurationToken);
    int AddVideoEncoderConfiguration(const std::string& strProfileToken, const std::string& strConfigurationToken);
    int AddAudioEncoderConfiguration(const std::string& strProfileToken, const std::string& strConfigurationToken);
    int RemoveVideoEncoderConfiguration(const std::string& strProfileToken);
    int RemoveAudioEncoderConfiguration(const std::string& strProfileToken);
    int GetVideoSourceConfigurations(const std::string& strVideoSource, ONVIF_CONFS_LIST& videoSourceConfiguration);
    int GetAudioSourceConfigurations(ONVIF_CONFS_LIST& audioSourceConfiguration);
    int GetCompatibleVideoSourceConfigurations(ONVIF_CONFS_LIST& CompatibleVideoSourceConfigurations);
    int GetCompatibleVideoEncoderConfigurations(const std::string& strProfileToken,
                                                ONVIF_CONFS_LIST& CompatibleVideoEncoderConfigurations);
    int GetCompatibleAudioEncoderConfigurations(const std::string& strProfileToken,
                                                ONVIF_CONFS_LIST& CompatibleAudioEncoderConfigurations);
    // Creates `sizeProfilesNeedCreate` profiles "OtriumProfile<i>" for the
    // source, completes each and keeps those the device can stream.
    int HandleCreateProfile(const std::string& strVideoSource, unsigned sizeProfilesNeedCreate,
                            ONVIF_ENCODER_CONFS& encodeConfigurations);
    int HandleAddVideoSourceConfiguration(const std::string& strVideoSource, COnvifProfile& onvifProfile);
    int HandleAddVideoEncodeConfiguration(COnvifProfile& onvifProfile, ONVIF_ENCODER_CONFS& encodeConfigurations);
    int HandleAddAudioSourceConfiguration(COnvifProfile& onvifProfile);
    int HandleModifyAudioEncodeConfiguration(std::string& strProfileToken, std::string& strAudioEncodeConfTokenOld,
                                             std::string& strAudioEncodeConfTokenNew);
    // 0 when the device gives a stream address for the profile (RTP unicast
    // over RTSP); a refused password is KEP_PASSWORD_ERROR.
    int GetStreamUriByProfile(const std::string& strProfileToken);

    // ---- video encoder options cache (m_VideoEncoderCfgOptions): filled
    // once per video source (1 when the source is filled already, has no
    // profile list, or the list cannot be stored); cleared when the profile
    // table is loaded again. Export: 0, or 1 when nothing is cached.
    int GetVideoEncoderConfigurationOptions(const std::string& strVideoSource,
                                            enProfileAbnormalType& flagOnvifProfileEmpty);
    int GetVideoEncoderConfigurationOptions2(const std::string& strVideoSource,
                                             enProfileAbnormalType& flagOnvifProfileEmpty);
    int GetVideoEncoderConfigurationOptions(const std::string& strVideoSource,
                                            VIDEO_ENCODE_OPTIONS& stVideoEncodeAbilities);
    int GetVideoEncoderConfigurationOptions2(const std::string& strVideoSource,
                                             VIDEO_ENCODE_OPTIONS& stVideoEncodeAbilities);
    // Adds an answer's codecs to the record (media: a codec already there stays;
    // media2: each H.264 or H.265 entry replaces that codec's record).
    void BuildVideoEncoderConfigurationOptions(COnvifVideoEncoderConfigurationOptions* pOptions,
                                               const tt__VideoEncoderConfigurationOptions* answer,
                                               const std::string& strCfgToken);
    void BuildVideoEncoderConfigurationOptions2(COnvifVideoEncoderConfigurationOptions* pOptions,
                                                const std::vector<tt__VideoEncoder2ConfigurationOptions*>& answer,
                                                const std::string& strCfgToken);
    // The smaller and larger of the first and last numbers of a space-separated list.
    static void GetMinMax(const char* chSrc, MinMax& minMax);
    // Joins with "," into pDst (at most uiLen - 1 characters, terminated).
    static void BuildOptions(char* pDst, std::list<std::string>& pSrc, size_t uiLen);
    static void ClearOption(COnvifVideoEncoderConfigurationOptions* pOption);
    void ClearVideoEncoderCfgOptions();
    // A copy of the source's record pointers; false when none are cached.
    bool FindVideoEncoderOptions(const std::string& strVideoSource, ONVIF_VIDEO_ENCODER_CFG_OPTIONS& out);

    // ---- video encoder configurations: inventory (Media, Media2), reading a
    // stream into the gateway's stream record, and the checked write.
    int GetVideoEncoderConfigurations(ONVIF_ENCODER_CONFS& videoEncoderCfgs, ONVIF_PROFILES& onvifProfile);
    int GetVideoEncoderConfigurations2(ONVIF_ENCODER_CONFS& videoEncoderCfgs, ONVIF_PROFILES& onvifProfile);
    void InitVideoEncoderConfigurations(ONVIF_ENCODER_CONFS& videoEncoderCfgs, ONVIF_PROFILES& onvifProfile);
    // 1 when the stream has no encoder token.
    int GetVideoEncoderConfiguration(const std::string& strVideoSource, PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam,
                                     STREAM_TYPE_EX enStreamType);
    int GetVideoEncoderConfiguration2(const std::string& strVideoSource, PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam);
    // 0, or 1 for a null configuration.
    int ParseVideoEncoderConfiguration(const std::string& strVideoSource,
                                       const tt__VideoEncoderConfiguration* Configuration,
                                       PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam, STREAM_TYPE_EX enStreamType);
    int ParseVideoEncoderConfiguration(const std::string& strVideoSource,
                                       const tt__VideoEncoder2Configuration* Configuration,
                                       PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam, STREAM_TYPE_EX enStreamType);
    int GetVideoEncodingInterval(std::string strVideoSource, STREAM_TYPE_EX enStreamType, int& EncodingInterval);
    // The options' highest bit rate of the codec; 8192 when they do not tell.
    int GetBitrateLimitMax(const std::string& strVideoSource, const std::string& strVideoFormat,
                           STREAM_TYPE_EX enStreamType);
    // The stream's frame-rate limit read from the device; 30 when it cannot be read.
    uint32_t GetFrameRateLimit(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType);
    // 0 valid; 1 no options; 189115028 encode mode; 189108050 frame rate;
    // 189108051 bit rate; 189108054 I-frame interval; 189108052 resolution;
    // 189108053 profile.
    int IsVideoEncoderConfigurationValid(const std::string& strVideoSource, const _PU_STREAM_PARAM& stVideoStreamParam,
                                         STREAM_TYPE_EX enStreamType);
    // 0; 119101350 no configuration; 189109019 the codec cannot be changed;
    // 189108033 the device has no such configuration; 189109002 the device
    // refused the write (a codec change is undone).
    int SetVideoEncoderConfiguration(const std::string& strVideoSource,
                                     const tt__VideoEncoderConfiguration* Configuration, bool ForcePersistence,
                                     KEP_VIDEO_DEC_TYPE enVideoFormat, STREAM_TYPE_EX enStreamType);
    // As above; 2 for a stream type outside 0..10.
    int SetVideoEncoderConfiguration2(const std::string& strVideoSource,
                                      const tt__VideoEncoder2Configuration* Configuration,
                                      KEP_VIDEO_DEC_TYPE enVideoFormat, STREAM_TYPE_EX enStreamType);
    OnvifChangeVideoEncoderType IsSupportChangeVideoEncoder(const std::string& strVideoSource, KEP_VIDEO_DEC_TYPE,
                                                            STREAM_TYPE_EX enStreamType);
    int ChangeVideoEncodeFormat(const std::string& strVideoSource, ONVIF_PROFILES& onvifProfiles,
                                STREAM_TYPE_EX enStreamType, KEP_VIDEO_DEC_TYPE enVideoFormat);
    // A copy of the source's profile vector (the records stay the session's); false when none.
    bool FindProfiles(const std::string& strVideoSource, ONVIF_PROFILES& out) {
        return m_OnvifProfiles.find(strVideoSource, out) == 0;
    }

    // ---- events: notification subscriptions with Renew and Unsubscribe
    // (a hand-built request to the device's own events end point when the
    // ordinary call fails), pull points and their messages.
    // 119101350 no address; 1 an answer without ids; else the fault's class.
    int Subscribe(const char* LocalAddress, int ListenPort, std::string& strMessageId, std::string& strSubscriptionId);
    int Unsubscribe(const char* MessageId, const char* SubscriptionId);
    // 28 when the device could not be reached.
    int Renew(const char* MessageId, const char* SubscriptionId);
    // 0 when the device answers 200 OK; 1 otherwise (no WS-Security token to
    // carry, no answer, another status); 2 the connection failed.
    int UnsubscribeEx(const char* MessageId, const char* SubscriptionId);
    int RenewEx(const char* MessageId, const char* SubscriptionId);
    int CreatePullPointSubscription(std::string& MessageId);
    // Appends what the pull point holds (at most 2, waiting at most 6 s).
    int PullAlarmMessages(const char* MessageId, std::vector<_OnvifNotificationMessage>& notificationMessages);
    int ParseAlarmMessages(const _tev__PullMessagesResponse* aTev__PullMessagesResponse,
                           std::vector<_OnvifNotificationMessage>& notificationMessages);
    int ReceiveNotify();
    int GetEventProperties();
    static bool FindList(const std::list<std::string>& ListName, const std::string& strItam);

    // ---- recording and event search on the camera's own storage
    int FindRecordings(const std::string& strVideoSource, std::string& strSearchToken);
    // Rebuilds the list of video tracks (GetRecordInfoList) from one answer.
    int GetRecordingSearchResults(const std::string& strSearchToken);
    int EndSearch(const std::string& strSearchToken);
    int FindEvent(time_t tStartPoint, time_t tEndPoint, std::string& strSearchToken);
    // Pages (at most 200) through the events of the listed video tracks:
    // data-start events to listDataFrom, data-end events to listDataTo.
    int GetEventSearchResults(const std::string& strSearchToken, int iMin, int iMax,
                              std::list<RecordUnit>& listDataFrom, std::list<RecordUnit>& listDataTo);
    // 0 and whether the event's "IsDataPresent" item is true; 1 anything
    // else; 119101350 no text.
    static int ParseRecordMessage(const char* pMessage, bool& bVideoRecord);
    std::list<CRecordInfomation> GetRecordInfoList() const { return m_ListRecordInfo; }

    // ---- relay outputs and digital inputs. An output's index is the last
    // two characters of its channel code less one.
    // Fills mapAlarmOutToken (index -> relay token, sorted tokens from the
    // index on; existing keys stay) and the output's idle state and hold
    // time; a bistable relay is made monostable. 1: code too short, or the
    // device listed a relay without token.
    int GetRelayOutputs(PU_ALARM_SWITCH_INFO& stAlarmOutParam, std::map<int, std::string>& mapAlarmOutToken);
    int SetRelayOutputSettings(const std::string& strToken, const PU_ALARM_SWITCH_INFO& stAlarmOutParam);
    // Drives the contact to SwitchState (open true); 1 when the device does
    // not list the token or gives it no settings.
    int SetRelayOutputState(const std::string& strToken, const PU_ALARM_SWITCH_INFO& stAlarmOutParam);
    // Drives the first listed relay's contact closed; 1 when none is listed.
    int SetRelayOutputStatePelco(const std::string&, int);
    // Appends the tokens of the device's digital inputs.
    int GetDigitalInput(std::list<std::string>& listDigtailInputToken);

    // ---- imaging settings of a video source (imaging service). 1 when the
    // source has no token; else the fault's class.
    int GetImagingSettings(const std::string& strVideoSource, _PU_IMAGE_PARAM_CONFIG& stImageParam);
    static int ParseImagingSettings(const _timg__GetImagingSettingsResponse& answer,
                                    _PU_IMAGE_PARAM_CONFIG& stImageParam);
    // The ranges; those the device does not give stay 0..255, flag false.
    int GetImageParamOptions(const std::string& strVideoSource, _PU_IMAGE_PARAM_CONFIG& stImageParam);
    int SetImagingSettings(const std::string& strVideoSource, tt__ImagingSettings20* ImagingSettings,
                           bool ForcePersistence);
    int GetImagExtParam(const std::string& strVideoSource, _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam);
    static int ParseImagExtParam(const _timg__GetImagingSettingsResponse& answer,
                                 _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam);
    // Read-modify-write: the groups flagged in the record replace the
    // device's parts, the rest goes back as the device gave it.
    int SetImagExtParam(const std::string& strVideoSource, const _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam);
    int GetOptions(const std::string& strVideoSource, _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam);
    static int ParseImagOptions(const _timg__GetOptionsResponse& answer,
                                _PU_EXTENDED_IMAGE_PARAM_CONFIG& stImageExtParam);

    // ---- network settings (device service)
    // Reads the first interface; 189108039 when the call fails.
    int GetNetworkInterfaces(PU_NET_CONF_STRU& stNetConf);
    int GetNetworkDefaultGateway(PU_NET_CONF_STRU& stNetConf);
    // The session's HTTP (HTTPS with TLS) port as the device lists it; 1
    // when that is 144; 189108039 when the call fails.
    int GetNetworkProtocols(PU_NET_CONF_STRU& stNetConf);
    // Writes the first interface's address; remembers a reboot the device asks for.
    int SetNetworkInterfaces(const PU_NET_CONF_STRU& stNetConf);
    int SetNetworkDefaultGateway(const PU_NET_CONF_STRU& stNetConf);
    // Sends nDevPort as the port of the protocol the session speaks (HTTP, or HTTPS with TLS), enabled.
    int SetNetworkProtocols(const PU_NET_CONF_STRU& stNetConf);
    void SetDevServiceAddr(const char* pszDevServiceAddr, unsigned short uiPort);

    // ---- firmware upgrade and system log (device service)
    // The firmware file posted to the upload address the device gives, only
    // when that address is on the device's own host.
    int UpgradeFirmwareByHttpPost(const std::string& strLocalFile, const std::string& strUserName,
                                  const std::string& strPassword);
    int UpgradeFirmwareByMtom(const std::string& strLocalFile);
    // 1 when the device gives no upload address.
    int GetDevUpgradeInfo(std::string& url, unsigned long& uploadDelay, unsigned long& expectedDownTime);
    // 0, 1 the address is not on the device's host, or the upload's failure.
    int HttpUpload(const std::string& uploadUrl, const std::string& localFile, const std::string& strUserName,
                   const std::string& strPassword);
    int ConnectRemote(const std::string&, const std::string&, const std::string&) { return 0; }
    int GetSystemLog(std::string& strSystemLogs);
    int UpgradeSystemFirmware();
    int StartFirmwareUpgrade();
    bool GetUpgradeStatus() const { return m_upgraded; }
    void SetUpgradeStatus(bool upgrade) { m_upgraded = upgrade; }

    // ---- on-screen display of a video source's main-stream configuration
    // Appends the camera's text overlays (date-time and plain texts).
    int GetOSDs(const std::string& strVideoSource, _PU_OSD_CONF_STRU_STRU& stOsdParam);
    int DeleteOSD(char* strOSDToken);
    int DelAllOSDs(const std::string& strVideoSource, _OSD_NAME_COLOR& OSDColor);
    // Deletes the overlays not wanted; wanted plain texts found on the camera
    // leave stOsdParam's name list.
    int DelOSDOptions(const std::string& strVideoSource, _PU_OSD_CONF_STRU_STRU& stOsdParam, _OSD_NAME_COLOR& OSDColor);
    int CreateOSDs(const std::string& strVideoSource, const _PU_OSD_CONF_STRU_STRU& stOsdParam,
                   _OSD_NAME_COLOR& OSDColor);
    // 0, or 189109011 when deleting or creating failed.
    int SetOSD(const std::string& strVideoSource, const _PU_OSD_CONF_STRU_STRU& stOsdParam);

    // ---- PTZ preset tours of a video source's main-stream profile
    int CreatePresetTour(const std::string& strVideoSource, std::string& strPresetTourToken);
    // Fills the tracks (at most PRESET_TOUR_MAX_NUM tours, PRESET_MAX_NUM
    // points each, never beyond the record's 16 and 32); 1 when the device
    // lists more tours or a tour without token.
    int GetPresetTour(const std::string& strVideoSource, _MSG_PTZ_GET_CRUISE_TRACK_RSP& stGetPresetTour);
    // Rewrites the tour's spots from the points with a preset token; 1 when
    // there are none or the device has no such tour.
    int ModifyPresetTour(const std::string& strVideoSource, const _MSG_PTZ_SET_CRUISE_TRACK_REQ& stCruise);
    int RemovePresetTour(const std::string& strVideoSource, std::string strPresetTourToken);
    // 4128 starts, 4129 stops the tour named in iParam2; 1 for other codes.
    int OperatePresetTour(const std::string& strVideoSource, const _MSG_PTZ_CTRL_REQ& stPtzControl);

    // ---- PTZ configuration, auxiliary switches, status
    int GetConfiguration(std::string& strNodeToken, std::string& strConfToken);
    int AddPtzConfiguration(const std::string&, COnvifProfile* pOnvifProfile);
    int HandleAddPtzConfiguration(const std::string& strVideoSource, COnvifProfile* pOnvifProfile);
    // nValue 1 wiper, 2 IR lamp; iCommand 20481 on, 20482 off.
    int LenAuxiliaryCtrl(const std::string& strVideoSource, int iCommand, int nValue);
    bool GetPtzStatus(const std::string& strVideoSource);
    int GetPtzAbsPosition(const std::string& strVideoSource, _MSG_PTZ_ABS_POSITION_RSP& stAbsPositionRsp);
    bool getRebootNeed() const { return m_bRebootNeed.load(); }

    // ---- video analytics: configurations of the profiles, supported
    // modules and rules of a topic, their parameters and instance names.
    int HandleGetVideoAnalyticsConfigurations(const std::string& strVideoSource, ONVIF_PROFILES& OnvifProfile);
    // 189108046 when the device has no configuration.
    int GetVideoAnalyticsConfigurations(ONVIF_PROFILES& OnvifProfile);
    int GetCompatibleVideoAnalyticsConfigurations(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType,
                                                  ONVIF_CONFS_LIST& CompVideoAnaCfgs);
    int AddVideoAnalyticsConfiguration(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType,
                                       const std::string& strVideoAnaCfgToken);
    bool IsSupportAnalyticsConfiguration(const std::string& strConfigurationToken);
    bool IsSupportModuleTopic(const char* pParentTopic, const std::string& strConfigurationToken,
                              std::string& strSupportModuleName);
    bool IsSupportRulesTopic(const char* pParentTopic, const std::string& strConfigurationToken,
                             std::string& strSupportRuleName);
    // Appends the module records, then the rule records, of the topic.
    int GetVideoAnalyticsRules(const std::string& strVideoSource, const char* pParentTopic,
                               std::list<CVideoAnalyticsPara>& listVideoAnalytics);
    int GetAnalyticsModulesPara(const std::string& strConfigurationToken, const std::string& strSupportModuleName,
                                std::list<CVideoAnalyticsPara>& listVideoAnalyticsPara);
    int GetAnalyticsRulesPara(const std::string& strConfigurationToken, const std::string& strSupportRulesName,
                              std::list<CVideoAnalyticsPara>& listVideoAnalyticsPara);
    // Module texts are cut to 256 characters; a rule text longer than that
    // ends the rule's parse with 1.
    static int ParseAnalyticsModulesPara(const tt__ItemList* ptt_ItemList,
                                         std::list<_ANALYTICS_SIMPLE_ITEM>& listSimpleItem,
                                         std::list<_ANALYTICS_ELEMENT_ITEM>& listElementItem);
    static int ParseAnalyticsRulesPara(const tt__ItemList* ptt_ItemList,
                                       std::list<_ANALYTICS_SIMPLE_ITEM>& listSimpleItem,
                                       std::list<_ANALYTICS_ELEMENT_ITEM>& listElementItem);
    int GetAnalyticsModules(const std::string& strVideoAnalyticConfigToken, const std::string& strSupportModulesName,
                            std::list<std::string>& listModulesName);
    int GetAnalyticsRules(const std::string& strVideoAnalyticConfigToken, const std::string& strSupportRuleName,
                          std::list<std::string>& listRulesName);
    // Writes modules, then rules: the device's one instance of the topic's
    // type is changed in place, several (or a refused change) are replaced
    // by the rule records. 1 null topic or no token; 189108033 no analytics.
    int SetVideoAnalyticsConfigurations(const std::string& strVideoSource, const char* pParentTopic,
                                        std::list<CVideoAnalyticsPara>& listVideoAnalytics);
    int SetVideoAnalyticsModulesConfigurations(const std::string& strVideoAnalyticConfigToken, const char* pParentTopic,
                                               std::list<CVideoAnalyticsPara>& listVideoAnalytics);
    int SetVideoAnalyticsRulesConfigurations(const std::string& strVideoAnalyticConfigToken, const char* pParentTopic,
                                             std::list<CVideoAnalyticsPara>& listVideoAnalytics);
    int ModifyAnalyticsMoules(const std::string& strConfigurationToken,
                              std::list<CVideoAnalyticsPara>& listVideoAnalytics);
    int ModifyAnalyticsRules(const std::string& strConfigurationToken,
                             std::list<CVideoAnalyticsPara>& listVideoAnalytics);
    int DeleteAnalyticsRules(const std::string& strVideoAnalyticConfigToken, const std::string&,
                             std::list<std::string>& listRulesName);
    int DeleteAnalyticsModules(const std::string&, const std::string&, std::list<std::string>&) { return 0; }
    int CreateAnalyticsRules(const std::string& strConfigurationToken,
                             std::list<CVideoAnalyticsPara> listVideoAnalyticsPara);
    int CreateAnalyticsModules(const std::string&, std::list<CVideoAnalyticsPara>) { return 0; }
    bool IsSupportVideoAnalytics() const { return m_bIsSupportVideoAnalytics; }
    std::string GetAnalysisRuleName() const { return m_AnalysisRuleNames[0]; }

    // ---- audio encoder of a video source (main-stream profile, media service)
    int GetAudioEncoderConfigurations(ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs, ONVIF_PROFILES& onvifProfile);
    int GetAudioEncoderConfigurations2(ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs, ONVIF_PROFILES& onvifProfile);
    static void BindaudioEncoderCfgsToMap(const ONVIF_CONFS_STATUS_LIST& G711Configurations,
                                          const ONVIF_CONFS_STATUS_LIST& G726Configurations,
                                          const ONVIF_CONFS_STATUS_LIST& AACConfigurations,
                                          ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs);
    void InitAudioEncoderConfigurations(ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs, ONVIF_PROFILES& onvifProfile);
    // Rates reported in hertz or bits are read in kilo units; 0 reads 8 kHz and 64 kbit/s.
    int GetAudioEncoderConfiguration(const std::string& strVideoSource, VUZ_PU_AUDIO_INFO& stAudioParam,
                                     STREAM_TYPE_EX);
    // 189108046 when the main profile has no audio encoder token.
    int SetAudioEncoderConfiguration(const std::string& strVideoSource, const VUZ_PU_AUDIO_INFO& stAudioParam,
                                     AUDIO_FORMAT_TYPE enAudioFormat);
    // The device's audio options into the cache (emptied first).
    int GetAudioEncoderConfigurationOptions();
    void ClearAudioEncoderCfgOptions();
    // Turns the first configuration of the inventory's G.711, else G.726,
    // else AAC list into the asked format with the first listed G.711 rates;
    // 1 without cached options or inventory.
    int SetAudioEncoderConfiguration(AUDIO_FORMAT_TYPE enAudioFormat, const ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfg,
                                     std::string& strAudioEncoderCfgToken);
    bool IsSupportChangeAudioFormat(const std::string& strVideoSource, AUDIO_FORMAT_TYPE enAudioFormat,
                                    STREAM_TYPE_EX enStreamType);

    // ---- multicast of a stream's profile (media service). The writes lay
    // the caller's multicast record into the device's configuration for the
    // call; 1 for a null record or an answer without configuration.
    int StartMulticastStreaming(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType);
    int StopMulticastStreaming(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType);
    int SetVideoEncoderMulticastConfiguration(const std::string& strVideoSource, tt__MulticastConfiguration* pMulticast,
                                              bool ForcePersistence, STREAM_TYPE_EX enStreamType);
    int SetAudioEncoderMulticastConfiguration(const std::string& strVideoSource, tt__MulticastConfiguration* pMulticast,
                                              bool ForcePersistence, STREAM_TYPE_EX enStreamType);
    int SetMetadataMulticastConfiguration(const std::string& strVideoSource, tt__MulticastConfiguration* pMulticast,
                                          bool ForcePersistence, STREAM_TYPE_EX enStreamType);

    // ---- stream, snapshot and replay addresses, key frames. Addresses are
    // handed on exactly as the device sent them; szUri holds 512 bytes.
    int GetStreamUri(const std::string& strVideoSource, unsigned iProtocol, unsigned iStreamType, char* szUri,
                     STREAM_TYPE_EX enStreamType);
    int GetStreamUri(std::string& out_strStreamUri);
    // The token of the device's first profile (pChEndPoint null: the media end point).
    int GetProfile(std::string& out_strPrefileToken, const char* pChEndPoint);
    int GetReplayUri(const std::string& strVideoSource, unsigned iProtocol, unsigned iStreamType, char* szUri,
                     const std::string& strRecordToken);
    int GetSnapshotUri(const std::string& strVideoSource, std::string& strUri);
    int SetSynchronizationPoint(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType);

    // ---- PTZ of a video source's main-stream profile (PTZ service)
    int PTZStop(const std::string& strVideoSource);
    int PTZContinuousMove(const std::string& strVideoSource, _OnvifPtzSpeed& ptzSpeed);
    int PTZAbsoluteMove(const std::string& strVideoSource, _OnvifPtzSpeed& Position);
    int PTZRelativeMove(const std::string& strVideoSource, _OnvifPtzSpeed& Position);
    int PTZGotoHomePosition(const std::string& strVideoSource, _OnvifPtzSpeed& ptzSpeed);
    // 189117006 the home position cannot be overwritten; 189117007 not while the PTZ moves.
    int PTZSetHomePosition(const std::string& strVideoSource);
    // Appends the presets that have a token and a name (at most PTZ_INDEX_MAX examined).
    int PTZGetPresets(const std::string& strVideoSource, std::list<_MSG_PTZ_GET_PRESET_RSP>& listPtzPresetInfo);
    // pszPresetToken: 64 bytes, in the token to overwrite (empty: new), out the device's token.
    int PTZSetPreset(const std::string& strVideoSource, char* pszPresetToken, const char* pszPresetName);
    int PTZRemovePreset(const std::string& strVideoSource, const char* PresetToken);
    int PTZGotoPreset(const std::string& strVideoSource, const char* PresetToken, _OnvifPtzSpeed& ptzSpeed);

    // ---- lens focus of a video source (imaging service)
    int FocusMove(const std::string& strVideoSource, float speed);
    int FocusStop(const std::string& strVideoSource);
    // Outputs untouched when the device gives no continuous speed range.
    int GetFocusMoveOptions(const std::string& strVideoSource, float& minSpeed, float& maxSpeed);
    int GetFocusStatus(bool) { return 0; }

    // ---- device clock and NTP (device service)
    int GetSystemTimePara(_PU_TIME_CONF_STRU& stTimeConf);
    int GetNtpPara(_PU_TIME_CONF_STRU& stTimeConf);
    // 189108019 for an unknown zone (20) or a zone text that cannot be made.
    int SetSystemDateAndTime(const _PU_TIME_CONF_STRU& stTimeConf);
    int SetNtpPara(const _PU_TIME_CONF_STRU& stTimeConf);
    // Makes the device's date-time type stSetDateType (int values of
    // tt__SetDateTimeType); stGetDateType receives the type read.
    int GetandSetSystemDateAndTime(int& stGetDateType, const int& stSetDateType);
    int EnableNTP();
    int GetSystemDateAndTime(tt__Date& UTCDate, tt__Time& UTCTime);

    // ---- time zones: a number in a TZ text counts hours west of Greenwich
    // (POSIX); offsets are seconds east. See the results in each comment.
    // 0 nDevTimeZone set; 1 no entry matched; 189108033 no table; 119101350 no TZ text.
    int GetUtcOffsetSec(const tt__SystemDateTime* pSystemDateAndTime, _PU_TIME_CONF_STRU& stTimeConf);
    // 0 nDevTimeZone set; 1 nothing recognised; 119101350 no TZ text.
    int GetUtcOffsetSecByFuzzyMatch(const tt__SystemDateTime* pSystemDateAndTime, _PU_TIME_CONF_STRU& stTimeConf);
    // 0 (strTimeZone set when an entry covers the offset); 189108049 offset
    // outside -43200..50400; 189108033 no table.
    int GetTimeZoneInfoBySec(const _PU_TIME_CONF_STRU& stTimeConf, std::string& strTimeZone);
    // 0 and local minus UTC time in seconds; 1 a part missing.
    int GetUtcOffset(const tt__SystemDateTime* pSystemDateAndTime, int& iDevTimeZone);
    // 0 (offset set when there is a TZ text); 1 no record, or numbers beyond a week.
    int GetUtcOffsetSpecial(const tt__SystemDateTime* pSystemDateAndTime, int& iDevTimeZone);
    static int GetCommonBefZone(const std::string& strTz, size_t ipos, std::string& strdst, int& flag);
    static int GetCommonAftZone(const std::string& strTz, size_t ipos, size_t len, std::string& strdst);
    static int GetUncommonZone(const std::string& strTz, size_t ipos, std::string& strdst, int& flag);

    // ---- accessors
    void SetLoginState(_OnvifLoginState state);
    void GetLoginState(_OnvifLoginState& state);
    void GetSupportCache(short& out) const { out = m_bSupportFindRecording ? 1 : 0; }
    std::string toString();
    COnvifDev* GetCOnvifDev() const { return m_pOnvifDev; }
    std::string GetDevServiceAddr();
    const char* GetIP() const { return m_szIP; }
    uint16_t GetPort() const { return m_nPort; }
    bool GetUseByTls() const { return m_useByTls; }
    void SetUseByTls(bool useByTls) { m_useByTls = useByTls; }
    unsigned GetWaitProbeMatchTimes() const { return m_uiWaitProbeMatchTimes; }
    // How many digest records are bound to live contexts.
    size_t GetHttpDaCount();

private:
    // The password decrypted into a 256-byte buffer; false (logged under
    // title) when it cannot be.
    bool DecryptPassword(char (&buffer)[256], const char* title);
    void BuildTestEndpoint(char (&out)[65], const char* path, bool forceHttps);
    // Copies one service address of a capabilities answer, rewritten for TLS.
    void CopyAddress(char* field, size_t size, size_t count, const std::string& addr);
    // The token of one kind of the source's main-stream profile; false (logged) when there is none.
    bool MainToken(const std::string& strVideoSource, OnvifTokenType kind, const char* title, std::string& token);
    int ReadVideoOptions(const std::string& token, COnvifVideoEncoderConfigurationOptions& rec, bool onlyForJpeg);
    int ReadVideoOptions2(const std::string& token, COnvifVideoEncoderConfigurationOptions& rec);
    int StoreVideoOptions(const std::string& strVideoSource, ONVIF_VIDEO_ENCODER_CFG_OPTIONS& list,
                          enProfileAbnormalType& flagOnvifProfileEmpty, const char* title, const char* findTitle);
    int ExportVideoOptions(const std::string& strVideoSource, VIDEO_ENCODE_OPTIONS& out, bool withH265);
    const COnvifVideoEncoderConfigurationOptions* StreamOptions(const std::string& strVideoSource,
                                                                STREAM_TYPE_EX enStreamType,
                                                                ONVIF_VIDEO_ENCODER_CFG_OPTIONS& holder,
                                                                const char* title);
    int PrepareEncoderWrite(const std::string& strVideoSource, KEP_VIDEO_DEC_TYPE enVideoFormat,
                            STREAM_TYPE_EX enStreamType, ONVIF_PROFILES& profiles, KEP_VIDEO_DEC_TYPE& former,
                            bool& changed, std::string& token, bool media2);
    // The event report time as sent (at most 32 characters).
    std::string EventTermination();
    // The hand-built Renew (renew true) or Unsubscribe, posted to the events end point.
    int SendSubscriptionRequest(const char* MessageId, const char* SubscriptionId, bool renew, const char* title);
    int ModifyAnalyticsInPlace(const std::string& strConfigurationToken,
                               std::list<CVideoAnalyticsPara>& listVideoAnalytics, bool modules);
    SoapOp ClockOp(const char* reportTitle, bool withEndpoint, int reportCode);
    int StoreCapabilities(const tt__Capabilities* caps);
    void StoreServices(const std::vector<tds__Service*>& services);
    int PrepareCall(_OnvifServiceType service, struct soap& ctx, char*& endpoint, bool forAuth, const char* title);

    COnvifDev* m_pOnvifDev;  // not owned
    std::string m_strSCULinkID;
    std::string m_strMainDevID;
    char m_szUserName[65];
    char m_szPassword[256];  // stored (encrypted) form
    char m_szIP[25];
    uint16_t m_nPort;
    _OnvifCapabilities m_Capabilities;  // under m_CapabilitiesMutex
    char m_szDevServiceAddr[65];        // under m_CapabilitiesMutex
    std::recursive_mutex m_CapabilitiesMutex;
    _OnvifTestMsgType m_enTestMsgType;
    _OnvifKeepAliveMsgType m_enKeepAliveMsgType;
    std::atomic<_OnvifAuthorizeType> m_enAuthorizeType;
    std::string m_strEventReportTime;  // under m_EventReportTimeMutex
    std::mutex m_EventReportTimeMutex;
    bool m_bSupportFindRecording;
    std::string m_strProfileToken;
    std::atomic<bool> m_bRebootNeed;
    std::map<struct soap*, http_da_info*> m_mapHttpda;  // under m_mapHttpMutex
    std::recursive_mutex m_mapHttpMutex;
    _OnvifLoginState m_enLoginState;  // under m_LoginStateMutex
    std::recursive_mutex m_LoginStateMutex;
    unsigned m_uiWaitProbeMatchTimes;
    ONVIF_PROFILES_EX m_OnvifProfiles;  // owns the records
    std::recursive_mutex m_OnvifProfileVectorMutex;
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS_MAP m_VideoEncoderCfgOptions;
    ONVIF_AUDIO_ENCODER_CFG_OPTIONS_MAP m_AudioEncoderCfgOptions;
    std::list<CRecordInfomation> m_ListRecordInfo;
    bool m_bProfileSetUpOnLogOn = true;
    bool m_bIsSupportVideoAnalytics = false;  // the device's requests run one at a time
    bool m_bIsSupportRuleEngine = false;
    char m_AnalysisRuleNames[10][65] = {};     // the record-list query's thread only
    std::list<std::string> m_VideoSourceList;  // under m_VideoSourceMutex
    std::mutex m_VideoSourceMutex;
    bool m_useByTls;
    std::string m_strError;
    bool m_upgraded;
};
