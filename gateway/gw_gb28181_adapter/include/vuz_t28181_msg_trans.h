// CMsgTrans: base of the MANSCDP message translators, with the one builder
// of flat MANSCDP bodies the adapter's device side uses. No data; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CMsgTrans {
public:
    typedef std::vector<std::pair<std::string, std::string>> Elements;

    virtual ~CMsgTrans() = default;
    // True when the text is a MANSCDP Response.
    virtual bool IsResponseMsg(const std::string& text) = 0;
    // A document with the declaration (version "1.0", the given encoding,
    // none when null) and a root whose children are the elements in order,
    // as the XML wrapper writes it.
    static std::string BuildBody(const char* encoding, const char* root, const Elements& children);
};
