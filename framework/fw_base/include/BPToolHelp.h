// Static checks and conversions for the fields of received requests.
// IsLegal... returning int: 0 legal, 1 illegal; returning bool: true legal.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace BP {

// Tag name to text, filled by the header readers below.
typedef std::map<std::string, std::string> KeppNodeMap;

class CToolHelp {
public:
    // Present and at most maxLength characters.
    static int IsLegalParam(const char* text, unsigned int maxLength);
    // Decimal digits only, and "2147483647" or a value below limit ("" counts as 0).
    static int IsLegalInt(const char* text, int limit);
    // 1..10 digits, at most 4294967295; value receives it; min <= value <= max.
    static bool IsLegalUIntR(unsigned int& value, const char* text, unsigned int max, unsigned int min);
    // Optional "-" then 1..10 digits within the int range; min <= value <= max.
    static bool IsLegalSIntR(int& value, const char* text, int max, int min);
    // IsLegalInt(text, 2147483647) and min <= value <= max.
    static int IsLegalEnum(const char* text, int min, int max);
    // "YYYYMMDD" naming a real calendar day.
    static int IsLegalDate(const char* text);
    // "hhmmss", hh < 24, mm < 60, ss < 60.
    static int IsLegalTime(const char* text);
    // "YYYYMMDDhhmmss".
    static int IsLegalDateTime(const char* text);
    // "YYYYMMDDhhmmss.mmm".
    static int IsLegalDateTimeMs(const char* text);
    // Exactly 32 letters or digits.
    static int IsLegalNVRCode(const char* text);

    // Decimal text, or lower-case hexadecimal.
    static std::string IntToStr(int value, bool hex = false);
    // The number read as "%d" (or "%x"); 0 when the text holds none.
    static int StrToInt(const std::string& text, bool hex = false);

    // From "YYYYMMDDhhmmss" (no daylight saving); shorter text gives 1900-01-01 00:00:00.
    static struct tm ymdhmsToTime(const std::string& text);
    // The same as a local time value.
    static time_t ymdhmsToTime_t(const std::string& text);
    // Adds n days (unit 0), hours (1), minutes (2) or seconds (4); other units only normalise.
    static void timeadd(struct tm& value, int unit, int n);

    static void LTrim(std::string& text);
    static void RTrim(std::string& text);
    // Trims text in place and returns a copy.
    static std::string Trim(std::string& text);
    static std::string ToUpper(const std::string& text);

    // Every piece between separators (empty pieces included) and the rest;
    // nothing for an empty text or separator.
    static void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);
    static void SplitString(const char* text, const char* separator, std::vector<std::string>& pieces);

    // value = map[key] when present, else unchanged.
    static void GetValueFromMap(const KeppNodeMap& map, const std::string& key, std::string& value);

    // Stores the text between startTag and the next endTag under name (an existing
    // name keeps its value); the position after endTag, or null when a tag is missing.
    static const char* ReadNextXmlNode(const char* text, const char* startTag, const char* endTag,
                                       const std::string& name, KeppNodeMap& map);
    // Reads VERSION, MSG_TYPE, MSG_SEQ and MSG_TransID in that order. 0 when the
    // last three were found, 1 otherwise.
    static int ReadKeppHeader(const std::string& text, KeppNodeMap& map);
    static int ReadKeppHeader(const char* text, KeppNodeMap& map);

    // Overwrites every character with zero (last to first) and empties the string.
    static void EraseStringSecurity(std::string& text);
};

}  // namespace BP
