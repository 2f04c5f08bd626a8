// Alarm mapping, alarm description and device ability documents as a file
// may hold them. Input: the XML text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "VuzConfigMgr.h"
#include "Xml.h"

namespace {

// Nothing is raised or recorded: the store is not the subject here.
class QuietSink : public CVuzConfigAlarmSink {
public:
    void ItemAlarm(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void ReadAlarm(const std::string&, const std::string&) override {}
    bool ReadAlarmRecorded() override { return m_recorded; }
    void RecordReadAlarm() override { m_recorded = true; }

private:
    bool m_recorded = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietSink sink;
    CVuzConfigMgr* mgr = CVuzConfigMgr::Instance();
    mgr->SetAlarmSink(&sink);
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        VESK::CXml xml;
        if (xml.Parse(text.c_str())) {
            DEVICE_ALARM_INFO_MAP map;
            (void)mgr->LoadAlarmMappingsFromXml(xml, "fuzz.xml", map);
            CVuzConfigMgr::FreeAlarmMappings(map);
        }
    }
    {
        VESK::CXml xml;
        if (xml.Parse(text.c_str())) {
            (void)mgr->LoadAlarmDescriptionFromXml(xml, "fuzz.xml");
            mgr->ClearAlarmInfoDesccription();
        }
    }
    {
        VESK::CXml xml;
        if (xml.Parse(text.c_str())) {
            DEVICE_ABILITY_MAP map;
            (void)mgr->LoadDeviceAbilityFromXml(xml, map);
        }
    }
    return 0;
}
