// .xls workbooks (BIFF in a compound file) through FreeXL, which decodes the
// texts to UTF-8. FreeXL holds the active sheet's cells itself; a BIFF sheet
// has at most 65536 rows of 256 columns.
#include <freexl.h>

#include "host/netinfo/SheetBook.h"

namespace netinfo {
namespace {

class XlsBook : public ISheetBook {
public:
    ~XlsBook() override {
        if (m_handle) freexl_close(m_handle);
    }

    bool Open(const CString& path, CString& error) {
        if (freexl_open(path.GetString(), &m_handle) != FREEXL_OK) {
            error = "not a workbook (no readable .xls file)";
            return false;
        }
        unsigned int password = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK ||
            password == FREEXL_BIFF_OBFUSCATED) {
            error = "the workbook is protected by a password";
            return false;
        }
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            error = "the workbook is damaged";
            return false;
        }
        for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) !=
                    FREEXL_OK ||
                !name) {
                error = "the workbook is damaged";
                return false;
            }
            m_names.emplace_back(name);
        }
        return true;
    }

    const std::vector<CString>& SheetNames() const override { return m_names; }

    bool ReadRows(int sheet, const RowHandler& onRow, CString& error) override {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (sheet < 0 || sheet >= static_cast<int>(m_names.size()) ||
            freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) !=
                FREEXL_OK ||
            freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
            error = "the sheet cannot be read";
            return false;
        }
        std::vector<SheetCell> cells;
        for (unsigned int r = 0; r < rows; ++r) {
            cells.clear();
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v{};
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK) {
                    error = "the sheet is damaged";
                    return false;
                }
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cells.push_back({c, COleVariant(static_cast<double>(v.value.int_value))});
                    break;
                case FREEXL_CELL_DOUBLE:
                    cells.push_back({c, COleVariant(v.value.double_value)});
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value && *v.value.text_value)
                        cells.push_back({c, COleVariant(CString(v.value.text_value))});
                    break;
                default:
                    break;
                }
            }
            if (!cells.empty() && !onRow(r, cells)) break;
        }
        return true;
    }

private:
    const void* m_handle = nullptr;
    std::vector<CString> m_names;
};

}  // namespace

std::unique_ptr<ISheetBook> OpenXlsBook(const CString& path, CString& error) {
    auto book = std::make_unique<XlsBook>();
    if (!book->Open(path, error)) return nullptr;
    return book;
}

}  // namespace netinfo
