// Records of a recording search on a camera's own storage: the video tracks
// found, the state of an event search, one recording event and one
// recording segment. Plain values, copied member by member.
#pragma once

#include <ctime>
#include <string>

#include "soapStub.h"

// One video track of one recording.
class CRecordInfomation {
public:
    std::string m_strRecordingToken;
    std::string m_strVideoTrackToken;
};

// The state of an event search as the camera last reported it.
class CEventResults {
public:
    tt__SearchState enSearchState = tt__SearchState__Unknown;
};

// One recording event: its recording and the time (UTC seconds).
struct RecordUnit {
    std::string strRecordingToken;
    time_t tData = 0;
};

// One recording segment, paired by the device's application object.
struct _RecordFormat {
    std::string strRecordingToken;
    time_t tFromData;
    time_t tEndData;
};
