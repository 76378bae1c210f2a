#pragma once

#include <string>

namespace pf {

// What takes typing while it is its window's first responder. The host hands
// it text as the keyboard produces it; the return key arrives as "\n".
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual bool hasText() const = 0;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual bool resignFirstResponder() = 0;
};

} // namespace pf
