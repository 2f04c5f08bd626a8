// Internal helper of the main-device reports: writes the children of the
// element under the cursor in order; the cursor returns to that element's
// level when the writer goes out of scope.
#pragma once

#include <string>

#include "Xml.h"

namespace BP {

class XmlChildWriter {
public:
    explicit XmlChildWriter(VESK::CXml& xml) : m_xml(xml), m_first(true) {}
    ~XmlChildWriter() {
        if (!m_first) {
            m_xml.OutOfElem();
        }
    }
    // A child with a text value.
    void Add(const char* name, const std::string& value) {
        Open(name);
        m_xml.SetElemValue(value.c_str());
    }
    // A child that gets children of its own (write them with a nested writer).
    void Open(const char* name) {
        if (m_first) {
            m_xml.AddChildElem(name);
            m_xml.IntoElem();
            m_first = false;
        } else {
            m_xml.AddElem(name);
        }
    }

private:
    XmlChildWriter(const XmlChildWriter&) = delete;
    XmlChildWriter& operator=(const XmlChildWriter&) = delete;

    VESK::CXml& m_xml;
    bool m_first;
};

// A fixed-size text field as a string (up to its first zero).
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

}  // namespace BP
