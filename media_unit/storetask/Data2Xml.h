// Fixed-shape XML documents from a flat array of element names (with the
// markers "begin"/"end" for one nested level and "list" for a repeated group)
// and a name-to-value map, printed through the caller's TinyXML-2 printer.
// Results: 0 printed; 1 bad arguments or an element could not be made.
// Thread notes: no state; any thread.
#pragma once

#include <list>
#include <map>
#include <string>

namespace tinyxml2 {
class XMLPrinter;
}

class Data2Xml {
public:
    typedef std::map<std::string, std::string> ValueMap;

    static Data2Xml& instance();

    int parseStruct2Xml(const char* const* names, int count, const ValueMap& values, tinyxml2::XMLPrinter& printer);
    int parseStruct2Xml(const char* const* names, int count, const ValueMap& values, std::list<ValueMap> entries,
                        tinyxml2::XMLPrinter& printer);
    int getMapValue(const ValueMap& values, const std::string& name, std::string& text);

private:
    Data2Xml() = default;
    Data2Xml(const Data2Xml&) = delete;
    Data2Xml& operator=(const Data2Xml&) = delete;
};
