// CT28181RecordSearch: one search of the recordings a GB/T 28181 device
// keeps for a channel. It sends a RecordInfo query with a fresh record-search
// SN and waits (up to 10 s) while the SDK object's record session collects
// the device's answers, which may come in several MESSAGEs. Lives for one
// call on the calling thread (blocked meanwhile).
//
// Results: 0 (also after a time-out, with what arrived), or
// KEP_VUZ_GET_PU_RECORD_LIST_ERROR (189140004) when the session cannot be
// made or the query cannot be sent.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "AdapterPtzRecords.h"

class CT28181RecordSearch {
public:
    CT28181RecordSearch(const std::string& deviceID, const std::string& cameraID, const std::string& deviceIP,
                        uint16_t devicePort);
    virtual ~CT28181RecordSearch() = default;

    // Appends the items found to recordList; sets iRealNum (items now in the
    // list), iAdaptFromIndex 1 and iAdaptToIndex iRealNum.
    int SearchRecords(_GET_PU_RECORD_INFO& recordInfo, std::list<_GET_PU_RECORD_DATA_LIST>& recordList);
    // The query body for the record info and SN.
    std::string BuildRecordInfoXml(const _GET_PU_RECORD_INFO& recordInfo, const std::string& sn);

    // How long SearchRecords waits for the answers (10 s).
    static const int kWaitSeconds = 10;

private:
    const std::string deviceID;  // request URI user: the channel's main-device code
    const std::string cameraID;  // the channel's GB/T 28181 code
    const std::string deviceIP;
    const uint16_t devicePort;
};
