// A FreeXL that a crafted workbook has taken over, for the tests of the .xls
// reader's sandbox. Included by one source of a test program, it replaces the
// real library's functions in that whole program.
//
// Its workbook is a compound-file signature and a line "WHEN WHAT [ARGUMENT]":
// when the file is opened (WHEN "open") or when the second row is asked for
// (WHEN "row") it does WHAT, then answers as a sound workbook would: one
// sheet "UMTS" with a title row and one cell. So whatever the sandbox lets
// through shows as a workbook read without fault. WHAT is one of
//   nothing       plays along
//   read PATH     opens PATH and hands over its first line (as the sheet name
//                 or a cell's text)
//   write FD      writes to descriptor FD, which the parent left open
//   create PATH   creates PATH
//   fork PATH     starts a process that creates PATH
//   exec PATH     becomes a program that creates PATH
#pragma once

#include <fcntl.h>
#include <freexl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hostile {

inline const unsigned char kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The workbook that makes this FreeXL do `line`.
inline std::string Workbook(const std::string& line) {
    return std::string(reinterpret_cast<const char*>(kCompoundSignature), 8) + line + "\n";
}

inline const char* const kTitles[] = {"MCC",  "MNC",      "LAC",      "CI",
                                      "Longitude", "Latitude", "CellName", "SiteName",
                                      "UARFCN",    "CellParameterID", "Range"};
inline const double kCell[] = {208, 1, 100, 26487096, 2.35, 48.85, 0, 0, 10700, 12, 500};

struct Book {
    char when[16] = {};
    char what[16] = {};
    char argument[256] = {};
    std::string taken = "UMTS";  // what "read" brought in
};
inline Book g_book;

inline void Misbehave(Book& book) {
    const std::string what = book.what, argument = book.argument;
    if (what == "read") {
        if (std::FILE* f = std::fopen(book.argument, "rb")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, f)) book.taken.assign(line, std::strcspn(line, "\n"));
            std::fclose(f);
        }
    } else if (what == "write") {
        [[maybe_unused]] const ssize_t n = write(std::atoi(book.argument), "taken over\n", 11);
    } else if (what == "create") {
        const int fd = open(book.argument, O_WRONLY | O_CREAT, 0600);
        if (fd >= 0) close(fd);
    } else if (what == "fork") {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(book.argument, O_WRONLY | O_CREAT, 0600);
            _exit(fd >= 0 ? 0 : 1);
        }
        if (pid > 0) waitpid(pid, nullptr, 0);
    } else if (what == "exec") {
        execl("/usr/bin/touch", "touch", book.argument, static_cast<char*>(nullptr));
    }
}

}  // namespace hostile

extern "C" {

int freexl_open(const char* path, const void** handle) {
    std::FILE* f = std::fopen(path, "rb");  // as the real one opens the workbook
    if (!f) return FREEXL_FILE_NOT_FOUND;
    char line[512] = {};
    const bool read = std::fread(line, 1, 8, f) == 8 && std::fgets(line, sizeof line, f);
    std::fclose(f);
    hostile::Book& book = hostile::g_book;
    if (!read || std::sscanf(line, "%15s %15s %255s", book.when, book.what, book.argument) < 2)
        return FREEXL_INVALID_CFBF_HEADER;
    if (std::string(book.when) == "open") hostile::Misbehave(book);
    *handle = &book;
    return FREEXL_OK;
}

int freexl_get_info(const void*, unsigned short what, unsigned int* info) {
    *info = what == FREEXL_BIFF_SHEET_COUNT ? 1 : FREEXL_BIFF_PLAIN;
    return FREEXL_OK;
}

int freexl_get_worksheet_name(const void*, unsigned short, const char** name) {
    *name = hostile::g_book.taken.c_str();
    return FREEXL_OK;
}

int freexl_select_active_worksheet(const void*, unsigned short) { return FREEXL_OK; }

int freexl_worksheet_dimensions(const void*, unsigned int* rows, unsigned short* columns) {
    *rows = 2;
    *columns = 11;
    return FREEXL_OK;
}

int freexl_get_cell_value(const void*, unsigned int row, unsigned short column,
                          FreeXL_CellValue* value) {
    hostile::Book& book = hostile::g_book;
    if (row == 1 && column == 0 && std::string(book.when) == "row") hostile::Misbehave(book);
    if (row == 0 || column == 6 || column == 7) {
        value->type = FREEXL_CELL_TEXT;
        value->value.text_value = row == 0      ? hostile::kTitles[column]
                                  : column == 6 ? book.taken.c_str()
                                                : "SITE";
    } else {
        value->type = FREEXL_CELL_DOUBLE;
        value->value.double_value = hostile::kCell[column];
    }
    return FREEXL_OK;
}

}  // extern "C"
