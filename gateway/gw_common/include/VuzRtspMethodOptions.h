// RTSP OPTIONS: reads the method names of the Public header of a 200 answer,
// or the digest challenge of a 401 answer.
// Thread: as CCommonRtspMethodBase.
#pragma once

#include <string>
#include <vector>

#include "VuzRtspMethodBase.h"

class CCommonRtspMethodOptions : public CCommonRtspMethodBase {
public:
    explicit CCommonRtspMethodOptions(const char* szName);
    ~CCommonRtspMethodOptions() override;

    // 0 with the method list filled, -401 with the challenge taken, 1 otherwise
    // (551 included).
    int ParseRecvPack() override;
    // Cuts the text at every space and comma; non-empty pieces of at most 127
    // characters (longer pieces are cut) in order. 0, or 1 for null.
    int DivideMethodName(const char* szOpt, std::vector<std::string>& vecMethodName);

    const std::vector<std::string>& GetMethodNames() const { return m_vecMethodName; }
};
