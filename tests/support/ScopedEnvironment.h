#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace pf::test {

// The variables that decide the language and region; a null one is left unset.
struct LocaleVariables {
    const char* language = nullptr; // LANGUAGE
    const char* all = nullptr;      // LC_ALL
    const char* messages = nullptr; // LC_MESSAGES
    const char* lang = nullptr;     // LANG
};

inline void PrintTo(const LocaleVariables& v, std::ostream* out) {
    auto shown = [](const char* value) { return value ? value : "-"; };
    *out << "LANGUAGE=" << shown(v.language) << " LC_ALL=" << shown(v.all)
         << " LC_MESSAGES=" << shown(v.messages) << " LANG=" << shown(v.lang);
}

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* previous = std::getenv(name.c_str());
            saved_[name] = previous ? std::optional<std::string>(previous) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    // Clears every variable that decides the language and region.
    void clearLocale() {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            set(name, std::nullopt);
    }

    // Sets exactly these locale variables and clears the others.
    void setLocale(const LocaleVariables& variables) {
        auto setOrClear = [this](const char* name, const char* value) {
            set(name, value ? std::optional<std::string>(value) : std::nullopt);
        };
        setOrClear("LANGUAGE", variables.language);
        setOrClear("LC_ALL", variables.all);
        setOrClear("LC_MESSAGES", variables.messages);
        setOrClear("LANG", variables.lang);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace pf::test
