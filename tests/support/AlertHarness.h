#pragma once

#include <string>
#include <vector>

namespace pf::test {

// Alerts and typing for tests, as a person at the screen would do them.

// Taps the visible alert's button with that title through hit testing in its
// window. False when no alert shows, no button has the title, or the tap would
// land on something else.
bool pressAlertButton(const std::string& title);
bool isShowingAlert();
std::string visibleAlertTitle();
std::string visibleAlertMessage();
// In the order they show: left to right, or top to bottom when stacked.
std::vector<std::string> visibleAlertButtonTitles();
// Forgets every alert, shown or waiting, without answers.
void resetAlerts();

// Types into the key window's first responder; "\n" is the return key. False
// when nothing takes typing.
bool typeText(const std::string& utf8);
bool pressBackspace(int times = 1);

} // namespace pf::test
