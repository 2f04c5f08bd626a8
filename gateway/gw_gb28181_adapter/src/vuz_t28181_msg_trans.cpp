#include "vuz_t28181_msg_trans.h"

#include "Xml.h"

std::string CMsgTrans::BuildBody(const char* encoding, const char* root, const Elements& children) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", encoding == nullptr ? "" : encoding, "");
    xml.AddElem(root);
    bool first = true;
    for (const auto& child : children) {
        if (first) {
            xml.AddChildElem(child.first.c_str());
            xml.IntoElem();
            first = false;
        } else {
            xml.AddElem(child.first.c_str());
        }
        xml.SetElemValue(child.second.c_str());
    }
    if (!first) xml.OutOfElem();
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    return text == nullptr ? std::string() : std::string(text);
}
