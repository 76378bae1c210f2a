#pragma once

#include <map>
#include <string>

namespace pf {

class Application;

// What the application was started with; the URL it was asked to open, if any,
// is under LaunchOptionsURLKey.
using LaunchOptions = std::map<std::string, std::string>;
inline constexpr const char* LaunchOptionsURLKey = "url";
inline constexpr const char* LaunchOptionsSourceApplicationKey = "sourceApplication";

// The program's side of the application life cycle. Every call comes on the
// main thread; the defaults do nothing.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const LaunchOptions&) {
        return true;
    }
    // The answer goes back to whoever asked the application to open the URL.
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application&,
                                                               const std::string& /*url*/,
                                                               const std::string& /*source*/,
                                                               const std::string& /*annotation*/) {
        return false;
    }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

} // namespace pf
