// The text importer: a delimited measurement file, one record per line, read
// into one data stream of one log-file object under a column-to-IE mapping.
// Its settings are one-shot: every Import ends by clearing them.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "logio/exchange/TimeText.h"
#include "logio/facade/Importer.h"
#include "logio/host/MemDataRow.h"
#include "platform/CString.h"

class CTextImporter : public CImporter {
public:
    // Stream types and the data type codes they are stored with.
    enum StreamTypeEnum { TEXT_DOWNLINK = 0, TEXT_UPLINK = 1, TEXT_SCANNER = 2 };
    static int DataTypeCode(int streamType);

    CTextImporter();
    // 1 imported, 0 failed, -1 cancelled, -2 the path is loaded already.
    int Import(const CString& path, ILogfile** logfile) override;
    ~CTextImporter() override;
    virtual void SetDateFormat(CString format) { m_dateFormat = format; }
    virtual void SetSeparator(CString separator) { m_separator = separator; }
    virtual void SetHeadLine(int headLine) { m_headLine = headLine; }
    virtual void SetColumnMap(std::map<int, CString> columns) { m_columnMap = std::move(columns); }
    virtual void SetFullStreamName(CString name) { m_fullStreamName = name; }
    virtual void SetStreamName(CString name) { m_streamName = name; }
    // A new row of the line's values; the time range is widened by its time.
    // Null when the line has fewer fields than the mapped columns need. A
    // field that does not read (a number that is none or does not fit its
    // type, a boolean other than true, false, 1 or 0) is left out of the row,
    // a time that does not read leaves the row without one; each goes into
    // GetRefusals with row as its line number.
    virtual CMemDataRow* ParseLine(const CString& line, int row, double* timeMin, double* timeMax);
    void SetStreamType(int type) { m_streamType = type; }
    // The stream's protocol whatever its IEs ("TD-SCDMA", "GSM", "LTE" or
    // "DOUBLEPROTOCOL"); empty: the protocol of its IEs. One-shot, like the
    // other settings.
    void SetProtocolChoice(CString protocol) { m_protocolChoice = protocol; }
    const CString& GetProtocolChoice() const { return m_protocolChoice; }

    // What an import (or ParseLine) refused: lines skipped whole, fields left
    // out of their rows. Every one is counted; the first kKept are described.
    enum RefusalEnum {
        REFUSED_TOO_FEW_FIELDS,  // the line, skipped
        REFUSED_NOT_A_NUMBER,
        REFUSED_OUT_OF_RANGE,  // a number too large for its type
        REFUSED_NOT_A_BOOLEAN,
        REFUSED_NOT_A_TIME,  // the row has no time
    };
    struct Refusal {
        RefusalEnum why = REFUSED_TOO_FEW_FIELDS;
        int line = 0;     // line of the file from 1, the title line counted
        int column = -1;  // 0-based; -1 for a line
        CString title;    // the column's title on the title line, if there is one
        CString ie;       // the IE the column is mapped to
        CString text;     // the field (its first kTextBytes bytes)
        int fields = 0;   // a line: the fields it has
        int needed = 0;   // ... and the fields the mapping needs
    };
    struct Refusals {
        static constexpr size_t kKept = 20;
        static constexpr size_t kTextBytes = 60;
        int lines = 0;
        int fields = 0;
        std::vector<Refusal> first;
    };
    // Of the last Import, or of ParseLine since then.
    const Refusals& GetRefusals() const { return m_refusals; }

    // Prepares the columns for ParseLine as an import does; false, after its
    // message, when the parameter tree file cannot be read.
    bool PrepareColumns();
    const CString& GetProtocolLabel() const { return m_protocol; }
    int GetTimeColumn() const { return m_timeColumn; }

    // The separator as lines are split at: one blank added after a blank,
    // "-", ":" or ".", which occur inside numbers and times.
    static CString EffectiveSeparator(const CString& separator);
    // Splits a line at an effective separator. A separator that ends the line
    // is no split point but part of the last field; a last field that is
    // that separator alone is empty.
    static void SplitLine(std::string_view line, std::string_view separator,
                          std::vector<std::string_view>& fields, bool trim);

private:
    struct Column {
        int index;
        int ie;
        int type;
        int8_t position;  // 1 longitude, 2 latitude, else 0
    };
    bool LoadProtocolLists();
    void ClearSettings();
    // Counts a refusal; describes it while fewer than kKept are.
    void Refuse(RefusalEnum why, int row, int column, std::string_view text, int fields = 0);
    // The columns' titles from the title line.
    void ReadTitles(const CString& line);
    // Brings the effective separator and the time format up to the settings.
    void PrepareLine();
    // The row's longitude and latitude, as the row answers for them.
    struct RowPosition {
        uniFieldValue lon{}, lat{};
        bool hasLon = false, hasLat = false;
    };
    // ParseLine once PrepareLine has run; the row's position goes into
    // *position when it is given.
    CMemDataRow* ParseFields(std::string_view line, int row, double* timeMin, double* timeMax,
                             RowPosition* position);

    CString m_fullStreamName;
    CString m_streamName;
    CString m_dateFormat;
    CString m_separator;
    int m_headLine = 1;
    int m_timeColumn = -255;
    std::map<int, CString> m_columnMap;
    std::vector<int> m_ieList;
    std::map<int, int> m_columnTypes;
    std::map<int, int> m_columnIEs;
    int m_streamType = TEXT_DOWNLINK;
    std::vector<CString> m_independentNames;
    std::vector<CString> m_gsmNames;
    std::vector<CString> m_lteNames;
    CString m_protocol = "TD-SCDMA";
    CString m_protocolChoice;
    // The fields a line must have: the highest mapped column's, plus one.
    size_t m_fieldsNeeded = 0;
    // The line being parsed, for refusals; 0: ParseLine's row number.
    int m_lineNumber = 0;
    std::map<int, CString> m_titles;
    Refusals m_refusals;

    // Prepared for ParseLine: the value columns in ascending order (the time
    // column apart), the effective separator, the time format, and room for a
    // line (copied with padding) and its fields.
    std::vector<Column> m_columns;
    CString m_effectiveSeparator;
    CString m_separatorSource;
    int m_timeFormat = -2;
    CString m_formatSource;
    TimeTextCache m_timeCache;
    std::vector<char> m_line;
    std::vector<std::string_view> m_fields;
    // The values of the row being made.
    std::vector<int32_t> m_rowIEs;
    std::vector<uniFieldValue> m_rowValues;
};
