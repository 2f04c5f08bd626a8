#include "DBInterface.h"

#include <utility>

CDBParam::CDBParam() : m_type(DB_PARAM_TYPE_INT), m_cValue(0) { u.i64 = 0; }

CDBParam::CDBParam(const CDBParam& other)
    : m_type(other.m_type), u(other.u), m_strValue(other.m_strValue), m_cValue(other.m_cValue) {}

CDBParam::CDBParam(CDBParam&& other) noexcept
    : m_type(other.m_type), u(other.u), m_strValue(std::move(other.m_strValue)), m_cValue(other.m_cValue) {
    other.m_strValue.clear();
}

CDBParam& CDBParam::operator=(const CDBParam& other) {
    if (this != &other) {
        m_type = other.m_type;
        u = other.u;
        m_strValue = other.m_strValue;
        m_cValue = other.m_cValue;
    }
    return *this;
}

CDBParam& CDBParam::operator=(CDBParam&& other) noexcept {
    if (this != &other) {
        m_type = other.m_type;
        u = other.u;
        m_strValue = std::move(other.m_strValue);
        other.m_strValue.clear();
        m_cValue = other.m_cValue;
    }
    return *this;
}

CDBParam::~CDBParam() {}

void CDBParam::SetInt(int value) {
    m_type = DB_PARAM_TYPE_INT;
    u.i = value;
}
void CDBParam::SetAsInt(int value) { SetInt(value); }
void CDBParam::SetInt64(long long value) {
    m_type = DB_PARAM_TYPE_INT_64;
    u.i64 = value;
}
void CDBParam::SetFloat(float value) {
    m_type = DB_PARAM_TYPE_FLOAT;
    u.f = value;
}
void CDBParam::SetBignum(double value) {
    m_type = DB_PARAM_TYPE_BIGNUM;
    u.d = value;
}
void CDBParam::SetChar(char value) {
    m_type = DB_PARAM_TYPE_CHAR;
    m_cValue = value;
}
void CDBParam::SetString(std::string value) {
    m_type = DB_PARAM_TYPE_STRING;
    m_strValue = std::move(value);
}
void CDBParam::SetAsString(std::string value) { SetString(std::move(value)); }
void CDBParam::SetLob(std::string value) {
    m_type = DB_PARAM_TYPE_LOB;
    m_strValue = std::move(value);
}
void CDBParam::SetAsLongString(std::string value) { SetLob(std::move(value)); }

DB_PARAM_TYPE CDBParam::GetType() const { return m_type; }
int CDBParam::AsInt() const { return u.i; }
long long CDBParam::AsInt64() const { return u.i64; }
float CDBParam::AsFloat() const { return u.f; }
double CDBParam::AsBignum() const { return u.d; }
char CDBParam::AsChar() const { return m_cValue; }
std::string CDBParam::AsString() const { return m_strValue; }
std::string CDBParam::AsLob() const { return m_strValue; }
std::string CDBParam::AsLongString() const { return m_strValue; }

IDBConnect::IDBConnect() : m_tCreateTime(time(nullptr)) {}
IDBConnect::IDBConnect(const IDBConnect& other) : m_tCreateTime(other.m_tCreateTime) {}
IDBConnect& IDBConnect::operator=(const IDBConnect& other) {
    m_tCreateTime = other.m_tCreateTime;
    return *this;
}
IDBConnect::~IDBConnect() {}

IDBResultSet* IDBConnect::Insert(const char* sql, CDBParam* params, int count) { return Execute(sql, params, count); }
IDBResultSet* IDBConnect::Delete(const char* sql, CDBParam* params, int count) { return Execute(sql, params, count); }
IDBResultSet* IDBConnect::Update(const char* sql, CDBParam* params, int count) { return Execute(sql, params, count); }
IDBResultSet* IDBConnect::Select(const char* sql, CDBParam* params, int count) { return Execute(sql, params, count); }
time_t IDBConnect::GetCreateTime() const { return m_tCreateTime; }
