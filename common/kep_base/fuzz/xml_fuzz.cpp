// Parses arbitrary bytes as an XML body, walks and queries it, edits it and
// prints it again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Xml.h"

namespace {

void Walk(VESK::CXml& xml) {
    int iDepth = 0;
    for (int iSteps = 0; iSteps < 100000; ++iSteps) {
        xml.GetElem();
        xml.GetElemValue();
        xml.GetAttributeValue("id");
        if (xml.IntoElem()) {
            ++iDepth;
            continue;
        }
        while (!xml.NextElem()) {
            if (iDepth == 0) {
                return;
            }
            xml.OutOfElem();
            --iDepth;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    VESK::CXml xml(nullptr);
    if (!xml.Parse(text.c_str())) {
        return 0;
    }
    Walk(xml);

    // The first line of the input doubles as a path.
    const std::string path = text.substr(0, std::min<size_t>(text.find('\n'), 128));
    xml.FindElemEx(path.c_str());
    xml.GetElemValueEx(path.c_str());
    xml.FindElemValue("QueryCond");
    xml.GetElemValueEx("Content/CameraCode");
    xml.GetElemValueEx("/PageInfo/FromIndex");
    xml.FindElemEx("Content/PageInfo/QueryCond[1]");
    xml.SetBaseElem("Content/PageInfo");
    xml.GetElemValueEx("QueryCond/Value");
    xml.GetBasePos();
    xml.RemoveElem();
    xml.GetElemValueEx("Content");
    xml.MkAndSetElemValueEx("Content/PageInfo/FromIndex", "1");
    xml.SetElemValueCDATAEx("Content/PageInfo/FromIndex", "]]><x/>");
    xml.MkAndFindElemEx("Content/QueryCond[2]");

    unsigned int uiLength = 0;
    const char* pszOut = xml.GetXMLStream(uiLength);
    if (pszOut != nullptr) {
        VESK::CXml again(nullptr);
        again.Parse(pszOut);
        Walk(again);
    }
    return 0;
}
