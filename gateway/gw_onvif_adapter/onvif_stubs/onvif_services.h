// gSOAP interface header of the ONVIF services the adapter talks to.
// soapcpp2 turns it into the client stubs (libonvif_stubs) and the server
// skeletons that the camera simulator uses. Only the operations and fields
// the adapter reads or writes are declared: elements a peer sends beyond
// these are skipped when parsing.
// soapcpp2 syntax (attributes, occurrence bounds) is not C++: keep the
// formatter away.
// clang-format off

#import "wsa5.h"
#import "wsse.h"
// Durations are milliseconds (gSOAP's duration serialiser).
#import "custom/duration.h"

//gsoap tt schema namespace: http://www.onvif.org/ver10/schema
//gsoap tt schema elementForm: qualified
//gsoap tt schema attributeForm: unqualified

//gsoap tds service name: DeviceBinding
//gsoap tds service namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds schema namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds schema elementForm: qualified
//gsoap tds schema attributeForm: unqualified

//gsoap trt service name: MediaBinding
//gsoap trt service namespace: http://www.onvif.org/ver10/media/wsdl
//gsoap trt schema namespace: http://www.onvif.org/ver10/media/wsdl
//gsoap trt schema elementForm: qualified
//gsoap trt schema attributeForm: unqualified

//gsoap tr2 service name: Media2Binding
//gsoap tr2 service namespace: http://www.onvif.org/ver20/media/wsdl
//gsoap tr2 schema namespace: http://www.onvif.org/ver20/media/wsdl
//gsoap tr2 schema elementForm: qualified
//gsoap tr2 schema attributeForm: unqualified

//gsoap tptz service name: PTZBinding
//gsoap tptz service namespace: http://www.onvif.org/ver20/ptz/wsdl
//gsoap tptz schema namespace: http://www.onvif.org/ver20/ptz/wsdl
//gsoap tptz schema elementForm: qualified
//gsoap tptz schema attributeForm: unqualified

//gsoap trp service name: ReplayBinding
//gsoap trp service namespace: http://www.onvif.org/ver10/replay/wsdl
//gsoap trp schema namespace: http://www.onvif.org/ver10/replay/wsdl
//gsoap trp schema elementForm: qualified
//gsoap trp schema attributeForm: unqualified

//gsoap timg service name: ImagingBinding
//gsoap timg service namespace: http://www.onvif.org/ver20/imaging/wsdl
//gsoap timg schema namespace: http://www.onvif.org/ver20/imaging/wsdl
//gsoap timg schema elementForm: qualified
//gsoap timg schema attributeForm: unqualified
//gsoap tan service name: AnalyticsEngineBinding
//gsoap tan service namespace: http://www.onvif.org/ver20/analytics/wsdl
//gsoap tan schema namespace: http://www.onvif.org/ver20/analytics/wsdl
//gsoap tan schema elementForm: qualified
//gsoap tan schema attributeForm: unqualified
//gsoap tev service name: EventBinding
//gsoap tev service namespace: http://www.onvif.org/ver10/events/wsdl
//gsoap tev schema namespace: http://www.onvif.org/ver10/events/wsdl
//gsoap tev schema elementForm: qualified
//gsoap tev schema attributeForm: unqualified
//gsoap wsnt schema namespace: http://docs.oasis-open.org/wsn/b-2
//gsoap wsnt schema elementForm: qualified
//gsoap wsnt schema attributeForm: unqualified
//gsoap tse service name: SearchBinding
//gsoap tse service namespace: http://www.onvif.org/ver10/search/wsdl
//gsoap tse schema namespace: http://www.onvif.org/ver10/search/wsdl
//gsoap tse schema elementForm: qualified
//gsoap tse schema attributeForm: unqualified
//gsoap tmd service name: DeviceIOBinding
//gsoap tmd service namespace: http://www.onvif.org/ver10/deviceIO/wsdl
//gsoap tmd schema namespace: http://www.onvif.org/ver10/deviceIO/wsdl
//gsoap tmd schema elementForm: qualified
//gsoap tmd schema attributeForm: unqualified

#include <string>
#include <vector>

typedef std::string xsd__string;
typedef std::string xsd__anyURI;
typedef std::string xsd__token;
typedef std::string tt__ReferenceToken;
typedef std::string tt__Name;

// ---------------------------------------------------------------- schema (tt)

enum tt__CapabilityCategory { tt__CapabilityCategory__All, tt__CapabilityCategory__Analytics,
                              tt__CapabilityCategory__Device, tt__CapabilityCategory__Events,
                              tt__CapabilityCategory__Imaging, tt__CapabilityCategory__Media,
                              tt__CapabilityCategory__PTZ };

enum tt__FactoryDefaultType { tt__FactoryDefaultType__Hard, tt__FactoryDefaultType__Soft };

enum tt__StreamType { tt__StreamType__RTP_Unicast, tt__StreamType__RTP_Multicast };
enum tt__TransportProtocol { tt__TransportProtocol__UDP, tt__TransportProtocol__TCP, tt__TransportProtocol__RTSP,
                             tt__TransportProtocol__HTTP };
// H265 is not in the schema's list, but cameras send it in the media
// service's configurations: without it their whole answer would be refused.
enum tt__VideoEncoding { tt__VideoEncoding__JPEG, tt__VideoEncoding__MPEG4, tt__VideoEncoding__H264,
                         tt__VideoEncoding__H265 };
enum tt__H264Profile { tt__H264Profile__Baseline, tt__H264Profile__Main, tt__H264Profile__Extended,
                       tt__H264Profile__High };
enum tt__Mpeg4Profile { tt__Mpeg4Profile__SP, tt__Mpeg4Profile__ASP };
enum tt__AudioEncoding { tt__AudioEncoding__G711, tt__AudioEncoding__G726, tt__AudioEncoding__AAC };

class tt__OnvifVersion {
    int Major 1;
    int Minor 1;
};

class tt__AnalyticsCapabilities {
    xsd__anyURI XAddr 1;
    bool RuleSupport 1;
    bool AnalyticsModuleSupport 1;
};

class tt__SystemCapabilitiesExtension {
    bool* HttpFirmwareUpgrade 0;
    bool* HttpSystemBackup 0;
    bool* HttpSystemLogging 0;
    bool* HttpSupportInformation 0;
};

class tt__SystemCapabilities {
    bool DiscoveryResolve 1;
    bool DiscoveryBye 1;
    bool RemoteDiscovery 1;
    bool SystemBackup 1;
    bool SystemLogging 1;
    bool FirmwareUpgrade 1;
    std::vector<tt__OnvifVersion*> SupportedVersions 0;
    tt__SystemCapabilitiesExtension* Extension 0;
};

class tt__IOCapabilities {
    int* InputConnectors 0;
    int* RelayOutputs 0;
};

class tt__DeviceCapabilities {
    xsd__anyURI XAddr 1;
    tt__SystemCapabilities* System 0;
    tt__IOCapabilities* IO 0;
};

class tt__EventCapabilities {
    xsd__anyURI XAddr 1;
    bool WSSubscriptionPolicySupport 1;
    bool WSPullPointSupport 1;
    bool WSPausableSubscriptionManagerInterfaceSupport 1;
};

class tt__ImagingCapabilities {
    xsd__anyURI XAddr 1;
};

class tt__RealTimeStreamingCapabilities {
    bool* RTPMulticast 0;
    bool* RTP_USCORETCP 0;
    bool* RTP_USCORERTSP_USCORETCP 0;
};

class tt__MediaCapabilities {
    xsd__anyURI XAddr 1;
    tt__RealTimeStreamingCapabilities* StreamingCapabilities 0;
};

class tt__PTZCapabilities {
    xsd__anyURI XAddr 1;
};

class tt__DeviceIOCapabilities {
    xsd__anyURI XAddr 1;
    int VideoSources 0;
    int VideoOutputs 0;
    int AudioSources 0;
    int AudioOutputs 0;
    int RelayOutputs 0;
};

class tt__SearchCapabilities {
    xsd__anyURI XAddr 1;
    bool MetadataSearch 0;
};

class tt__ReplayCapabilities {
    xsd__anyURI XAddr 1;
};

class tt__CapabilitiesExtension {
    tt__DeviceIOCapabilities* DeviceIO 0;
    tt__SearchCapabilities* Search 0;
    tt__ReplayCapabilities* Replay 0;
};

class tt__Capabilities {
    tt__AnalyticsCapabilities* Analytics 0;
    tt__DeviceCapabilities* Device 0;
    tt__EventCapabilities* Events 0;
    tt__ImagingCapabilities* Imaging 0;
    tt__MediaCapabilities* Media 0;
    tt__PTZCapabilities* PTZ 0;
    tt__CapabilitiesExtension* Extension 0;
};

class tt__Date {
    int Year 1;
    int Month 1;
    int Day 1;
};

class tt__Time {
    int Hour 1;
    int Minute 1;
    int Second 1;
};

class tt__DateTime {
    tt__Time* Time 1;
    tt__Date* Date 1;
};

class tt__TimeZone {
    xsd__token TZ 1;
};

enum tt__SetDateTimeType { tt__SetDateTimeType__Manual, tt__SetDateTimeType__NTP };

class tt__SystemDateTime {
    enum tt__SetDateTimeType DateTimeType 1;
    bool DaylightSavings 1;
    tt__TimeZone* TimeZone 0;
    tt__DateTime* UTCDateTime 0;
    tt__DateTime* LocalDateTime 0;
};

enum tt__UserLevel { tt__UserLevel__Administrator, tt__UserLevel__Operator, tt__UserLevel__User,
                     tt__UserLevel__Anonymous, tt__UserLevel__Extended };

class tt__User {
    xsd__string Username 1;
    xsd__string* Password 0;
    enum tt__UserLevel UserLevel 1;
};

class tt__NetworkInterfaceInfo {
    xsd__token* Name 0;
    xsd__token HwAddress 1;
    int* MTU 0;
};

class tt__PrefixedIPv4Address {
    xsd__token Address 1;
    int PrefixLength 1;
};

class tt__PrefixedIPv6Address {
    xsd__token Address 1;
    int PrefixLength 1;
};

class tt__IPv4Configuration {
    std::vector<tt__PrefixedIPv4Address*> Manual 0;
    tt__PrefixedIPv4Address* LinkLocal 0;
    tt__PrefixedIPv4Address* FromDHCP 0;
    bool DHCP 1;
};

class tt__IPv4NetworkInterface {
    bool Enabled 1;
    tt__IPv4Configuration* Config 1;
};

enum tt__IPv6DHCPConfiguration { tt__IPv6DHCPConfiguration__Auto, tt__IPv6DHCPConfiguration__Stateful,
                                 tt__IPv6DHCPConfiguration__Stateless, tt__IPv6DHCPConfiguration__Off };

class tt__IPv6Configuration {
    bool* AcceptRouterAdvert 0;
    enum tt__IPv6DHCPConfiguration DHCP 1;
    std::vector<tt__PrefixedIPv6Address*> Manual 0;
};

class tt__IPv6NetworkInterface {
    bool Enabled 1;
    tt__IPv6Configuration* Config 0;
};

class tt__NetworkInterface {
    @tt__ReferenceToken token 1;
    bool Enabled 1;
    tt__NetworkInterfaceInfo* Info 0;
    tt__IPv4NetworkInterface* IPv4 0;
    tt__IPv6NetworkInterface* IPv6 0;
};

class tt__IntRectangle {
    @int x 1;
    @int y 1;
    @int width 1;
    @int height 1;
};

class tt__VideoResolution {
    int Width 1;
    int Height 1;
};

class tt__VideoSource {
    @tt__ReferenceToken token 1;
    float Framerate 1;
    tt__VideoResolution* Resolution 1;
};

class tt__AudioSource {
    @tt__ReferenceToken token 1;
    int Channels 1;
};

class tt__AudioOutput {
    @tt__ReferenceToken token 1;
};

class tt__VideoSourceConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    tt__ReferenceToken SourceToken 1;
    tt__IntRectangle* Bounds 1;
};

class tt__AudioSourceConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    tt__ReferenceToken SourceToken 1;
};

class tt__VideoRateControl {
    int FrameRateLimit 1;
    int EncodingInterval 1;
    int BitrateLimit 1;
};

class tt__Mpeg4Configuration {
    int GovLength 1;
    enum tt__Mpeg4Profile Mpeg4Profile 1;
};

class tt__H264Configuration {
    int GovLength 1;
    enum tt__H264Profile H264Profile 1;
};

enum tt__IPType { tt__IPType__IPv4, tt__IPType__IPv6 };

class tt__IPAddress {
    enum tt__IPType Type 1;
    xsd__token* IPv4Address 0;
    xsd__token* IPv6Address 0;
};

class tt__MulticastConfiguration {
    tt__IPAddress* Address 1;
    int Port 1;
    int TTL 1;
    bool AutoStart 1;
};

class tt__VideoEncoderConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    enum tt__VideoEncoding Encoding 1;
    tt__VideoResolution* Resolution 1;
    float Quality 1;
    tt__VideoRateControl* RateControl 0;
    tt__Mpeg4Configuration* MPEG4 0;
    tt__H264Configuration* H264 0;
    tt__MulticastConfiguration* Multicast 0;
    xsd__duration* SessionTimeout 0;
};

class tt__AudioEncoderConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    enum tt__AudioEncoding Encoding 1;
    int Bitrate 1;
    int SampleRate 1;
    tt__MulticastConfiguration* Multicast 0;
    xsd__duration* SessionTimeout 0;
};

class _tt__ItemList_SimpleItem {
    @xsd__string Name 1;
    @xsd__string Value 1;
};

// An element item: its content kept as XML text.
class _tt__ItemList_ElementItem {
    @xsd__string Name 1;
    _XML __any;
};

class tt__ItemList {
    std::vector<_tt__ItemList_SimpleItem> SimpleItem 0;
    std::vector<_tt__ItemList_ElementItem> ElementItem 0;
};

// A rule or analytics module; its type is kept as the text the device sent.
class tt__Config {
    @tt__Name Name 1;
    @xsd__string Type 1;
    tt__ItemList* Parameters 1;
};

class tt__AnalyticsEngineConfiguration {
    std::vector<tt__Config*> AnalyticsModule 0;
};

class tt__RuleEngineConfiguration {
    std::vector<tt__Config*> Rule 0;
};

class tt__VideoAnalyticsConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    tt__AnalyticsEngineConfiguration* AnalyticsEngineConfiguration 0;
    tt__RuleEngineConfiguration* RuleEngineConfiguration 0;
};

class tt__PTZConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    tt__ReferenceToken NodeToken 1;
};

class tt__MetadataConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    tt__MulticastConfiguration* Multicast 0;  // required by the schema; absent on broken devices
    xsd__duration* SessionTimeout 0;
};

class tt__AudioOutputConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    tt__ReferenceToken OutputToken 1;
};

class tt__AudioDecoderConfiguration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
};

class tt__ProfileExtension {
    tt__AudioOutputConfiguration* AudioOutputConfiguration 0;
    tt__AudioDecoderConfiguration* AudioDecoderConfiguration 0;
};

class tt__FloatRange {
    float Min 1;
    float Max 1;
};

class tt__VideoRateControl2 {
    @bool* ConstantBitRate 0;
    float FrameRateLimit 1;
    int BitrateLimit 1;
};

class tt__VideoEncoder2Configuration {
    @tt__ReferenceToken token 1;
    @int* GovLength 0;
    @xsd__string* Profile 0;
    tt__Name Name 1;
    int UseCount 1;
    xsd__string Encoding 1;
    tt__VideoResolution* Resolution 0;
    tt__VideoRateControl2* RateControl 0;
    tt__MulticastConfiguration* Multicast 0;
    float Quality 0;
};

class tt__IntRange {
    int Min 1;
    int Max 1;
};

class tt__JpegOptions {
    std::vector<tt__VideoResolution*> ResolutionsAvailable 1;
    tt__IntRange* FrameRateRange 1;
    tt__IntRange* EncodingIntervalRange 1;
};

class tt__Mpeg4Options {
    std::vector<tt__VideoResolution*> ResolutionsAvailable 1;
    tt__IntRange* GovLengthRange 1;
    tt__IntRange* FrameRateRange 1;
    tt__IntRange* EncodingIntervalRange 1;
    std::vector<enum tt__Mpeg4Profile> Mpeg4ProfilesSupported 1;
};

class tt__H264Options {
    std::vector<tt__VideoResolution*> ResolutionsAvailable 1;
    tt__IntRange* GovLengthRange 1;
    tt__IntRange* FrameRateRange 1;
    tt__IntRange* EncodingIntervalRange 1;
    std::vector<enum tt__H264Profile> H264ProfilesSupported 1;
};

// The extension's codec parts: only their bit-rate range is read.
class tt__JpegOptions2 {
    tt__IntRange* BitrateRange 1;
};
class tt__Mpeg4Options2 {
    tt__IntRange* BitrateRange 1;
};
class tt__H264Options2 {
    tt__IntRange* BitrateRange 1;
};

class tt__VideoEncoderOptionsExtension {
    tt__JpegOptions2* JPEG 0;
    tt__Mpeg4Options2* MPEG4 0;
    tt__H264Options2* H264 0;
};

class tt__VideoEncoderConfigurationOptions {
    tt__IntRange* QualityRange 1;
    tt__JpegOptions* JPEG 0;
    tt__Mpeg4Options* MPEG4 0;
    tt__H264Options* H264 0;
    tt__VideoEncoderOptionsExtension* Extension 0;
};

class tt__VideoEncoder2ConfigurationOptions {
    @xsd__string* GovLengthRange 0;
    @xsd__string* FrameRatesSupported 0;
    @xsd__string* ProfilesSupported 0;
    @bool* ConstantBitRateSupported 0;
    xsd__string* Encoding 0;  // required by the schema; absent on broken devices
    tt__FloatRange* QualityRange 0;
    std::vector<tt__VideoResolution*> ResolutionsAvailable 0;
    tt__IntRange* BitrateRange 0;
};

class tt__AudioEncoder2Configuration {
    @tt__ReferenceToken token 1;
    tt__Name Name 1;
    int UseCount 1;
    xsd__string Encoding 1;
    int Bitrate 0;
    int SampleRate 0;
};

class tt__Profile {
    @tt__ReferenceToken token 1;
    @bool* fixed 0;
    tt__Name Name 1;
    tt__VideoSourceConfiguration* VideoSourceConfiguration 0;
    tt__AudioSourceConfiguration* AudioSourceConfiguration 0;
    tt__VideoEncoderConfiguration* VideoEncoderConfiguration 0;
    tt__AudioEncoderConfiguration* AudioEncoderConfiguration 0;
    tt__VideoAnalyticsConfiguration* VideoAnalyticsConfiguration 0;
    tt__PTZConfiguration* PTZConfiguration 0;
    tt__MetadataConfiguration* MetadataConfiguration 0;
    tt__ProfileExtension* Extension 0;
};

class tt__Transport {
    enum tt__TransportProtocol Protocol 1;
};

class tt__StreamSetup {
    enum tt__StreamType Stream 1;
    tt__Transport* Transport 1;
};

class tt__MediaUri {
    xsd__anyURI Uri 1;
    bool InvalidAfterConnect 1;
    bool InvalidAfterReboot 1;
    xsd__duration Timeout 1;
};

class tt__PTZNode {
    @tt__ReferenceToken token 1;
    @bool* FixedHomePosition 0;
    tt__Name* Name 0;
    int MaximumNumberOfPresets 1;
    bool HomeSupported 1;
    std::vector<xsd__string> AuxiliaryCommands 0;
};

enum tt__NetworkHostType { tt__NetworkHostType__IPv4, tt__NetworkHostType__IPv6, tt__NetworkHostType__DNS };

class tt__NetworkHost {
    enum tt__NetworkHostType Type 1;
    xsd__token* IPv4Address 0;
    xsd__token* IPv6Address 0;
    xsd__token* DNSname 0;
};

class tt__NTPInformation {
    bool FromDHCP 1;
    std::vector<tt__NetworkHost*> NTPFromDHCP 0;
    std::vector<tt__NetworkHost*> NTPManual 0;
};

class tt__Vector2D {
    @float x 1;
    @float y 1;
    @xsd__anyURI* space 0;
};

class tt__Vector1D {
    @float x 1;
    @xsd__anyURI* space 0;
};

class tt__PTZSpeed {
    tt__Vector2D* PanTilt 0;
    tt__Vector1D* Zoom 0;
};

class tt__PTZVector {
    tt__Vector2D* PanTilt 0;
    tt__Vector1D* Zoom 0;
};

class tt__PTZPreset {
    @tt__ReferenceToken* token 0;
    tt__Name* Name 0;
    tt__PTZVector* PTZPosition 0;
};

class tt__ContinuousFocus {
    float Speed 1;
};

class tt__FocusMove {
    tt__ContinuousFocus* Continuous 0;
};

class tt__ContinuousFocusOptions {
    tt__FloatRange* Speed 0;
};

class tt__MoveOptions20 {
    tt__ContinuousFocusOptions* Continuous 0;
};

// ---------------------------------------------------------------- device (tds)

class tds__Version {
    int Major 1;
    int Minor 1;
};

class tds__Service {
    xsd__anyURI Namespace 1;
    xsd__anyURI XAddr 1;
    tds__Version* Version 1;
};

class _tds__GetDeviceInformation {};
class _tds__GetDeviceInformationResponse {
    xsd__string Manufacturer 0;
    xsd__string Model 0;
    xsd__string FirmwareVersion 0;
    xsd__string SerialNumber 0;
    xsd__string HardwareId 0;
};

class _tds__GetCapabilities {
    std::vector<enum tt__CapabilityCategory> Category 0;
};
class _tds__GetCapabilitiesResponse {
    tt__Capabilities* Capabilities 1;
};

class _tds__GetServices {
    bool IncludeCapability 1;
};
class _tds__GetServicesResponse {
    std::vector<tds__Service*> Service 0;
};

class _tds__GetSystemDateAndTime {};
class _tds__GetSystemDateAndTimeResponse {
    tt__SystemDateTime* SystemDateAndTime 0;  // required by the schema; absent on broken devices
};

class _tds__SetSystemDateAndTime {
    enum tt__SetDateTimeType DateTimeType 1;
    bool DaylightSavings 1;
    tt__TimeZone* TimeZone 0;
    tt__DateTime* UTCDateTime 0;
};
class _tds__SetSystemDateAndTimeResponse {};

class _tds__GetNTP {};
class _tds__GetNTPResponse {
    tt__NTPInformation* NTPInformation 1;
};

class _tds__SetNTP {
    bool FromDHCP 1;
    std::vector<tt__NetworkHost*> NTPManual 0;
};
class _tds__SetNTPResponse {};

class _tds__GetWsdlUrl {};
class _tds__GetWsdlUrlResponse {
    xsd__anyURI WsdlUrl 1;
};

class _tds__SystemReboot {};
class _tds__SystemRebootResponse {
    xsd__string Message 1;
};

class _tds__SetSystemFactoryDefault {
    enum tt__FactoryDefaultType FactoryDefault 1;
};
class _tds__SetSystemFactoryDefaultResponse {};

class _tds__GetNetworkInterfaces {};
class _tds__GetNetworkInterfacesResponse {
    std::vector<tt__NetworkInterface*> NetworkInterfaces 0;
};

class _tds__GetUsers {};
class _tds__GetUsersResponse {
    std::vector<tt__User*> User 0;
};

//gsoap tds service method-action: GetDeviceInformation http://www.onvif.org/ver10/device/wsdl/GetDeviceInformation
int __tds__GetDeviceInformation(_tds__GetDeviceInformation* tds__GetDeviceInformation,
                                _tds__GetDeviceInformationResponse& tds__GetDeviceInformationResponse);
//gsoap tds service method-action: GetCapabilities http://www.onvif.org/ver10/device/wsdl/GetCapabilities
int __tds__GetCapabilities(_tds__GetCapabilities* tds__GetCapabilities,
                           _tds__GetCapabilitiesResponse& tds__GetCapabilitiesResponse);
//gsoap tds service method-action: GetServices http://www.onvif.org/ver10/device/wsdl/GetServices
int __tds__GetServices(_tds__GetServices* tds__GetServices, _tds__GetServicesResponse& tds__GetServicesResponse);
//gsoap tds service method-action: GetSystemDateAndTime http://www.onvif.org/ver10/device/wsdl/GetSystemDateAndTime
int __tds__GetSystemDateAndTime(_tds__GetSystemDateAndTime* tds__GetSystemDateAndTime,
                                _tds__GetSystemDateAndTimeResponse& tds__GetSystemDateAndTimeResponse);
//gsoap tds service method-action: SetSystemDateAndTime http://www.onvif.org/ver10/device/wsdl/SetSystemDateAndTime
int __tds__SetSystemDateAndTime(_tds__SetSystemDateAndTime* tds__SetSystemDateAndTime,
                                _tds__SetSystemDateAndTimeResponse& tds__SetSystemDateAndTimeResponse);
//gsoap tds service method-action: GetNTP http://www.onvif.org/ver10/device/wsdl/GetNTP
int __tds__GetNTP(_tds__GetNTP* tds__GetNTP, _tds__GetNTPResponse& tds__GetNTPResponse);
//gsoap tds service method-action: SetNTP http://www.onvif.org/ver10/device/wsdl/SetNTP
int __tds__SetNTP(_tds__SetNTP* tds__SetNTP, _tds__SetNTPResponse& tds__SetNTPResponse);
//gsoap tds service method-action: GetWsdlUrl http://www.onvif.org/ver10/device/wsdl/GetWsdlUrl
int __tds__GetWsdlUrl(_tds__GetWsdlUrl* tds__GetWsdlUrl, _tds__GetWsdlUrlResponse& tds__GetWsdlUrlResponse);
//gsoap tds service method-action: SystemReboot http://www.onvif.org/ver10/device/wsdl/SystemReboot
int __tds__SystemReboot(_tds__SystemReboot* tds__SystemReboot, _tds__SystemRebootResponse& tds__SystemRebootResponse);
//gsoap tds service method-action: SetSystemFactoryDefault http://www.onvif.org/ver10/device/wsdl/SetSystemFactoryDefault
int __tds__SetSystemFactoryDefault(_tds__SetSystemFactoryDefault* tds__SetSystemFactoryDefault,
                                   _tds__SetSystemFactoryDefaultResponse& tds__SetSystemFactoryDefaultResponse);
//gsoap tds service method-action: GetNetworkInterfaces http://www.onvif.org/ver10/device/wsdl/GetNetworkInterfaces
int __tds__GetNetworkInterfaces(_tds__GetNetworkInterfaces* tds__GetNetworkInterfaces,
                                _tds__GetNetworkInterfacesResponse& tds__GetNetworkInterfacesResponse);
//gsoap tds service method-action: GetUsers http://www.onvif.org/ver10/device/wsdl/GetUsers
int __tds__GetUsers(_tds__GetUsers* tds__GetUsers, _tds__GetUsersResponse& tds__GetUsersResponse);

// ---------------------------------------------------------------- media (trt)

class _trt__GetProfiles {};
class _trt__GetProfilesResponse {
    std::vector<tt__Profile*> Profiles 0;
};

class _trt__GetProfile {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__GetProfileResponse {
    tt__Profile* Profile 1;
};

class _trt__GetStreamUri {
    tt__StreamSetup* StreamSetup 1;
    tt__ReferenceToken ProfileToken 1;
};
class _trt__GetStreamUriResponse {
    tt__MediaUri* MediaUri 1;
};

class _trt__GetVideoSources {};
class _trt__GetVideoSourcesResponse {
    std::vector<tt__VideoSource*> VideoSources 0;
};

class _trt__GetAudioSources {};
class _trt__GetAudioSourcesResponse {
    std::vector<tt__AudioSource*> AudioSources 0;
};

class _trt__GetAudioOutputs {};
class _trt__GetAudioOutputsResponse {
    std::vector<tt__AudioOutput*> AudioOutputs 0;
};

class _trt__CreateProfile {
    tt__Name Name 1;
    tt__ReferenceToken* Token 0;
};
class _trt__CreateProfileResponse {
    tt__Profile* Profile 1;
};

class _trt__DeleteProfile {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__DeleteProfileResponse {};

//gsoap trt service method-action: CreateProfile http://www.onvif.org/ver10/media/wsdl/CreateProfile
int __trt__CreateProfile(_trt__CreateProfile* trt__CreateProfile, _trt__CreateProfileResponse& trt__CreateProfileResponse);
//gsoap trt service method-action: DeleteProfile http://www.onvif.org/ver10/media/wsdl/DeleteProfile
int __trt__DeleteProfile(_trt__DeleteProfile* trt__DeleteProfile, _trt__DeleteProfileResponse& trt__DeleteProfileResponse);
//gsoap trt service method-action: GetProfiles http://www.onvif.org/ver10/media/wsdl/GetProfiles
int __trt__GetProfiles(_trt__GetProfiles* trt__GetProfiles, _trt__GetProfilesResponse& trt__GetProfilesResponse);
//gsoap trt service method-action: GetProfile http://www.onvif.org/ver10/media/wsdl/GetProfile
int __trt__GetProfile(_trt__GetProfile* trt__GetProfile, _trt__GetProfileResponse& trt__GetProfileResponse);
//gsoap trt service method-action: GetStreamUri http://www.onvif.org/ver10/media/wsdl/GetStreamUri
int __trt__GetStreamUri(_trt__GetStreamUri* trt__GetStreamUri, _trt__GetStreamUriResponse& trt__GetStreamUriResponse);
//gsoap trt service method-action: GetVideoSources http://www.onvif.org/ver10/media/wsdl/GetVideoSources
int __trt__GetVideoSources(_trt__GetVideoSources* trt__GetVideoSources,
                           _trt__GetVideoSourcesResponse& trt__GetVideoSourcesResponse);
//gsoap trt service method-action: GetAudioSources http://www.onvif.org/ver10/media/wsdl/GetAudioSources
int __trt__GetAudioSources(_trt__GetAudioSources* trt__GetAudioSources,
                           _trt__GetAudioSourcesResponse& trt__GetAudioSourcesResponse);
//gsoap trt service method-action: GetAudioOutputs http://www.onvif.org/ver10/media/wsdl/GetAudioOutputs
int __trt__GetAudioOutputs(_trt__GetAudioOutputs* trt__GetAudioOutputs,
                           _trt__GetAudioOutputsResponse& trt__GetAudioOutputsResponse);

class _trt__GetVideoSourceConfigurations {};
class _trt__GetVideoSourceConfigurationsResponse {
    std::vector<tt__VideoSourceConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetVideoSourceConfigurations http://www.onvif.org/ver10/media/wsdl/GetVideoSourceConfigurations
int __trt__GetVideoSourceConfigurations(_trt__GetVideoSourceConfigurations* trt__GetVideoSourceConfigurations, _trt__GetVideoSourceConfigurationsResponse& trt__GetVideoSourceConfigurationsResponse);

class _trt__GetAudioSourceConfigurations {};
class _trt__GetAudioSourceConfigurationsResponse {
    std::vector<tt__AudioSourceConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetAudioSourceConfigurations http://www.onvif.org/ver10/media/wsdl/GetAudioSourceConfigurations
int __trt__GetAudioSourceConfigurations(_trt__GetAudioSourceConfigurations* trt__GetAudioSourceConfigurations, _trt__GetAudioSourceConfigurationsResponse& trt__GetAudioSourceConfigurationsResponse);

class _trt__GetCompatibleVideoSourceConfigurations {
    tt__ReferenceToken* ProfileToken 0;
};
class _trt__GetCompatibleVideoSourceConfigurationsResponse {
    std::vector<tt__VideoSourceConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetCompatibleVideoSourceConfigurations http://www.onvif.org/ver10/media/wsdl/GetCompatibleVideoSourceConfigurations
int __trt__GetCompatibleVideoSourceConfigurations(_trt__GetCompatibleVideoSourceConfigurations* trt__GetCompatibleVideoSourceConfigurations, _trt__GetCompatibleVideoSourceConfigurationsResponse& trt__GetCompatibleVideoSourceConfigurationsResponse);

class _trt__GetCompatibleVideoEncoderConfigurations {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__GetCompatibleVideoEncoderConfigurationsResponse {
    std::vector<tt__VideoEncoderConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetCompatibleVideoEncoderConfigurations http://www.onvif.org/ver10/media/wsdl/GetCompatibleVideoEncoderConfigurations
int __trt__GetCompatibleVideoEncoderConfigurations(_trt__GetCompatibleVideoEncoderConfigurations* trt__GetCompatibleVideoEncoderConfigurations, _trt__GetCompatibleVideoEncoderConfigurationsResponse& trt__GetCompatibleVideoEncoderConfigurationsResponse);

class _trt__GetCompatibleAudioEncoderConfigurations {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__GetCompatibleAudioEncoderConfigurationsResponse {
    std::vector<tt__AudioEncoderConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetCompatibleAudioEncoderConfigurations http://www.onvif.org/ver10/media/wsdl/GetCompatibleAudioEncoderConfigurations
int __trt__GetCompatibleAudioEncoderConfigurations(_trt__GetCompatibleAudioEncoderConfigurations* trt__GetCompatibleAudioEncoderConfigurations, _trt__GetCompatibleAudioEncoderConfigurationsResponse& trt__GetCompatibleAudioEncoderConfigurationsResponse);

class _trt__AddVideoSourceConfiguration {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__AddVideoSourceConfigurationResponse {};
//gsoap trt service method-action: AddVideoSourceConfiguration http://www.onvif.org/ver10/media/wsdl/AddVideoSourceConfiguration
int __trt__AddVideoSourceConfiguration(_trt__AddVideoSourceConfiguration* trt__AddVideoSourceConfiguration, _trt__AddVideoSourceConfigurationResponse& trt__AddVideoSourceConfigurationResponse);

class _trt__AddAudioSourceConfiguration {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__AddAudioSourceConfigurationResponse {};
//gsoap trt service method-action: AddAudioSourceConfiguration http://www.onvif.org/ver10/media/wsdl/AddAudioSourceConfiguration
int __trt__AddAudioSourceConfiguration(_trt__AddAudioSourceConfiguration* trt__AddAudioSourceConfiguration, _trt__AddAudioSourceConfigurationResponse& trt__AddAudioSourceConfigurationResponse);

class _trt__AddVideoEncoderConfiguration {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__AddVideoEncoderConfigurationResponse {};
//gsoap trt service method-action: AddVideoEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/AddVideoEncoderConfiguration
int __trt__AddVideoEncoderConfiguration(_trt__AddVideoEncoderConfiguration* trt__AddVideoEncoderConfiguration, _trt__AddVideoEncoderConfigurationResponse& trt__AddVideoEncoderConfigurationResponse);

class _trt__AddAudioEncoderConfiguration {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__AddAudioEncoderConfigurationResponse {};
//gsoap trt service method-action: AddAudioEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/AddAudioEncoderConfiguration
int __trt__AddAudioEncoderConfiguration(_trt__AddAudioEncoderConfiguration* trt__AddAudioEncoderConfiguration, _trt__AddAudioEncoderConfigurationResponse& trt__AddAudioEncoderConfigurationResponse);

class _trt__RemoveVideoEncoderConfiguration {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__RemoveVideoEncoderConfigurationResponse {};
//gsoap trt service method-action: RemoveVideoEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/RemoveVideoEncoderConfiguration
int __trt__RemoveVideoEncoderConfiguration(_trt__RemoveVideoEncoderConfiguration* trt__RemoveVideoEncoderConfiguration, _trt__RemoveVideoEncoderConfigurationResponse& trt__RemoveVideoEncoderConfigurationResponse);

class _trt__RemoveAudioEncoderConfiguration {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__RemoveAudioEncoderConfigurationResponse {};
//gsoap trt service method-action: RemoveAudioEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/RemoveAudioEncoderConfiguration
int __trt__RemoveAudioEncoderConfiguration(_trt__RemoveAudioEncoderConfiguration* trt__RemoveAudioEncoderConfiguration, _trt__RemoveAudioEncoderConfigurationResponse& trt__RemoveAudioEncoderConfigurationResponse);

class _trt__GetSnapshotUri {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__GetSnapshotUriResponse {
    tt__MediaUri* MediaUri 0;
};
//gsoap trt service method-action: GetSnapshotUri http://www.onvif.org/ver10/media/wsdl/GetSnapshotUri
int __trt__GetSnapshotUri(_trt__GetSnapshotUri* trt__GetSnapshotUri, _trt__GetSnapshotUriResponse& trt__GetSnapshotUriResponse);

class _trt__SetSynchronizationPoint {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__SetSynchronizationPointResponse {};
//gsoap trt service method-action: SetSynchronizationPoint http://www.onvif.org/ver10/media/wsdl/SetSynchronizationPoint
int __trt__SetSynchronizationPoint(_trt__SetSynchronizationPoint* trt__SetSynchronizationPoint, _trt__SetSynchronizationPointResponse& trt__SetSynchronizationPointResponse);

class _trt__GetVideoEncoderConfigurations {};
class _trt__GetVideoEncoderConfigurationsResponse {
    std::vector<tt__VideoEncoderConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetVideoEncoderConfigurations http://www.onvif.org/ver10/media/wsdl/GetVideoEncoderConfigurations
int __trt__GetVideoEncoderConfigurations(_trt__GetVideoEncoderConfigurations* trt__GetVideoEncoderConfigurations, _trt__GetVideoEncoderConfigurationsResponse& trt__GetVideoEncoderConfigurationsResponse);

class _trt__GetVideoEncoderConfiguration {
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__GetVideoEncoderConfigurationResponse {
    tt__VideoEncoderConfiguration* Configuration 0;  // required by the schema; absent on broken devices
};
//gsoap trt service method-action: GetVideoEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/GetVideoEncoderConfiguration
int __trt__GetVideoEncoderConfiguration(_trt__GetVideoEncoderConfiguration* trt__GetVideoEncoderConfiguration, _trt__GetVideoEncoderConfigurationResponse& trt__GetVideoEncoderConfigurationResponse);

class _trt__SetVideoEncoderConfiguration {
    tt__VideoEncoderConfiguration* Configuration 1;
    bool ForcePersistence 1;
};
class _trt__SetVideoEncoderConfigurationResponse {};
//gsoap trt service method-action: SetVideoEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/SetVideoEncoderConfiguration
int __trt__SetVideoEncoderConfiguration(_trt__SetVideoEncoderConfiguration* trt__SetVideoEncoderConfiguration, _trt__SetVideoEncoderConfigurationResponse& trt__SetVideoEncoderConfigurationResponse);

class _trt__GetVideoEncoderConfigurationOptions {
    tt__ReferenceToken* ConfigurationToken 0;
    tt__ReferenceToken* ProfileToken 0;
};
class _trt__GetVideoEncoderConfigurationOptionsResponse {
    tt__VideoEncoderConfigurationOptions* Options 0;  // required by the schema; absent on broken devices
};
//gsoap trt service method-action: GetVideoEncoderConfigurationOptions http://www.onvif.org/ver10/media/wsdl/GetVideoEncoderConfigurationOptions
int __trt__GetVideoEncoderConfigurationOptions(_trt__GetVideoEncoderConfigurationOptions* trt__GetVideoEncoderConfigurationOptions, _trt__GetVideoEncoderConfigurationOptionsResponse& trt__GetVideoEncoderConfigurationOptionsResponse);

// ---------------------------------------------------------------- replay (trp)

class _trp__GetReplayUri {
    tt__StreamSetup* StreamSetup 1;
    tt__ReferenceToken RecordingToken 1;
};
class _trp__GetReplayUriResponse {
    xsd__anyURI Uri 1;
};
//gsoap trp service method-action: GetReplayUri http://www.onvif.org/ver10/replay/wsdl/GetReplayUri
int __trp__GetReplayUri(_trp__GetReplayUri* trp__GetReplayUri, _trp__GetReplayUriResponse& trp__GetReplayUriResponse);

// ---------------------------------------------------------------- media2 (tr2)

class tr2__ConfigurationSet {
    tt__VideoSourceConfiguration* VideoSource 0;
    tt__AudioSourceConfiguration* AudioSource 0;
    tt__VideoEncoder2Configuration* VideoEncoder 0;
    tt__AudioEncoder2Configuration* AudioEncoder 0;
    tt__VideoAnalyticsConfiguration* Analytics 0;
    tt__PTZConfiguration* PTZ 0;
    tt__MetadataConfiguration* Metadata 0;
};

class tr2__MediaProfile {
    @tt__ReferenceToken token 1;
    @bool* fixed 0;
    tt__Name Name 1;
    tr2__ConfigurationSet* Configurations 0;
};

class _tr2__GetProfiles {
    tt__ReferenceToken* Token 0;
    std::vector<xsd__string> Type 0;
};
class _tr2__GetProfilesResponse {
    std::vector<tr2__MediaProfile*> Profiles 0;
};

//gsoap tr2 service method-action: GetProfiles http://www.onvif.org/ver20/media/wsdl/GetProfiles
int __tr2__GetProfiles(_tr2__GetProfiles* tr2__GetProfiles, _tr2__GetProfilesResponse& tr2__GetProfilesResponse);

class tr2__GetConfiguration {
    tt__ReferenceToken* ConfigurationToken 0;
    tt__ReferenceToken* ProfileToken 0;
};

class _tr2__GetVideoEncoderConfigurationsResponse {
    std::vector<tt__VideoEncoder2Configuration*> Configurations 0;
};
//gsoap tr2 service method-action: GetVideoEncoderConfigurations http://www.onvif.org/ver20/media/wsdl/GetVideoEncoderConfigurations
int __tr2__GetVideoEncoderConfigurations(tr2__GetConfiguration* tr2__GetVideoEncoderConfigurations, _tr2__GetVideoEncoderConfigurationsResponse& tr2__GetVideoEncoderConfigurationsResponse);

class _tr2__SetVideoEncoderConfiguration {
    tt__VideoEncoder2Configuration* Configuration 1;
};
class tr2__SetConfigurationResponse {};
//gsoap tr2 service method-action: SetVideoEncoderConfiguration http://www.onvif.org/ver20/media/wsdl/SetVideoEncoderConfiguration
int __tr2__SetVideoEncoderConfiguration(_tr2__SetVideoEncoderConfiguration* tr2__SetVideoEncoderConfiguration, tr2__SetConfigurationResponse& tr2__SetVideoEncoderConfigurationResponse);

class _tr2__GetVideoEncoderConfigurationOptionsResponse {
    std::vector<tt__VideoEncoder2ConfigurationOptions*> Options 0;
};
//gsoap tr2 service method-action: GetVideoEncoderConfigurationOptions http://www.onvif.org/ver20/media/wsdl/GetVideoEncoderConfigurationOptions
int __tr2__GetVideoEncoderConfigurationOptions(tr2__GetConfiguration* tr2__GetVideoEncoderConfigurationOptions, _tr2__GetVideoEncoderConfigurationOptionsResponse& tr2__GetVideoEncoderConfigurationOptionsResponse);

// ---------------------------------------------------------------- PTZ (tptz)

class _tptz__GetNodes {};
class _tptz__GetNodesResponse {
    std::vector<tt__PTZNode*> PTZNode 0;
};

//gsoap tptz service method-action: GetNodes http://www.onvif.org/ver20/ptz/wsdl/GetNodes
int __tptz__GetNodes(_tptz__GetNodes* tptz__GetNodes, _tptz__GetNodesResponse& tptz__GetNodesResponse);

class _tptz__Stop {
    tt__ReferenceToken ProfileToken 1;
    bool* PanTilt 0;
    bool* Zoom 0;
};
class _tptz__StopResponse {};
//gsoap tptz service method-action: Stop http://www.onvif.org/ver20/ptz/wsdl/Stop
int __tptz__Stop(_tptz__Stop* tptz__Stop, _tptz__StopResponse& tptz__StopResponse);

class _tptz__ContinuousMove {
    tt__ReferenceToken ProfileToken 1;
    tt__PTZSpeed* Velocity 0;
    xsd__duration* Timeout 0;
};
class _tptz__ContinuousMoveResponse {};
//gsoap tptz service method-action: ContinuousMove http://www.onvif.org/ver20/ptz/wsdl/ContinuousMove
int __tptz__ContinuousMove(_tptz__ContinuousMove* tptz__ContinuousMove, _tptz__ContinuousMoveResponse& tptz__ContinuousMoveResponse);

class _tptz__AbsoluteMove {
    tt__ReferenceToken ProfileToken 1;
    tt__PTZVector* Position 1;
    tt__PTZSpeed* Speed 0;
};
class _tptz__AbsoluteMoveResponse {};
//gsoap tptz service method-action: AbsoluteMove http://www.onvif.org/ver20/ptz/wsdl/AbsoluteMove
int __tptz__AbsoluteMove(_tptz__AbsoluteMove* tptz__AbsoluteMove, _tptz__AbsoluteMoveResponse& tptz__AbsoluteMoveResponse);

class _tptz__RelativeMove {
    tt__ReferenceToken ProfileToken 1;
    tt__PTZVector* Translation 1;
    tt__PTZSpeed* Speed 0;
};
class _tptz__RelativeMoveResponse {};
//gsoap tptz service method-action: RelativeMove http://www.onvif.org/ver20/ptz/wsdl/RelativeMove
int __tptz__RelativeMove(_tptz__RelativeMove* tptz__RelativeMove, _tptz__RelativeMoveResponse& tptz__RelativeMoveResponse);

class _tptz__GotoHomePosition {
    tt__ReferenceToken ProfileToken 1;
    tt__PTZSpeed* Speed 0;
};
class _tptz__GotoHomePositionResponse {};
//gsoap tptz service method-action: GotoHomePosition http://www.onvif.org/ver20/ptz/wsdl/GotoHomePosition
int __tptz__GotoHomePosition(_tptz__GotoHomePosition* tptz__GotoHomePosition, _tptz__GotoHomePositionResponse& tptz__GotoHomePositionResponse);

class _tptz__SetHomePosition {
    tt__ReferenceToken ProfileToken 1;
};
class _tptz__SetHomePositionResponse {};
//gsoap tptz service method-action: SetHomePosition http://www.onvif.org/ver20/ptz/wsdl/SetHomePosition
int __tptz__SetHomePosition(_tptz__SetHomePosition* tptz__SetHomePosition, _tptz__SetHomePositionResponse& tptz__SetHomePositionResponse);

class _tptz__GetPresets {
    tt__ReferenceToken ProfileToken 1;
};
class _tptz__GetPresetsResponse {
    std::vector<tt__PTZPreset*> Preset 0;
};
//gsoap tptz service method-action: GetPresets http://www.onvif.org/ver20/ptz/wsdl/GetPresets
int __tptz__GetPresets(_tptz__GetPresets* tptz__GetPresets, _tptz__GetPresetsResponse& tptz__GetPresetsResponse);

class _tptz__SetPreset {
    tt__ReferenceToken ProfileToken 1;
    xsd__string* PresetName 0;
    tt__ReferenceToken* PresetToken 0;
};
class _tptz__SetPresetResponse {
    tt__ReferenceToken PresetToken 1;
};
//gsoap tptz service method-action: SetPreset http://www.onvif.org/ver20/ptz/wsdl/SetPreset
int __tptz__SetPreset(_tptz__SetPreset* tptz__SetPreset, _tptz__SetPresetResponse& tptz__SetPresetResponse);

class _tptz__RemovePreset {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken PresetToken 1;
};
class _tptz__RemovePresetResponse {};
//gsoap tptz service method-action: RemovePreset http://www.onvif.org/ver20/ptz/wsdl/RemovePreset
int __tptz__RemovePreset(_tptz__RemovePreset* tptz__RemovePreset, _tptz__RemovePresetResponse& tptz__RemovePresetResponse);

class _tptz__GotoPreset {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken PresetToken 1;
    tt__PTZSpeed* Speed 0;
};
class _tptz__GotoPresetResponse {};
//gsoap tptz service method-action: GotoPreset http://www.onvif.org/ver20/ptz/wsdl/GotoPreset
int __tptz__GotoPreset(_tptz__GotoPreset* tptz__GotoPreset, _tptz__GotoPresetResponse& tptz__GotoPresetResponse);

class _timg__Move {
    tt__ReferenceToken VideoSourceToken 1;
    tt__FocusMove* Focus 1;
};
class _timg__MoveResponse {};
//gsoap timg service method-action: Move http://www.onvif.org/ver20/imaging/wsdl/Move
int __timg__Move(_timg__Move* timg__Move, _timg__MoveResponse& timg__MoveResponse);

class _timg__Stop {
    tt__ReferenceToken VideoSourceToken 1;
};
class _timg__StopResponse {};
//gsoap timg service method-action: Stop http://www.onvif.org/ver20/imaging/wsdl/Stop
int __timg__Stop(_timg__Stop* timg__Stop, _timg__StopResponse& timg__StopResponse);

class _timg__GetMoveOptions {
    tt__ReferenceToken VideoSourceToken 1;
};
class _timg__GetMoveOptionsResponse {
    tt__MoveOptions20* MoveOptions 0;
};
//gsoap timg service method-action: GetMoveOptions http://www.onvif.org/ver20/imaging/wsdl/GetMoveOptions
int __timg__GetMoveOptions(_timg__GetMoveOptions* timg__GetMoveOptions, _timg__GetMoveOptionsResponse& timg__GetMoveOptionsResponse);

// ---------------------------------------------------------------- events (tev, wsnt)

// The topic as text: its markup is kept as it came.
class wsnt__TopicExpressionType {
    @xsd__anyURI Dialect 1;
    _XML __mixed;
};

// The message content (a tt:Message element) as XML text.
class _wsnt__NotificationMessageHolderType_Message {
    _XML __any;
};

class wsnt__NotificationMessageHolderType {
    wsa5__EndpointReferenceType* SubscriptionReference 0;
    wsnt__TopicExpressionType* Topic 0;
    wsa5__EndpointReferenceType* ProducerReference 0;
    _wsnt__NotificationMessageHolderType_Message Message 1;
};

class _wsnt__Subscribe {
    wsa5__EndpointReferenceType ConsumerReference 1;
    xsd__string* InitialTerminationTime 0;
};
class _wsnt__SubscribeResponse {
    wsa5__EndpointReferenceType SubscriptionReference 1;
    xsd__string* CurrentTime 0;
    xsd__string* TerminationTime 0;
};
//gsoap tev service method-action: Subscribe http://docs.oasis-open.org/wsn/bw-2/NotificationProducer/SubscribeRequest
int __tev__Subscribe(_wsnt__Subscribe* wsnt__Subscribe, _wsnt__SubscribeResponse& wsnt__SubscribeResponse);

class _wsnt__Renew {
    xsd__string TerminationTime 1;
};
class _wsnt__RenewResponse {
    xsd__string TerminationTime 1;
    xsd__string* CurrentTime 0;
};
//gsoap tev service method-action: Renew http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest
int __tev__Renew(_wsnt__Renew* wsnt__Renew, _wsnt__RenewResponse& wsnt__RenewResponse);

class _wsnt__Unsubscribe {};
class _wsnt__UnsubscribeResponse {};
//gsoap tev service method-action: Unsubscribe http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest
int __tev__Unsubscribe(_wsnt__Unsubscribe* wsnt__Unsubscribe, _wsnt__UnsubscribeResponse& wsnt__UnsubscribeResponse);

class _tev__CreatePullPointSubscription {
    xsd__string* InitialTerminationTime 0;
};
class _tev__CreatePullPointSubscriptionResponse {
    wsa5__EndpointReferenceType SubscriptionReference 1;
    xsd__string wsnt__CurrentTime 1;
    xsd__string wsnt__TerminationTime 1;
};
//gsoap tev service method-action: CreatePullPointSubscription http://www.onvif.org/ver10/events/wsdl/EventPortType/CreatePullPointSubscriptionRequest
int __tev__CreatePullPointSubscription(_tev__CreatePullPointSubscription* tev__CreatePullPointSubscription, _tev__CreatePullPointSubscriptionResponse& tev__CreatePullPointSubscriptionResponse);

class _tev__PullMessages {
    xsd__duration Timeout 1;
    int MessageLimit 1;
};
class _tev__PullMessagesResponse {
    xsd__string CurrentTime 1;
    xsd__string TerminationTime 1;
    std::vector<wsnt__NotificationMessageHolderType*> wsnt__NotificationMessage 0;
};
//gsoap tev service method-action: PullMessages http://www.onvif.org/ver10/events/wsdl/PullPointSubscription/PullMessagesRequest
int __tev__PullMessages(_tev__PullMessages* tev__PullMessages, _tev__PullMessagesResponse& tev__PullMessagesResponse);

class _tev__GetEventProperties {};
class _tev__GetEventPropertiesResponse {
    std::vector<xsd__anyURI> TopicNamespaceLocation 0;
    bool wsnt__FixedTopicSet 1;
};
//gsoap tev service method-action: GetEventProperties http://www.onvif.org/ver10/events/wsdl/EventPortType/GetEventPropertiesRequest
int __tev__GetEventProperties(_tev__GetEventProperties* tev__GetEventProperties, _tev__GetEventPropertiesResponse& tev__GetEventPropertiesResponse);

class _wsnt__Notify {
    std::vector<wsnt__NotificationMessageHolderType*> NotificationMessage 0;
};
//gsoap tev service method-action: Notify http://docs.oasis-open.org/wsn/bw-2/NotificationConsumer/Notify
int __tev__Notify(_wsnt__Notify* wsnt__Notify, void);

// ---------------------------------------------------------------- search (tse)

enum tt__SearchState { tt__SearchState__Queued, tt__SearchState__Searching, tt__SearchState__Completed,
                       tt__SearchState__Unknown };
enum tt__TrackType { tt__TrackType__Video, tt__TrackType__Audio, tt__TrackType__Metadata, tt__TrackType__Extended };

class tt__SourceReference {
    @xsd__anyURI Type 0;
    tt__ReferenceToken Token 1;
};

class tt__SearchScope {
    std::vector<tt__SourceReference*> IncludedSources 0;
    std::vector<tt__ReferenceToken> IncludedRecordings 0;
    xsd__string* RecordingInformationFilter 0;
};

class tt__TrackInformation {
    tt__ReferenceToken TrackToken 1;
    enum tt__TrackType TrackType 1;
    xsd__string Description 1;
    time_t DataFrom 1;
    time_t DataTo 1;
};

class tt__RecordingInformation {
    tt__ReferenceToken RecordingToken 1;
    time_t* EarliestRecording 0;
    time_t* LatestRecording 0;
    xsd__string Content 1;
    std::vector<tt__TrackInformation*> Track 0;
};

class tt__FindRecordingResultList {
    enum tt__SearchState SearchState 1;
    std::vector<tt__RecordingInformation*> RecordingInformation 0;
};

class tt__EventFilter {};

class tt__FindEventResult {
    tt__ReferenceToken RecordingToken 1;
    tt__ReferenceToken TrackToken 1;
    time_t Time 1;
    wsnt__NotificationMessageHolderType* Event 1;
    bool StartStateEvent 1;
};

class tt__FindEventResultList {
    enum tt__SearchState SearchState 1;
    std::vector<tt__FindEventResult*> Result 0;
};

class _tse__FindRecordings {
    tt__SearchScope* Scope 1;
    int* MaxMatches 0;
    xsd__duration KeepAliveTime 1;
};
class _tse__FindRecordingsResponse {
    tt__ReferenceToken SearchToken 1;
};
//gsoap tse service method-action: FindRecordings http://www.onvif.org/ver10/search/wsdl/FindRecordings
int __tse__FindRecordings(_tse__FindRecordings* tse__FindRecordings, _tse__FindRecordingsResponse& tse__FindRecordingsResponse);

class _tse__GetRecordingSearchResults {
    tt__ReferenceToken SearchToken 1;
    int* MinResults 0;
    int* MaxResults 0;
    xsd__duration* WaitTime 0;
};
class _tse__GetRecordingSearchResultsResponse {
    tt__FindRecordingResultList* ResultList 0;  // required by the schema; absent on broken devices
};
//gsoap tse service method-action: GetRecordingSearchResults http://www.onvif.org/ver10/search/wsdl/GetRecordingSearchResults
int __tse__GetRecordingSearchResults(_tse__GetRecordingSearchResults* tse__GetRecordingSearchResults, _tse__GetRecordingSearchResultsResponse& tse__GetRecordingSearchResultsResponse);

class _tse__EndSearch {
    tt__ReferenceToken SearchToken 1;
};
class _tse__EndSearchResponse {
    time_t* Endpoint 0;
};
//gsoap tse service method-action: EndSearch http://www.onvif.org/ver10/search/wsdl/EndSearch
int __tse__EndSearch(_tse__EndSearch* tse__EndSearch, _tse__EndSearchResponse& tse__EndSearchResponse);

class _tse__FindEvents {
    time_t StartPoint 1;
    time_t* EndPoint 0;
    tt__SearchScope* Scope 1;
    tt__EventFilter* SearchFilter 1;
    bool IncludeStartState 1;
    int* MaxMatches 0;
    xsd__duration KeepAliveTime 1;
};
class _tse__FindEventsResponse {
    tt__ReferenceToken SearchToken 1;
};
//gsoap tse service method-action: FindEvents http://www.onvif.org/ver10/search/wsdl/FindEvents
int __tse__FindEvents(_tse__FindEvents* tse__FindEvents, _tse__FindEventsResponse& tse__FindEventsResponse);

class _tse__GetEventSearchResults {
    tt__ReferenceToken SearchToken 1;
    int* MinResults 0;
    int* MaxResults 0;
    xsd__duration* WaitTime 0;
};
class _tse__GetEventSearchResultsResponse {
    tt__FindEventResultList* ResultList 0;  // required by the schema; absent on broken devices
};
//gsoap tse service method-action: GetEventSearchResults http://www.onvif.org/ver10/search/wsdl/GetEventSearchResults
int __tse__GetEventSearchResults(_tse__GetEventSearchResults* tse__GetEventSearchResults, _tse__GetEventSearchResultsResponse& tse__GetEventSearchResultsResponse);

// ---------------------------------------------------------------- relays and digital inputs

enum tt__RelayMode { tt__RelayMode__Monostable, tt__RelayMode__Bistable };
enum tt__RelayIdleState { tt__RelayIdleState__closed, tt__RelayIdleState__open };
enum tt__RelayLogicalState { tt__RelayLogicalState__active, tt__RelayLogicalState__inactive };

class tt__RelayOutputSettings {
    enum tt__RelayMode Mode 1;
    xsd__duration DelayTime 1;
    enum tt__RelayIdleState IdleState 1;
};

class tt__RelayOutput {
    @tt__ReferenceToken token 1;
    tt__RelayOutputSettings* Properties 0;  // required by the schema; absent on broken devices
};

class _tds__GetRelayOutputs {};
class _tds__GetRelayOutputsResponse {
    std::vector<tt__RelayOutput*> RelayOutputs 0;
};
//gsoap tds service method-action: GetRelayOutputs http://www.onvif.org/ver10/device/wsdl/GetRelayOutputs
int __tds__GetRelayOutputs(_tds__GetRelayOutputs* tds__GetRelayOutputs, _tds__GetRelayOutputsResponse& tds__GetRelayOutputsResponse);

class _tds__SetRelayOutputSettings {
    tt__ReferenceToken RelayOutputToken 1;
    tt__RelayOutputSettings* Properties 1;
};
class _tds__SetRelayOutputSettingsResponse {};
//gsoap tds service method-action: SetRelayOutputSettings http://www.onvif.org/ver10/device/wsdl/SetRelayOutputSettings
int __tds__SetRelayOutputSettings(_tds__SetRelayOutputSettings* tds__SetRelayOutputSettings, _tds__SetRelayOutputSettingsResponse& tds__SetRelayOutputSettingsResponse);

class _tds__SetRelayOutputState {
    tt__ReferenceToken RelayOutputToken 1;
    enum tt__RelayLogicalState LogicalState 1;
};
class _tds__SetRelayOutputStateResponse {};
//gsoap tds service method-action: SetRelayOutputState http://www.onvif.org/ver10/device/wsdl/SetRelayOutputState
int __tds__SetRelayOutputState(_tds__SetRelayOutputState* tds__SetRelayOutputState, _tds__SetRelayOutputStateResponse& tds__SetRelayOutputStateResponse);

class tt__DigitalInput {
    @tt__ReferenceToken token 1;
};

class _tmd__GetDigitalInputs {};
class _tmd__GetDigitalInputsResponse {
    std::vector<tt__DigitalInput*> DigitalInputs 0;
};
//gsoap tmd service method-action: GetDigitalInputs http://www.onvif.org/ver10/deviceIO/wsdl/GetDigitalInputs
int __tmd__GetDigitalInputs(_tmd__GetDigitalInputs* tmd__GetDigitalInputs, _tmd__GetDigitalInputsResponse& tmd__GetDigitalInputsResponse);

// ---------------------------------------------------------------- imaging settings (timg)

enum tt__BacklightCompensationMode { tt__BacklightCompensationMode__OFF, tt__BacklightCompensationMode__ON };
enum tt__ExposureMode { tt__ExposureMode__AUTO, tt__ExposureMode__MANUAL };
enum tt__ExposurePriority { tt__ExposurePriority__LowNoise, tt__ExposurePriority__FrameRate };
enum tt__AutoFocusMode { tt__AutoFocusMode__AUTO, tt__AutoFocusMode__MANUAL };
enum tt__IrCutFilterMode { tt__IrCutFilterMode__ON, tt__IrCutFilterMode__OFF, tt__IrCutFilterMode__AUTO };
enum tt__WideDynamicMode { tt__WideDynamicMode__OFF, tt__WideDynamicMode__ON };
enum tt__WhiteBalanceMode { tt__WhiteBalanceMode__AUTO, tt__WhiteBalanceMode__MANUAL };
enum tt__ImageStabilizationMode { tt__ImageStabilizationMode__OFF, tt__ImageStabilizationMode__ON,
                                  tt__ImageStabilizationMode__AUTO, tt__ImageStabilizationMode__Extended };

class tt__BacklightCompensation20 {
    enum tt__BacklightCompensationMode Mode 1;
    float* Level 0;
};

class tt__Rectangle {
    @float* bottom 0;
    @float* top 0;
    @float* right 0;
    @float* left 0;
};

class tt__Exposure20 {
    enum tt__ExposureMode Mode 1;
    enum tt__ExposurePriority* Priority 0;
    tt__Rectangle* Window 0;
    float* MinExposureTime 0;
    float* MaxExposureTime 0;
    float* MinGain 0;
    float* MaxGain 0;
    float* MinIris 0;
    float* MaxIris 0;
    float* ExposureTime 0;
    float* Gain 0;
    float* Iris 0;
};

class tt__FocusConfiguration20 {
    enum tt__AutoFocusMode AutoFocusMode 1;
    float* DefaultSpeed 0;
    float* NearLimit 0;
    float* FarLimit 0;
};

class tt__WideDynamicRange20 {
    enum tt__WideDynamicMode Mode 1;
    float* Level 0;
};

class tt__WhiteBalance20 {
    enum tt__WhiteBalanceMode Mode 1;
    float* CrGain 0;
    float* CbGain 0;
};

class tt__ImageStabilization {
    enum tt__ImageStabilizationMode Mode 1;
    float* Level 0;
};

class tt__ImagingSettingsExtension20 {
    tt__ImageStabilization* ImageStabilization 0;
};

class tt__ImagingSettings20 {
    tt__BacklightCompensation20* BacklightCompensation 0;
    float* Brightness 0;
    float* ColorSaturation 0;
    float* Contrast 0;
    tt__Exposure20* Exposure 0;
    tt__FocusConfiguration20* Focus 0;
    enum tt__IrCutFilterMode* IrCutFilter 0;
    float* Sharpness 0;
    tt__WideDynamicRange20* WideDynamicRange 0;
    tt__WhiteBalance20* WhiteBalance 0;
    tt__ImagingSettingsExtension20* Extension 0;
};

class tt__ExposureOptions20 {
    tt__FloatRange* Iris 0;
};

class tt__ImagingOptions20 {
    tt__FloatRange* Brightness 0;
    tt__FloatRange* ColorSaturation 0;
    tt__FloatRange* Contrast 0;
    tt__ExposureOptions20* Exposure 0;
    tt__FloatRange* Sharpness 0;
};

class _timg__GetImagingSettings {
    tt__ReferenceToken VideoSourceToken 1;
};
class _timg__GetImagingSettingsResponse {
    tt__ImagingSettings20* ImagingSettings 0;  // required by the schema; absent on broken devices
};
//gsoap timg service method-action: GetImagingSettings http://www.onvif.org/ver20/imaging/wsdl/GetImagingSettings
int __timg__GetImagingSettings(_timg__GetImagingSettings* timg__GetImagingSettings, _timg__GetImagingSettingsResponse& timg__GetImagingSettingsResponse);

class _timg__SetImagingSettings {
    tt__ReferenceToken VideoSourceToken 1;
    tt__ImagingSettings20* ImagingSettings 1;
    bool* ForcePersistence 0;
};
class _timg__SetImagingSettingsResponse {};
//gsoap timg service method-action: SetImagingSettings http://www.onvif.org/ver20/imaging/wsdl/SetImagingSettings
int __timg__SetImagingSettings(_timg__SetImagingSettings* timg__SetImagingSettings, _timg__SetImagingSettingsResponse& timg__SetImagingSettingsResponse);

class _timg__GetOptions {
    tt__ReferenceToken VideoSourceToken 1;
};
class _timg__GetOptionsResponse {
    tt__ImagingOptions20* ImagingOptions 0;  // required by the schema; absent on broken devices
};
//gsoap timg service method-action: GetOptions http://www.onvif.org/ver20/imaging/wsdl/GetOptions
int __timg__GetOptions(_timg__GetOptions* timg__GetOptions, _timg__GetOptionsResponse& timg__GetOptionsResponse);

// ---------------------------------------------------------------- network settings, firmware, system log (tds)

class tt__IPv4NetworkInterfaceSetConfiguration {
    bool* Enabled 0;
    std::vector<tt__PrefixedIPv4Address*> Manual 0;
    bool* DHCP 0;
};

class tt__IPv6NetworkInterfaceSetConfiguration {
    bool* Enabled 0;
    bool* AcceptRouterAdvert 0;
    std::vector<tt__PrefixedIPv6Address*> Manual 0;
    enum tt__IPv6DHCPConfiguration* DHCP 0;
};

class tt__NetworkInterfaceSetConfiguration {
    bool* Enabled 0;
    int* MTU 0;
    tt__IPv4NetworkInterfaceSetConfiguration* IPv4 0;
    tt__IPv6NetworkInterfaceSetConfiguration* IPv6 0;
};

class _tds__SetNetworkInterfaces {
    tt__ReferenceToken InterfaceToken 1;
    tt__NetworkInterfaceSetConfiguration* NetworkInterface 1;
};
class _tds__SetNetworkInterfacesResponse {
    bool RebootNeeded 1;
};
//gsoap tds service method-action: SetNetworkInterfaces http://www.onvif.org/ver10/device/wsdl/SetNetworkInterfaces
int __tds__SetNetworkInterfaces(_tds__SetNetworkInterfaces* tds__SetNetworkInterfaces, _tds__SetNetworkInterfacesResponse& tds__SetNetworkInterfacesResponse);

class tt__NetworkGateway {
    std::vector<xsd__token> IPv4Address 0;
    std::vector<xsd__token> IPv6Address 0;
};

class _tds__GetNetworkDefaultGateway {};
class _tds__GetNetworkDefaultGatewayResponse {
    tt__NetworkGateway* NetworkGateway 0;  // required by the schema; absent on broken devices
};
//gsoap tds service method-action: GetNetworkDefaultGateway http://www.onvif.org/ver10/device/wsdl/GetNetworkDefaultGateway
int __tds__GetNetworkDefaultGateway(_tds__GetNetworkDefaultGateway* tds__GetNetworkDefaultGateway, _tds__GetNetworkDefaultGatewayResponse& tds__GetNetworkDefaultGatewayResponse);

class _tds__SetNetworkDefaultGateway {
    std::vector<xsd__token> IPv4Address 0;
    std::vector<xsd__token> IPv6Address 0;
};
class _tds__SetNetworkDefaultGatewayResponse {};
//gsoap tds service method-action: SetNetworkDefaultGateway http://www.onvif.org/ver10/device/wsdl/SetNetworkDefaultGateway
int __tds__SetNetworkDefaultGateway(_tds__SetNetworkDefaultGateway* tds__SetNetworkDefaultGateway, _tds__SetNetworkDefaultGatewayResponse& tds__SetNetworkDefaultGatewayResponse);

enum tt__NetworkProtocolType { tt__NetworkProtocolType__HTTP, tt__NetworkProtocolType__HTTPS,
                               tt__NetworkProtocolType__RTSP };

class tt__NetworkProtocol {
    enum tt__NetworkProtocolType Name 1;
    bool Enabled 1;
    std::vector<int> Port 0;
};

class _tds__GetNetworkProtocols {};
class _tds__GetNetworkProtocolsResponse {
    std::vector<tt__NetworkProtocol*> NetworkProtocols 0;
};
//gsoap tds service method-action: GetNetworkProtocols http://www.onvif.org/ver10/device/wsdl/GetNetworkProtocols
int __tds__GetNetworkProtocols(_tds__GetNetworkProtocols* tds__GetNetworkProtocols, _tds__GetNetworkProtocolsResponse& tds__GetNetworkProtocolsResponse);

class _tds__SetNetworkProtocols {
    std::vector<tt__NetworkProtocol*> NetworkProtocols 1;
};
class _tds__SetNetworkProtocolsResponse {};
//gsoap tds service method-action: SetNetworkProtocols http://www.onvif.org/ver10/device/wsdl/SetNetworkProtocols
int __tds__SetNetworkProtocols(_tds__SetNetworkProtocols* tds__SetNetworkProtocols, _tds__SetNetworkProtocolsResponse& tds__SetNetworkProtocolsResponse);

class _tds__StartFirmwareUpgrade {};
class _tds__StartFirmwareUpgradeResponse {
    xsd__anyURI UploadUri 1;
    xsd__duration UploadDelay 1;
    xsd__duration ExpectedDownTime 1;
};
//gsoap tds service method-action: StartFirmwareUpgrade http://www.onvif.org/ver10/device/wsdl/StartFirmwareUpgrade
int __tds__StartFirmwareUpgrade(_tds__StartFirmwareUpgrade* tds__StartFirmwareUpgrade, _tds__StartFirmwareUpgradeResponse& tds__StartFirmwareUpgradeResponse);

// A firmware or log attachment: the session sends none and reads none.
class tt__AttachmentData {
    @xsd__string* contentType 0;
};

class _tds__UpgradeSystemFirmware {
    tt__AttachmentData* Firmware 0;
};
class _tds__UpgradeSystemFirmwareResponse {
    xsd__string* Message 0;
};
//gsoap tds service method-action: UpgradeSystemFirmware http://www.onvif.org/ver10/device/wsdl/UpgradeSystemFirmware
int __tds__UpgradeSystemFirmware(_tds__UpgradeSystemFirmware* tds__UpgradeSystemFirmware, _tds__UpgradeSystemFirmwareResponse& tds__UpgradeSystemFirmwareResponse);

enum tt__SystemLogType { tt__SystemLogType__System, tt__SystemLogType__Access };

class tt__SystemLog {
    tt__AttachmentData* Binary 0;
    xsd__string* String 0;
};

class _tds__GetSystemLog {
    enum tt__SystemLogType LogType 1;
};
class _tds__GetSystemLogResponse {
    tt__SystemLog* SystemLog 0;  // required by the schema; absent on broken devices
};
//gsoap tds service method-action: GetSystemLog http://www.onvif.org/ver10/device/wsdl/GetSystemLog
int __tds__GetSystemLog(_tds__GetSystemLog* tds__GetSystemLog, _tds__GetSystemLogResponse& tds__GetSystemLogResponse);

// ---------------------------------------------------------------- on-screen display (trt)

class tt__Color {
    @float X 1;
    @float Y 1;
    @float Z 1;
    @xsd__anyURI* Colorspace 0;
};

class tt__OSDColor {
    tt__Color* Color 1;
    @int* Transparent 0;
};

class tt__Vector {
    @float* x 0;
    @float* y 0;
};

class tt__OSDPosConfiguration {
    xsd__string Type 1;
    tt__Vector* Pos 0;
};

class tt__OSDTextConfiguration {
    xsd__string Type 1;
    xsd__string* DateFormat 0;
    xsd__string* TimeFormat 0;
    int* FontSize 0;
    tt__OSDColor* FontColor 0;
    tt__OSDColor* BackgroundColor 0;
    xsd__string* PlainText 0;
};

enum tt__OSDType { tt__OSDType__Text, tt__OSDType__Image, tt__OSDType__Extended };

class tt__OSDConfiguration {
    @tt__ReferenceToken token 1;
    tt__ReferenceToken VideoSourceConfigurationToken 1;
    enum tt__OSDType Type 1;
    tt__OSDPosConfiguration* Position 1;
    tt__OSDTextConfiguration* TextString 0;
};

class _trt__GetOSDs {
    tt__ReferenceToken* ConfigurationToken 0;
};
class _trt__GetOSDsResponse {
    std::vector<tt__OSDConfiguration*> OSDs 0;
};
//gsoap trt service method-action: GetOSDs http://www.onvif.org/ver10/media/wsdl/GetOSDs
int __trt__GetOSDs(_trt__GetOSDs* trt__GetOSDs, _trt__GetOSDsResponse& trt__GetOSDsResponse);

class _trt__CreateOSD {
    tt__OSDConfiguration* OSD 1;
};
class _trt__CreateOSDResponse {
    tt__ReferenceToken OSDToken 1;
};
//gsoap trt service method-action: CreateOSD http://www.onvif.org/ver10/media/wsdl/CreateOSD
int __trt__CreateOSD(_trt__CreateOSD* trt__CreateOSD, _trt__CreateOSDResponse& trt__CreateOSDResponse);

class _trt__DeleteOSD {
    tt__ReferenceToken OSDToken 1;
};
class _trt__DeleteOSDResponse {};
//gsoap trt service method-action: DeleteOSD http://www.onvif.org/ver10/media/wsdl/DeleteOSD
int __trt__DeleteOSD(_trt__DeleteOSD* trt__DeleteOSD, _trt__DeleteOSDResponse& trt__DeleteOSDResponse);

// ---------------------------------------------------------------- PTZ preset tours, configuration, status (tptz)

class tt__PTZPresetTourPresetDetail {
    tt__ReferenceToken* PresetToken 0;
    bool* Home 0;
    tt__PTZVector* PTZPosition 0;
};

class tt__PTZPresetTourSpot {
    tt__PTZPresetTourPresetDetail* PresetDetail 1;
    tt__PTZSpeed* Speed 0;
    xsd__duration* StayTime 0;
};

enum tt__PTZPresetTourState { tt__PTZPresetTourState__Idle, tt__PTZPresetTourState__Touring,
                              tt__PTZPresetTourState__Paused, tt__PTZPresetTourState__Extended };

class tt__PTZPresetTourStatus {
    enum tt__PTZPresetTourState State 1;
    tt__PTZPresetTourSpot* CurrentTourSpot 0;
};

class tt__PTZPresetTourStartingCondition {
    @int* RecurringTime 0;
    @xsd__duration* RecurringDuration 0;
};

class tt__PresetTour {
    @tt__ReferenceToken* token 0;
    tt__Name* Name 0;
    tt__PTZPresetTourStatus* Status 1;
    bool AutoStart 1;
    tt__PTZPresetTourStartingCondition* StartingCondition 1;
    std::vector<tt__PTZPresetTourSpot*> TourSpot 0;
};

enum tt__PTZPresetTourOperation { tt__PTZPresetTourOperation__Start, tt__PTZPresetTourOperation__Stop,
                                  tt__PTZPresetTourOperation__Pause, tt__PTZPresetTourOperation__Extended };

class _tptz__CreatePresetTour {
    tt__ReferenceToken ProfileToken 1;
};
class _tptz__CreatePresetTourResponse {
    tt__ReferenceToken PresetTourToken 1;
};
//gsoap tptz service method-action: CreatePresetTour http://www.onvif.org/ver20/ptz/wsdl/CreatePresetTour
int __tptz__CreatePresetTour(_tptz__CreatePresetTour* tptz__CreatePresetTour, _tptz__CreatePresetTourResponse& tptz__CreatePresetTourResponse);

class _tptz__GetPresetTours {
    tt__ReferenceToken ProfileToken 1;
};
class _tptz__GetPresetToursResponse {
    std::vector<tt__PresetTour*> PresetTour 0;
};
//gsoap tptz service method-action: GetPresetTours http://www.onvif.org/ver20/ptz/wsdl/GetPresetTours
int __tptz__GetPresetTours(_tptz__GetPresetTours* tptz__GetPresetTours, _tptz__GetPresetToursResponse& tptz__GetPresetToursResponse);

class _tptz__GetPresetTour {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken PresetTourToken 1;
};
class _tptz__GetPresetTourResponse {
    tt__PresetTour* PresetTour 0;  // required by the schema; absent on broken devices
};
//gsoap tptz service method-action: GetPresetTour http://www.onvif.org/ver20/ptz/wsdl/GetPresetTour
int __tptz__GetPresetTour(_tptz__GetPresetTour* tptz__GetPresetTour, _tptz__GetPresetTourResponse& tptz__GetPresetTourResponse);

class _tptz__ModifyPresetTour {
    tt__ReferenceToken ProfileToken 1;
    tt__PresetTour* PresetTour 1;
};
class _tptz__ModifyPresetTourResponse {};
//gsoap tptz service method-action: ModifyPresetTour http://www.onvif.org/ver20/ptz/wsdl/ModifyPresetTour
int __tptz__ModifyPresetTour(_tptz__ModifyPresetTour* tptz__ModifyPresetTour, _tptz__ModifyPresetTourResponse& tptz__ModifyPresetTourResponse);

class _tptz__RemovePresetTour {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken PresetTourToken 1;
};
class _tptz__RemovePresetTourResponse {};
//gsoap tptz service method-action: RemovePresetTour http://www.onvif.org/ver20/ptz/wsdl/RemovePresetTour
int __tptz__RemovePresetTour(_tptz__RemovePresetTour* tptz__RemovePresetTour, _tptz__RemovePresetTourResponse& tptz__RemovePresetTourResponse);

class _tptz__OperatePresetTour {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken PresetTourToken 1;
    enum tt__PTZPresetTourOperation Operation 1;
};
class _tptz__OperatePresetTourResponse {};
//gsoap tptz service method-action: OperatePresetTour http://www.onvif.org/ver20/ptz/wsdl/OperatePresetTour
int __tptz__OperatePresetTour(_tptz__OperatePresetTour* tptz__OperatePresetTour, _tptz__OperatePresetTourResponse& tptz__OperatePresetTourResponse);

class _tptz__GetConfigurations {};
class _tptz__GetConfigurationsResponse {
    std::vector<tt__PTZConfiguration*> PTZConfiguration 0;
};
//gsoap tptz service method-action: GetConfigurations http://www.onvif.org/ver20/ptz/wsdl/GetConfigurations
int __tptz__GetConfigurations(_tptz__GetConfigurations* tptz__GetConfigurations, _tptz__GetConfigurationsResponse& tptz__GetConfigurationsResponse);

class _trt__AddPTZConfiguration {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__AddPTZConfigurationResponse {};
//gsoap trt service method-action: AddPTZConfiguration http://www.onvif.org/ver10/media/wsdl/AddPTZConfiguration
int __trt__AddPTZConfiguration(_trt__AddPTZConfiguration* trt__AddPTZConfiguration, _trt__AddPTZConfigurationResponse& trt__AddPTZConfigurationResponse);

class _tptz__GetNode {
    tt__ReferenceToken NodeToken 1;
};
class _tptz__GetNodeResponse {
    tt__PTZNode* PTZNode 0;  // required by the schema; absent on broken devices
};
//gsoap tptz service method-action: GetNode http://www.onvif.org/ver20/ptz/wsdl/GetNode
int __tptz__GetNode(_tptz__GetNode* tptz__GetNode, _tptz__GetNodeResponse& tptz__GetNodeResponse);

class _tptz__SendAuxiliaryCommand {
    tt__ReferenceToken ProfileToken 1;
    xsd__string AuxiliaryData 1;
};
class _tptz__SendAuxiliaryCommandResponse {
    xsd__string AuxiliaryResponse 1;
};
//gsoap tptz service method-action: SendAuxiliaryCommand http://www.onvif.org/ver20/ptz/wsdl/SendAuxiliaryCommand
int __tptz__SendAuxiliaryCommand(_tptz__SendAuxiliaryCommand* tptz__SendAuxiliaryCommand, _tptz__SendAuxiliaryCommandResponse& tptz__SendAuxiliaryCommandResponse);

enum tt__MoveStatus { tt__MoveStatus__IDLE, tt__MoveStatus__MOVING, tt__MoveStatus__UNKNOWN };

class tt__PTZMoveStatus {
    enum tt__MoveStatus* PanTilt 0;
    enum tt__MoveStatus* Zoom 0;
};

class tt__PTZStatus {
    tt__PTZVector* Position 0;
    tt__PTZMoveStatus* MoveStatus 0;
    xsd__string* Error 0;
    time_t UtcTime 1;
};

class _tptz__GetStatus {
    tt__ReferenceToken ProfileToken 1;
};
class _tptz__GetStatusResponse {
    tt__PTZStatus* PTZStatus 0;  // required by the schema; absent on broken devices
};
//gsoap tptz service method-action: GetStatus http://www.onvif.org/ver20/ptz/wsdl/GetStatus
int __tptz__GetStatus(_tptz__GetStatus* tptz__GetStatus, _tptz__GetStatusResponse& tptz__GetStatusResponse);

// ---------------------------------------------------------------- video analytics (trt, tan)

class _trt__GetVideoAnalyticsConfigurations {};
class _trt__GetVideoAnalyticsConfigurationsResponse {
    std::vector<tt__VideoAnalyticsConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetVideoAnalyticsConfigurations http://www.onvif.org/ver10/media/wsdl/GetVideoAnalyticsConfigurations
int __trt__GetVideoAnalyticsConfigurations(_trt__GetVideoAnalyticsConfigurations* trt__GetVideoAnalyticsConfigurations, _trt__GetVideoAnalyticsConfigurationsResponse& trt__GetVideoAnalyticsConfigurationsResponse);

class _trt__GetCompatibleVideoAnalyticsConfigurations {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__GetCompatibleVideoAnalyticsConfigurationsResponse {
    std::vector<tt__VideoAnalyticsConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetCompatibleVideoAnalyticsConfigurations http://www.onvif.org/ver10/media/wsdl/GetCompatibleVideoAnalyticsConfigurations
int __trt__GetCompatibleVideoAnalyticsConfigurations(_trt__GetCompatibleVideoAnalyticsConfigurations* trt__GetCompatibleVideoAnalyticsConfigurations, _trt__GetCompatibleVideoAnalyticsConfigurationsResponse& trt__GetCompatibleVideoAnalyticsConfigurationsResponse);

class _trt__AddVideoAnalyticsConfiguration {
    tt__ReferenceToken ProfileToken 1;
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__AddVideoAnalyticsConfigurationResponse {};
//gsoap trt service method-action: AddVideoAnalyticsConfiguration http://www.onvif.org/ver10/media/wsdl/AddVideoAnalyticsConfiguration
int __trt__AddVideoAnalyticsConfiguration(_trt__AddVideoAnalyticsConfiguration* trt__AddVideoAnalyticsConfiguration, _trt__AddVideoAnalyticsConfigurationResponse& trt__AddVideoAnalyticsConfigurationResponse);

class _trt__GetVideoAnalyticsConfiguration {
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__GetVideoAnalyticsConfigurationResponse {
    tt__VideoAnalyticsConfiguration* Configuration 0;  // required by the schema; absent on broken devices
};
//gsoap trt service method-action: GetVideoAnalyticsConfiguration http://www.onvif.org/ver10/media/wsdl/GetVideoAnalyticsConfiguration
int __trt__GetVideoAnalyticsConfiguration(_trt__GetVideoAnalyticsConfiguration* trt__GetVideoAnalyticsConfiguration, _trt__GetVideoAnalyticsConfigurationResponse& trt__GetVideoAnalyticsConfigurationResponse);

// Only the parent topic of a description's messages is read.
class _tt__ConfigDescription_Messages {
    xsd__string* ParentTopic 0;
};

class tt__ConfigDescription {
    @tt__Name Name 1;
    std::vector<_tt__ConfigDescription_Messages*> Messages 0;
};

class tt__SupportedAnalyticsModules {
    std::vector<tt__ConfigDescription*> AnalyticsModuleDescription 0;
};

class tt__SupportedRules {
    std::vector<tt__ConfigDescription*> RuleDescription 0;
};

class _tan__GetSupportedAnalyticsModules {
    tt__ReferenceToken ConfigurationToken 1;
};
class _tan__GetSupportedAnalyticsModulesResponse {
    tt__SupportedAnalyticsModules* SupportedAnalyticsModules 0;
};
//gsoap tan service method-action: GetSupportedAnalyticsModules http://www.onvif.org/ver20/analytics/wsdl/GetSupportedAnalyticsModules
int __tan__GetSupportedAnalyticsModules(_tan__GetSupportedAnalyticsModules* tan__GetSupportedAnalyticsModules, _tan__GetSupportedAnalyticsModulesResponse& tan__GetSupportedAnalyticsModulesResponse);

class _tan__GetSupportedRules {
    tt__ReferenceToken ConfigurationToken 1;
};
class _tan__GetSupportedRulesResponse {
    tt__SupportedRules* SupportedRules 0;
};
//gsoap tan service method-action: GetSupportedRules http://www.onvif.org/ver20/analytics/wsdl/GetSupportedRules
int __tan__GetSupportedRules(_tan__GetSupportedRules* tan__GetSupportedRules, _tan__GetSupportedRulesResponse& tan__GetSupportedRulesResponse);

class _tan__GetAnalyticsModules {
    tt__ReferenceToken ConfigurationToken 1;
};
class _tan__GetAnalyticsModulesResponse {
    std::vector<tt__Config*> AnalyticsModule 0;
};
//gsoap tan service method-action: GetAnalyticsModules http://www.onvif.org/ver20/analytics/wsdl/GetAnalyticsModules
int __tan__GetAnalyticsModules(_tan__GetAnalyticsModules* tan__GetAnalyticsModules, _tan__GetAnalyticsModulesResponse& tan__GetAnalyticsModulesResponse);

class _tan__GetRules {
    tt__ReferenceToken ConfigurationToken 1;
};
class _tan__GetRulesResponse {
    std::vector<tt__Config*> Rule 0;
};
//gsoap tan service method-action: GetRules http://www.onvif.org/ver20/analytics/wsdl/GetRules
int __tan__GetRules(_tan__GetRules* tan__GetRules, _tan__GetRulesResponse& tan__GetRulesResponse);

class _tan__ModifyAnalyticsModules {
    tt__ReferenceToken ConfigurationToken 1;
    std::vector<tt__Config*> AnalyticsModule 1;
};
class _tan__ModifyAnalyticsModulesResponse {};
//gsoap tan service method-action: ModifyAnalyticsModules http://www.onvif.org/ver20/analytics/wsdl/ModifyAnalyticsModules
int __tan__ModifyAnalyticsModules(_tan__ModifyAnalyticsModules* tan__ModifyAnalyticsModules, _tan__ModifyAnalyticsModulesResponse& tan__ModifyAnalyticsModulesResponse);

class _tan__ModifyRules {
    tt__ReferenceToken ConfigurationToken 1;
    std::vector<tt__Config*> Rule 1;
};
class _tan__ModifyRulesResponse {};
//gsoap tan service method-action: ModifyRules http://www.onvif.org/ver20/analytics/wsdl/ModifyRules
int __tan__ModifyRules(_tan__ModifyRules* tan__ModifyRules, _tan__ModifyRulesResponse& tan__ModifyRulesResponse);

class _tan__DeleteRules {
    tt__ReferenceToken ConfigurationToken 1;
    std::vector<tt__Name> RuleName 1;
};
class _tan__DeleteRulesResponse {};
//gsoap tan service method-action: DeleteRules http://www.onvif.org/ver20/analytics/wsdl/DeleteRules
int __tan__DeleteRules(_tan__DeleteRules* tan__DeleteRules, _tan__DeleteRulesResponse& tan__DeleteRulesResponse);

class _tan__CreateRules {
    tt__ReferenceToken ConfigurationToken 1;
    std::vector<tt__Config*> Rule 1;
};
class _tan__CreateRulesResponse {};
//gsoap tan service method-action: CreateRules http://www.onvif.org/ver20/analytics/wsdl/CreateRules
int __tan__CreateRules(_tan__CreateRules* tan__CreateRules, _tan__CreateRulesResponse& tan__CreateRulesResponse);

// ---------------------------------------------------------------- audio encoders (trt, tr2)

class _trt__GetAudioEncoderConfigurations {};
class _trt__GetAudioEncoderConfigurationsResponse {
    std::vector<tt__AudioEncoderConfiguration*> Configurations 0;
};
//gsoap trt service method-action: GetAudioEncoderConfigurations http://www.onvif.org/ver10/media/wsdl/GetAudioEncoderConfigurations
int __trt__GetAudioEncoderConfigurations(_trt__GetAudioEncoderConfigurations* trt__GetAudioEncoderConfigurations, _trt__GetAudioEncoderConfigurationsResponse& trt__GetAudioEncoderConfigurationsResponse);

class _trt__GetAudioSourceConfiguration {
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__GetAudioSourceConfigurationResponse {
    tt__AudioSourceConfiguration* Configuration 0;  // required by the schema; absent on broken devices
};
//gsoap trt service method-action: GetAudioSourceConfiguration http://www.onvif.org/ver10/media/wsdl/GetAudioSourceConfiguration
int __trt__GetAudioSourceConfiguration(_trt__GetAudioSourceConfiguration* trt__GetAudioSourceConfiguration, _trt__GetAudioSourceConfigurationResponse& trt__GetAudioSourceConfigurationResponse);

class _trt__GetAudioEncoderConfiguration {
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__GetAudioEncoderConfigurationResponse {
    tt__AudioEncoderConfiguration* Configuration 0;  // required by the schema; absent on broken devices
};
//gsoap trt service method-action: GetAudioEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/GetAudioEncoderConfiguration
int __trt__GetAudioEncoderConfiguration(_trt__GetAudioEncoderConfiguration* trt__GetAudioEncoderConfiguration, _trt__GetAudioEncoderConfigurationResponse& trt__GetAudioEncoderConfigurationResponse);

class _trt__SetAudioEncoderConfiguration {
    tt__AudioEncoderConfiguration* Configuration 1;
    bool ForcePersistence 1;
};
class _trt__SetAudioEncoderConfigurationResponse {};
//gsoap trt service method-action: SetAudioEncoderConfiguration http://www.onvif.org/ver10/media/wsdl/SetAudioEncoderConfiguration
int __trt__SetAudioEncoderConfiguration(_trt__SetAudioEncoderConfiguration* trt__SetAudioEncoderConfiguration, _trt__SetAudioEncoderConfigurationResponse& trt__SetAudioEncoderConfigurationResponse);

class tt__IntItems {
    std::vector<int> Items 0;
};

class tt__AudioEncoderConfigurationOption {
    enum tt__AudioEncoding Encoding 1;
    tt__IntItems* BitrateList 0;  // required by the schema; absent on broken devices
    tt__IntItems* SampleRateList 0;
};

class tt__AudioEncoderConfigurationOptions {
    std::vector<tt__AudioEncoderConfigurationOption*> Options 0;
};

class _trt__GetAudioEncoderConfigurationOptions {
    tt__ReferenceToken* ConfigurationToken 0;
    tt__ReferenceToken* ProfileToken 0;
};
class _trt__GetAudioEncoderConfigurationOptionsResponse {
    tt__AudioEncoderConfigurationOptions* Options 0;
};
//gsoap trt service method-action: GetAudioEncoderConfigurationOptions http://www.onvif.org/ver10/media/wsdl/GetAudioEncoderConfigurationOptions
int __trt__GetAudioEncoderConfigurationOptions(_trt__GetAudioEncoderConfigurationOptions* trt__GetAudioEncoderConfigurationOptions, _trt__GetAudioEncoderConfigurationOptionsResponse& trt__GetAudioEncoderConfigurationOptionsResponse);

class _tr2__GetAudioEncoderConfigurationsResponse {
    std::vector<tt__AudioEncoder2Configuration*> Configurations 0;
};
//gsoap tr2 service method-action: GetAudioEncoderConfigurations http://www.onvif.org/ver20/media/wsdl/GetAudioEncoderConfigurations
int __tr2__GetAudioEncoderConfigurations(tr2__GetConfiguration* tr2__GetAudioEncoderConfigurations, _tr2__GetAudioEncoderConfigurationsResponse& tr2__GetAudioEncoderConfigurationsResponse);

// ---------------------------------------------------------------- multicast (trt)

class _trt__StartMulticastStreaming {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__StartMulticastStreamingResponse {};
//gsoap trt service method-action: StartMulticastStreaming http://www.onvif.org/ver10/media/wsdl/StartMulticastStreaming
int __trt__StartMulticastStreaming(_trt__StartMulticastStreaming* trt__StartMulticastStreaming, _trt__StartMulticastStreamingResponse& trt__StartMulticastStreamingResponse);

class _trt__StopMulticastStreaming {
    tt__ReferenceToken ProfileToken 1;
};
class _trt__StopMulticastStreamingResponse {};
//gsoap trt service method-action: StopMulticastStreaming http://www.onvif.org/ver10/media/wsdl/StopMulticastStreaming
int __trt__StopMulticastStreaming(_trt__StopMulticastStreaming* trt__StopMulticastStreaming, _trt__StopMulticastStreamingResponse& trt__StopMulticastStreamingResponse);

class _trt__GetMetadataConfiguration {
    tt__ReferenceToken ConfigurationToken 1;
};
class _trt__GetMetadataConfigurationResponse {
    tt__MetadataConfiguration* Configuration 0;  // required by the schema; absent on broken devices
};
//gsoap trt service method-action: GetMetadataConfiguration http://www.onvif.org/ver10/media/wsdl/GetMetadataConfiguration
int __trt__GetMetadataConfiguration(_trt__GetMetadataConfiguration* trt__GetMetadataConfiguration, _trt__GetMetadataConfigurationResponse& trt__GetMetadataConfigurationResponse);

class _trt__SetMetadataConfiguration {
    tt__MetadataConfiguration* Configuration 1;
    bool ForcePersistence 1;
};
class _trt__SetMetadataConfigurationResponse {};
//gsoap trt service method-action: SetMetadataConfiguration http://www.onvif.org/ver10/media/wsdl/SetMetadataConfiguration
int __trt__SetMetadataConfiguration(_trt__SetMetadataConfiguration* trt__SetMetadataConfiguration, _trt__SetMetadataConfigurationResponse& trt__SetMetadataConfigurationResponse);

// clang-format on
