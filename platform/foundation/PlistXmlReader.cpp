/*
 * Builds a PlistValue tree from XML bytes by feeding them to expat and reacting to its start, text
 * and end events. Reader keeps a stack of Frames, one per open element: start checks placement,
 * cost and depth, then pushes; text collects a leaf's characters; end pops and hands the finished
 * value to deliver, which fills the parent array, the parent dictionary under its pending key, or
 * the root. Any problem calls fail, which stops expat so read returns nullopt. expat holds a
 * pointer to the Reader, which must stay in place while parsing.
 */
#include "platform/foundation/PlistXmlReader.h"

#include "platform/foundation/PlistIntegers.h"
#include "platform/foundation/PlistReadLimits.h"
#include "platform/foundation/PlistXmlLeaves.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf::PlistXmlReader {

namespace {

using PlistReadLimits::kMaximumDepth;
using PlistReadLimits::kValueCost;
using PlistReadLimits::maximumExpandedBytes;

enum class Element { Plist, Array, Dict, Key, String, Integer, Real, True, False, Date, Data };

// Names match exactly and case-sensitively; any other element fails the read in start.
std::optional<Element> elementNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Element> kNames[] = {
        {"plist", Element::Plist}, {"array", Element::Array},   {"dict", Element::Dict},
        {"key", Element::Key},     {"string", Element::String}, {"integer", Element::Integer},
        {"real", Element::Real},   {"true", Element::True},     {"false", Element::False},
        {"date", Element::Date},   {"data", Element::Data}};
    for (const auto& [text, element] : kNames)
        if (name == text)
            return element;
    return std::nullopt;
}

bool isContainer(Element element) {
    return element == Element::Plist || element == Element::Array || element == Element::Dict;
}

bool isSpaceOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), PlistXmlLeaves::isXmlSpace);
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

class Reader {
public:
    // When expat cannot create a parser, no handlers are set and read returns nullopt.
    Reader() : parser_(XML_ParserCreate(nullptr)) {
        if (!parser_)
            return;
        // Salted as expat salts it, without a system call for each list.
        XML_SetHashSalt(parser_.get(), ::arc4random());
        // Handlers get this pointer back and cast it in `of`, so the Reader must not move once
        // built.
        XML_SetUserData(parser_.get(), this);
        XML_SetElementHandler(parser_.get(), &Reader::onStart, &Reader::onEnd);
        XML_SetCharacterDataHandler(parser_.get(), &Reader::onText);
        // An entity's text could be anything; no list needs one.
        XML_SetEntityDeclHandler(parser_.get(), &Reader::onEntityDeclaration);
        XML_SetSkippedEntityHandler(parser_.get(), &Reader::onSkippedEntity);
    }

    std::optional<PlistValue> read(std::span<const uint8_t> bytes) {
        if (!parser_)
            return std::nullopt;
        // The budget for elements and text grows with the input size; spend charges against it.
        expandedBound_ = maximumExpandedBytes(bytes.size());
        // XML_Parse takes an int length, so input goes in 16 MiB pieces, the last marked final so
        // expat checks that the document is complete.
        constexpr size_t kChunk = size_t(1) << 24;
        // A do-while, so empty input still gets one final call, which expat rejects as having no
        // element.
        do {
            const size_t size = std::min(bytes.size(), kChunk);
            const bool last = size == bytes.size();
            if (XML_Parse(parser_.get(), reinterpret_cast<const char*>(bytes.data()),
                          static_cast<int>(size), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
                return std::nullopt;
            bytes = bytes.subspan(size);
        } while (!bytes.empty());
        if (failed_)
            return std::nullopt;
        // Empty when the <plist> held no value, so such a document also reads as nullopt.
        return std::move(root_);
    }

private:
    struct Frame {
        Element element;
        PlistValue container;                  // an array's or dictionary's members so far
        std::optional<std::string> pendingKey; // a dictionary's key, waiting for its value
        bool holdsValue = false;               // a <plist>'s one value has come
    };

    static Reader& of(void* data) { return *static_cast<Reader*>(data); }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
        of(data).start(name);
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) { of(data).end(); }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        of(data).text(std::string_view(text, static_cast<size_t>(length)));
    }
    static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        of(data).fail();
    }
    static void XMLCALL onSkippedEntity(void* data, const XML_Char*, int) { of(data).fail(); }

    void fail() {
        // XML_StopParser is called once; later failures only keep the flag set.
        if (!failed_)
            XML_StopParser(parser_.get(), XML_FALSE);
        failed_ = true;
    }

    bool spend(uint64_t bytes) {
        // Costs add up over the whole document: each element charges kValueCost and each leaf's
        // text its length in bytes.
        expanded_ += bytes;
        if (expanded_ <= expandedBound_)
            return true;
        fail();
        return false;
    }

    void start(std::string_view name) {
        if (failed_)
            return;
        const std::optional<Element> element = elementNamed(name);
        // Attributes are ignored; an unknown name, a misplaced element or an exhausted budget
        // fails the read.
        if (!element || !fitsHere(*element) || !spend(kValueCost)) {
            fail();
            return;
        }
        Frame frame{*element, {}, std::nullopt, false};
        if (*element == Element::Array || *element == Element::Dict) {
            // containers_ counts only open arrays and dictionaries, so <plist> and leaves do not
            // add to the depth.
            if (++containers_ > kMaximumDepth) {
                fail();
                return;
            }
            frame.container = *element == Element::Array ? PlistValue(PlistArray{})
                                                         : PlistValue(PlistDictionary{});
        }
        // A leaf has no children, so text_ only ever holds the text of the leaf just opened.
        text_.clear();
        stack_.push_back(std::move(frame));
    }

    // Whether an element may open where the reading stands.
    bool fitsHere(Element element) const {
        if (stack_.empty())
            return element == Element::Plist;
        const Frame& parent = stack_.back();
        switch (parent.element) {
        case Element::Plist:
            // A <plist> takes one value and no key; holdsValue makes a second value fail.
            return !parent.holdsValue && element != Element::Key && element != Element::Plist;
        case Element::Array:
            return element != Element::Key && element != Element::Plist;
        case Element::Dict:
            if (element == Element::Key)
                return !parent.pendingKey;
            // In a dictionary, keys and values must alternate: a key only when none is waiting, a
            // value only after one.
            return parent.pendingKey && element != Element::Plist;
        default:
            return false; // nothing inside a leaf
        }
    }

    void text(std::string_view text) {
        if (failed_ || stack_.empty())
            return;
        if (isContainer(stack_.back().element)) {
            // Containers may hold white space between members and nothing else.
            if (!isSpaceOnly(text))
                fail();
            return;
        }
        // expat may split one text over several calls, so the pieces are appended until the
        // element ends.
        if (spend(text.size()))
            text_.append(text);
    }

    void end() {
        if (failed_)
            return;
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        switch (frame.element) {
        case Element::Plist:
            // The root was already stored by deliver when its value ended.
            return;
        case Element::Array:
        case Element::Dict:
            --containers_;
            if (frame.pendingKey) {
                fail(); // a key without its value
                return;
            }
            deliver(std::move(frame.container));
            return;
        case Element::Key:
            // fitsHere only admits <key> inside a dictionary, so the parent here is that
            // dictionary's frame.
            stack_.back().pendingKey = std::move(text_);
            return;
        default:
            if (std::optional<PlistValue> value = leafValue(frame.element))
                deliver(std::move(*value));
            else
                fail();
            return;
        }
    }

    std::optional<PlistValue> leafValue(Element element) {
        switch (element) {
        case Element::String:
            // String text is kept exactly, white space and all.
            return PlistValue(std::move(text_));
        case Element::Integer:
            return PlistIntegers::fromText(std::move(text_));
        case Element::Real:
            if (const auto real = PlistXmlLeaves::realFromText(text_))
                return PlistValue(*real);
            return std::nullopt;
        case Element::True:
        case Element::False:
            // <true/> and <false/> may hold only white space.
            if (!isSpaceOnly(text_))
                return std::nullopt;
            return PlistValue(element == Element::True);
        case Element::Date:
            if (const auto date = PlistXmlLeaves::dateFromText(text_))
                return PlistValue::date(*date);
            return std::nullopt;
        case Element::Data:
            if (auto data = PlistXmlLeaves::dataFromBase64(text_))
                return PlistValue::data(std::move(*data));
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    void deliver(PlistValue value) {
        Frame& parent = stack_.back();
        switch (parent.element) {
        case Element::Plist:
            root_ = std::move(value);
            parent.holdsValue = true;
            return;
        case Element::Array:
            parent.container.mutableArray()->push_back(std::move(value));
            return;
        default: {
            // A key given twice keeps the value that came last, since insert_or_assign replaces
            // the earlier one.
            PlistDictionary& dictionary = *parent.container.mutableDictionary();
            // Keys mostly come in order: the hint makes each insertion constant.
            dictionary.insert_or_assign(dictionary.end(), std::move(*parent.pendingKey),
                                        std::move(value));
            // Clearing the key lets fitsHere accept the next <key>.
            parent.pendingKey.reset();
            return;
        }
        }
    }

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    std::vector<Frame> stack_;
    std::string text_; // the open leaf's text so far
    std::optional<PlistValue> root_;
    uint64_t expanded_ = 0;
    uint64_t expandedBound_ = 0;
    int containers_ = 0;
    bool failed_ = false;
};

} // namespace

std::optional<PlistValue> read(std::span<const uint8_t> bytes) {
    // White space before the declaration, as hand-edited files have it.
    size_t start = 0;
    // expat rejects anything before the XML declaration, so leading white space is dropped here.
    while (start < bytes.size() && PlistXmlLeaves::isXmlSpace(static_cast<char>(bytes[start])))
        ++start;
    // Each call builds a fresh Reader, so no parser state is shared between documents.
    return Reader().read(bytes.subspan(start));
}

} // namespace pf::PlistXmlReader
