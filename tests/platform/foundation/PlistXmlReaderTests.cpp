// XML lists the reader refuses as not well-formed or not a list, and the rare
// but sound ones it reads.

#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace pf {
namespace {

// The declaration and the plist DOCTYPE are kept apart so rows can leave the DOCTYPE out, or put
// one of their own with an internal subset right after kHead.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kDoctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Copies each char as one byte, so NULs and bytes above 0x7F reach the reader exactly as the row
// wrote them.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A whole document around `body`, the plist element's contents.
std::string document(const std::string& body) {
    // Wraps the body in the declaration, the DOCTYPE and a versioned plist element, so a row
    // spells out only what it is about; document("") is a plist with no value at all.
    return kHead + kDoctype + "<plist version=\"1.0\">" + body + "</plist>\n";
}

// An empty optional means refusal, which EXPECT_FALSE reads as false.
std::optional<PlistValue> parse(const std::string& text) {
    return PropertyList::parse(bytesOf(text));
}

// One input the reader must refuse, labelled for the failure message.
struct Refused {
    const char* what;
    std::string text;
};

TEST(PlistXmlReader, RefusesWhatIsNotWellFormedXml) {
    // The raw NUL row passes its length, 34, to the string constructor: built from the char
    // pointer alone the string would stop at the NUL, and the row would test a cut-short key
    // instead of a NUL inside one.
    const std::vector<Refused> rows = {
        {"a raw NUL in a key", document(std::string("<dict><key>a\0b</key><true/></dict>", 34))},
        {"a NUL by reference", document("<string>a&#0;b</string>")},
        {"a NUL by hexadecimal reference", document("<string>&#x0;</string>")},
        {"a C0 control", document("<string>a\x01z</string>")},
        {"an escape byte", document("<key>\x1B</key>")},
        {"a C0 control by reference", document("<string>&#1;</string>")},
        {"a continuation byte alone", document("<string>a\x80z</string>")},
        {"a lead byte without its continuation", document("<string>\xC3z</string>")},
        {"a byte no UTF-8 has", document("<string>\xFF</string>")},
        {"an overlong form", document("<string>\xC0\xAF</string>")},
        {"an encoded surrogate", document("<string>\xED\xA0\x80</string>")},
        {"past U+10FFFF", document("<string>\xF4\x90\x80\x80</string>")},
        {"an unclosed element", kHead + "<plist><string>a</plist>"},
        {"nothing after the declaration", kHead},
        {"empty", ""},
        {"two roots", document("<true/>") + "<plist><true/></plist>"},
    };
    for (const Refused& row : rows) {
        // All rows run inside one test, so the trace puts the failing row's label in the message.
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(parse(row.text));
    }
}

TEST(PlistXmlReader, RefusesEntityDeclarationsAndFetchesNothing) {
    // A file that really exists, so a refused external-entity row cannot be explained by a missing
    // file.
    const std::string secretPath =
        (std::filesystem::temp_directory_path() / "pawnfare-xml-entity.txt").string();
    // The temporary ofstream closes at the end of the statement, so the text is on disk before any
    // row is parsed.
    std::ofstream(secretPath) << "secret";
    // &e; resolves only through a declared entity; had the reader expanded the internal
    // declaration, the string would read as x.
    const std::string body = "<plist><string>&e;</string></plist>";
    // A DOCTYPE with an internal subset is refused even when its entity is never used or is a
    // parameter entity, so refusal comes from the declaration, not from expansion; undeclared
    // references are refused with or without a DOCTYPE.
    const std::vector<Refused> rows = {
        {"an internal entity", kHead + "<!DOCTYPE plist [<!ENTITY e \"x\">]>" + body},
        {"an internal entity, not used",
         kHead + "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><true/></plist>"},
        {"a parameter entity",
         kHead + "<!DOCTYPE plist [<!ENTITY % p \"x\">]><plist><true/></plist>"},
        {"an external entity of a file that exists",
         kHead + "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file://" + secretPath + "\">]>" + body},
        {"an external entity by plain path",
         kHead + "<!DOCTYPE plist [<!ENTITY e SYSTEM \"" + secretPath + "\">]>" + body},
        {"entities that expand to billions",
         kHead + "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>" +
             "<plist><string>&b;</string></plist>"},
        {"an undeclared entity without a DOCTYPE", kHead + "<plist><string>&e;</string></plist>"},
        {"an undeclared entity with the plist DOCTYPE", document("<string>&e;</string>")},
        {"an undeclared entity in a key", document("<dict><key>&e;</key><true/></dict>")},
    };
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(parse(row.text));
    }
    // EXPECT_* never ends the test, so this runs after failed rows too; an ASSERT above it would
    // leave the file behind.
    std::filesystem::remove(secretPath);
}

TEST(PlistXmlReader, RefusesWhatIsNoList) {
    // Well-formed XML that breaks the list's own rules: dict alternates key and value, plist holds
    // exactly one value, containers take no text, not even by character reference, and each scalar
    // must parse whole. Dates need year-month-day, a T, hours, minutes, seconds and a closing Z,
    // and are checked against the calendar.
    const std::vector<Refused> rows = {
        {"a key without a value", document("<dict><key>a</key></dict>")},
        {"a key after a key", document("<dict><key>a</key><key>b</key><true/></dict>")},
        {"a value without a key", document("<dict><true/></dict>")},
        {"a key in an array", document("<array><key>a</key></array>")},
        {"a key as the value", document("<key>a</key>")},
        {"two values in plist", document("<true/><false/>")},
        {"no value in plist", document("")},
        {"plist in plist", document("<plist><true/></plist>")},
        {"another root element", kHead + "<dict></dict>"},
        {"an unknown element", document("<dict><key>a</key><number>1</number></dict>")},
        {"an unknown element in an array", document("<array><null/></array>")},
        {"text inside dict", document("<dict>text<key>a</key><true/></dict>")},
        {"text inside array", document("<array><true/>x</array>")},
        {"text inside plist", document("x<true/>")},
        {"text by reference inside dict", document("<dict>&#65;</dict>")},
        {"an element inside string", document("<string>a<true/>b</string>")},
        {"an element inside key", document("<dict><key>a<string/></key><true/></dict>")},
        {"text inside true", document("<true>yes</true>")},
        {"a real of letters", document("<real>abc</real>")},
        {"a real with a tail", document("<real>1.5x</real>")},
        {"a real of two signs", document("<real>+-1</real>")},
        {"an empty real", document("<real></real>")},
        {"a hexadecimal real", document("<real>0x1p3</real>")},
        {"a date of a 13th month", document("<date>2001-13-01T00:00:00Z</date>")},
        {"a date of 29 February in a common year", document("<date>2001-02-29T00:00:00Z</date>")},
        {"a date without its time", document("<date>2001-01-01</date>")},
        {"a date without its zone", document("<date>2001-01-01T00:00:00</date>")},
        {"a date of hour 24", document("<date>2001-01-01T24:00:00Z</date>")},
        {"a date of second 60", document("<date>2001-01-01T00:00:60Z</date>")},
        {"a date with a tail", document("<date>2001-01-01T00:00:00Zx</date>")},
        {"data of one digit in its group", document("<data>AAECA</data>")},
        {"data with a bad character", document("<data>AA@C</data>")},
        {"data with digits after the padding", document("<data>AA=C</data>")},
        {"data with three paddings", document("<data>A===</data>")},
    };
    // Five base64 digits leave one over, six bits, too few to end a byte, so AAECA is refused,
    // while AAE, 18 bits, still gives two bytes in the next test.
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(parse(row.text));
    }
}

// One input the reader must accept, held as raw bytes so a row can carry UTF-16 or a byte-order
// mark, with the value it must read as.
struct Read {
    const char* what;
    std::vector<uint8_t> bytes;
    PlistValue expected;
};

// Big- or little-endian UTF-16 with a byte-order mark, of text that is ASCII
// but for `latin`, a Latin-1 character.
std::vector<uint8_t> utf16(const std::string& ascii, bool bigEndian) {
    // The mark, FE FF for big-endian and FF FE for little-endian, is what tells the reader the
    // byte order.
    std::vector<uint8_t> out =
        bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
    for (unsigned char c : ascii) {
        // Each byte becomes one 16-bit unit: 'a', 0x61, is written 00 61 big-endian and 61 00
        // little-endian. Any '~' in the text is replaced, so the text can hold no literal '~'.
        const uint16_t unit = c == '~' ? 0x00E9 : c; // '~' stands for an e with acute
        const uint8_t high = static_cast<uint8_t>(unit >> 8), low = static_cast<uint8_t>(unit);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
    return out;
}

// Dates count seconds from a zero 307 days after the leap-day row's date: that day plus the 306
// from March to December. The year-1 value is exactly 730485 days of 86400 seconds, and the
// year-9999 value is one second short of 2921574 days.
TEST(PlistXmlReader, ReadsTheRareButSoundForms) {
    // '~' is replaced only in the UTF-16 rows; the ISO-8859-1 row spells its byte out.
    const std::string plainBody = "<dict><key>k</key><string>caf~</string></dict>";
    // The raw byte E9 followed by '<' is not valid UTF-8, so this row reads only if the reader
    // honours the declared encoding.
    std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist>"
                        "<dict><key>k</key><string>caf\xE9</string></dict></plist>";
    // All three encodings must read as this one value, whose string is held as UTF-8.
    const PlistValue cafe(PlistDictionary{{"k", "caf\xC3\xA9"}});
    // The declaration only says UTF-16; the mark gives the order, so one text serves both rows.
    const std::string utf16Text =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist>" + plainBody + "</plist>";
    // CDATA content is taken as written: <b> makes no element and &amp; stays five characters.
    // Comments and processing instructions are skipped everywhere, even inside a string, so x<!--
    // inside -->y reads as xy. Overflowing reals become infinity and underflowing ones 0.0. Base64
    // skips white space and allows dropped padding: AAEC/w is four digits then two, 3 + 1 bytes.
    const std::vector<Read> rows = {
        {"a byte-order mark", bytesOf("\xEF\xBB\xBF" + document("<integer>1</integer>")),
         PlistValue(1)},
        {"ISO-8859-1 with a Latin-1 byte", bytesOf(latin), cafe},
        {"UTF-16 little-endian with a mark", utf16(utf16Text, false), cafe},
        {"UTF-16 big-endian with a mark", utf16(utf16Text, true), cafe},
        {"CDATA in a string", bytesOf(document("<string>a<![CDATA[<b>&amp;]]>c</string>")),
         PlistValue("a<b>&amp;c")},
        {"CDATA in a key", bytesOf(document("<dict><key><![CDATA[k&]]></key><true/></dict>")),
         PlistValue(PlistDictionary{{"k&", true}})},
        {"character references",
         bytesOf(document("<string>&#233;&#xE9;&#x1F600;&lt;&gt;&amp;&apos;&quot;&#13;</string>")),
         PlistValue("\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80<>&'\"\r")},
        {"comments and processing instructions in between",
         bytesOf(kHead + "<!-- before -->" + kDoctype +
                 "<?pi x?><plist><!-- a -->"
                 "<dict><?pi y?><key>a</key><!-- b --><array><!-- c --><integer>1</integer>"
                 "<?pi z?></array><key>s</key><string>x<!-- inside -->y</string></dict>"
                 "</plist><!-- after -->"),
         PlistValue(PlistDictionary{{"a", PlistArray{1}}, {"s", "xy"}})},
        {"white space before the declaration", bytesOf("\n \t" + document("<true/>")),
         PlistValue(true)},
        {"no declaration, no DOCTYPE", bytesOf("<plist><false/></plist>"), PlistValue(false)},
        {"a year 1 date", bytesOf(document("<date>0001-01-01T00:00:00Z</date>")),
         PlistValue::date(-63113904000.0)},
        {"a year 9999 date", bytesOf(document("<date>9999-12-31T23:59:59Z</date>")),
         PlistValue::date(252423993599.0)},
        {"a leap day", bytesOf(document("<date>2000-02-29T00:00:00Z</date>")),
         PlistValue::date(-86400.0 * 307)},
        {"+infinity", bytesOf(document("<real>+infinity</real>")),
         PlistValue(std::numeric_limits<double>::infinity())},
        {"-infinity", bytesOf(document("<real>-infinity</real>")),
         PlistValue(-std::numeric_limits<double>::infinity())},
        {"1e999", bytesOf(document("<real>1e999</real>")),
         PlistValue(std::numeric_limits<double>::infinity())},
        {"-1e999", bytesOf(document("<real>-1e999</real>")),
         PlistValue(-std::numeric_limits<double>::infinity())},
        {"1e-999", bytesOf(document("<real>1e-999</real>")), PlistValue(0.0)},
        {"a real in white space", bytesOf(document("<real> 2.5\n</real>")), PlistValue(2.5)},
        {"base64 with line breaks", bytesOf(document("<data>\n\tAAEC\n\t/w==\n</data>")),
         PlistValue::data({0, 1, 2, 255})},
        {"base64 without padding", bytesOf(document("<data>AAEC/w</data>")),
         PlistValue::data({0, 1, 2, 255})},
        {"base64 of two bytes without padding", bytesOf(document("<data>AAE</data>")),
         PlistValue::data({0, 1})},
        {"empty data", bytesOf(document("<data></data>")), PlistValue::data({})},
        {"an empty key", bytesOf(document("<dict><key/><string/></dict>")),
         PlistValue(PlistDictionary{{"", ""}})},
    };
    for (const Read& row : rows) {
        SCOPED_TRACE(row.what);
        // Comparing the optional to the value turns a refusal into a plain mismatch.
        EXPECT_EQ(PropertyList::parse(row.bytes), row.expected);
    }
}

// NaN never equals itself, so these forms are checked by kind and std::isnan instead of in the
// table: an empty or blank date reads as a NaN date, not a refusal, and every spelling of nan,
// signed or not, reads as a NaN real.
TEST(PlistXmlReader, NotANumberReadsAsItself) {
    for (const char* text : {"<date/>", "<date></date>", "<date> </date>"}) {
        SCOPED_TRACE(text);
        const std::optional<PlistValue> date = parse(document(text));
        // ASSERT_TRUE ends the whole test on failure, before dateValue could be called on an empty
        // optional or a value of another kind.
        ASSERT_TRUE(date && date->isDate());
        EXPECT_TRUE(std::isnan(date->dateValue()));
    }
    for (const char* text : {"nan", "NaN", "+nan", "-nan"}) {
        SCOPED_TRACE(text);
        const std::optional<PlistValue> real =
            parse(document(std::string("<real>") + text + "</real>"));
        // Checked before doubleValue for the same reason.
        ASSERT_TRUE(real && real->isReal());
        EXPECT_TRUE(std::isnan(real->doubleValue()));
    }
}

} // namespace
} // namespace pf
