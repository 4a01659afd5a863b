// Subcommands of the logio command, one group per file.
#pragma once

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

// Reports a failure of the running subcommand on stderr and ends it with status 1.
[[noreturn]] inline void Fail(const std::string& message) {
    std::fprintf(stderr, "logio: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// Numeric options are stored signed, so that "-5" is seen and refused instead
// of becoming a huge count, and are checked with Decimal and CLI::Range:
//   ->check(Decimal)->check(CLI::Range(int64_t{0}, kMaxRecords))
// Decimal refuses what CLI11 would otherwise read in another base ("010" as
// octal 8, "0x10" as 16), anything that is not a whole number, and numbers
// beyond 64 bits (which CLI11 would clamp into range).
inline const CLI::Validator Decimal(
    [](std::string& text) -> std::string {
        const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
        bool ok = text.size() > digits;
        for (size_t i = digits; ok && i < text.size(); ++i)
            ok = text[i] >= '0' && text[i] <= '9';
        if (ok && text[digits] == '0' && text.size() > digits + 1) ok = false;
        if (!ok) return text + " is not a whole number in decimal digits";
        errno = 0;
        std::strtoll(text.c_str(), nullptr, 10);
        return errno == ERANGE ? text + " is out of range" : std::string();
    },
    "DECIMAL", "DECIMAL");

namespace platform::ui {
class ConsoleDriver;
}
// The command's UI driver: subcommands register their dialog answers here.
platform::ui::ConsoleDriver& ConsoleUi();

void AddProjectCommands(CLI::App& app);
void AddIECommands(CLI::App& app);
void AddLogCommands(CLI::App& app);
