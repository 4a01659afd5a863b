// Environment variables and the time zone set for a scope, so that a test
// leaves the process as it found it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

// Sets a variable (null: removes it) and puts the old value back at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        Set(value);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv() { Set(m_old ? m_old->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Another value for the rest of the scope.
    void Set(const char* value) {
        if (value)
            ::setenv(m_name.c_str(), value, 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Local time in the given zone (a zone name or a POSIX rule such as
// "CST-8") for a scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        m_tz.emplace("TZ", tz);
        ::tzset();
    }
    ~ScopedTimeZone() {
        m_tz.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // Another zone for the rest of the scope.
    void Use(const char* tz) {
        m_tz->Set(tz);
        ::tzset();
    }

private:
    std::optional<ScopedEnv> m_tz;
};

}  // namespace testsupport
