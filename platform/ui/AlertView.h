#pragma once

#include "platform/ui/AlertViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace pf {

// The older alert kind: buttons by index (the cancel button first, index 0, when
// there is one), told apart by a tag, answered through a delegate on a later
// pass of the main run loop. Kept alive while it is shown.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             AlertViewDelegate* delegate,
                                             std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});
    AlertView(std::string title, std::string message, AlertViewDelegate* delegate);
    ~AlertView();

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    AlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Returns the new button's index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; } // -1 without one
    int firstOtherButtonIndex() const;

    void show();
    bool isVisible() const;
    // Takes it away as if the button were pressed, without the clicked call.
    void dismissWithClickedButtonIndex(int index, bool animated);

private:
    std::string title_;
    std::string message_;
    AlertViewDelegate* delegate_;
    int tag_ = 0;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
};

} // namespace pf
