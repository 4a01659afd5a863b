#include "logio/host/MemDataRow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kText = 90001, kInt = 90002, kFloat = 90003, kShort = 90004, kBool = 90005;

struct TypesFixture : ::testing::Test {
    void SetUp() override {
        g_memDataType.SetType(kText, MEMTABLE_FIELD_TEXT);
        g_memDataType.SetType(kInt, MEMTABLE_FIELD_INT);
        g_memDataType.SetType(kFloat, MEMTABLE_FIELD_FLOAT);
        g_memDataType.SetType(kShort, MEMTABLE_FIELD_SHORT);
        g_memDataType.SetType(kBool, MEMTABLE_FIELD_BOOL);
    }
};
}  // namespace

TEST_F(TypesFixture, RowOwnsItsTextsThroughReplaceRemoveAndCopy) {
    CMemDataRow row;
    row.QuickAddIE(kText, MakeTextFieldValue("RRC Connection Setup"));
    row.QuickAddIE(kInt, IntFieldValue(-75));
    EXPECT_TRUE(row.AddIE(
        kText, MakeTextFieldValue("Measurement Report")));  // replaces, frees the old text
    EXPECT_EQ(row.GetIECount(), 2);
    EXPECT_FALSE(row.AddIE(-3, IntFieldValue(1)));

    std::unique_ptr<CMemDataRow> copy(row.Copy());
    row.RemoveIE(kText);
    EXPECT_FALSE(row.HasIE(kText));
    CString text;
    ASSERT_TRUE(copy->GetIEValueText(kText, text));
    EXPECT_EQ(text, "Measurement Report");  // the copy has its own buffer
    EXPECT_EQ(copy->GetParamID(1), kInt);
    EXPECT_EQ(copy->GetParamValue(1).iValue, -75);

    CMemDataRow assigned;
    assigned = *copy;
    copy.reset();
    ASSERT_TRUE(assigned.GetIEValueText(kText, text));
    EXPECT_EQ(text, "Measurement Report");
    // The sanitizer build turns any double free or leak above into a failure.
}

// The search goes eight numbers a step: a first value in every place of a
// step and in the tail, texts (marked in their number word) among them, and
// a number met twice is found where it is first.
TEST_F(TypesFixture, LookupsInALargeRowFindTheFirstValueOfEachIE) {
    CMemDataRow row;
    constexpr int kValues = 37;  // four steps of eight and a tail of five
    for (int i = 0; i < kValues; ++i) {
        if (i % 5 == 3)
            row.QuickAddIE(kText, MakeTextFieldValue(std::to_string(i)));
        else
            row.QuickAddIE(1000 + i, IntFieldValue(i));
    }
    row.QuickAddIE(1000 + 9, IntFieldValue(-9));  // a second value of IE 1009
    uniFieldValue v{};
    for (int i = 0; i < kValues; ++i) {
        if (i % 5 == 3) continue;
        ASSERT_EQ(row.GetIEValueByID(1000 + i, v), 1) << i;
        EXPECT_EQ(v.iValue, i);
    }
    CString text;
    ASSERT_TRUE(row.GetIEValueText(kText, text));
    EXPECT_EQ(text, "3");
    EXPECT_FALSE(row.HasIE(1003));
    EXPECT_FALSE(row.HasIE(1000 + kValues));
    EXPECT_FALSE(row.HasIE(-1));

    // A replaced value keeps its place; a replaced text is freed (sanitizer build).
    row.ReplaceValueAt(3, MakeTextFieldValue("replaced"));
    row.ReplaceValueAt(9, IntFieldValue(90));
    EXPECT_EQ(row.GetIECount(), kValues + 1);
    ASSERT_TRUE(row.GetIEValueText(kText, text));
    EXPECT_EQ(text, "replaced");
    ASSERT_EQ(row.GetIEValueByID(1009, v), 1);
    EXPECT_EQ(v.iValue, 90);
    EXPECT_EQ(row.GetParamID(9), 1009);
    EXPECT_EQ(row.GetParamValue(kValues).iValue, -9);
}

TEST_F(TypesFixture, EmptyValuesAndTextsPerFieldType) {
    struct Case {
        MemTableFieldTypeEnum type;
        const char* text;
    } cases[] = {{MEMTABLE_FIELD_SHORT, "-255"},
                 {MEMTABLE_FIELD_INT, "-255"},
                 {MEMTABLE_FIELD_FLOAT, "-255"},
                 {MEMTABLE_FIELD_TEXT, "-255"},
                 {MEMTABLE_FIELD_BOOL, "0"}};
    for (const Case& c : cases) {
        uniFieldValue v;
        v.raw = 12345;
        InitMemTableFieldByType(c.type, v);
        EXPECT_EQ(FieldValueToText(c.type, v), c.text) << c.type;
    }
    EXPECT_EQ(FieldValueToText(MEMTABLE_FIELD_FLOAT, FloatFieldValue(116.3975f)), "116.3975");
    EXPECT_EQ(FieldValueToText(MEMTABLE_FIELD_FLOAT, FloatFieldValue(-0.1f)), "-0.1");

    CMemDataRow row;
    uniFieldValue v;
    EXPECT_EQ(row.GetIEValueByID(kInt, v), 0);
    row.QuickAddIE(kShort, ShortFieldValue(-90));
    row.QuickAddIE(kBool, BoolFieldValue(true));
    EXPECT_EQ(row.GetIEValueByID(kShort, v), 1);
    EXPECT_EQ(v.sValue, -90);
}

// Float texts are the shortest "%.*g" from six to nine digits that reads back
// as the same float; the fast path must print exactly that, for every kind
// of float (random bit patterns cover subnormals, huge and tiny exponents).
TEST(FieldTextTest, FloatTextIsTheShortestGeneralTextFromSixDigits) {
    auto reference = [](float f) {
        char buf[64];
        for (int precision = 6; precision <= 9; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
            if (std::strtof(buf, nullptr) == f) break;
        }
        return std::string(buf);
    };
    std::vector<float> values = {0.0f,      -0.0f,      1.0f,       100000.0f, 1000000.0f,
                                 123456.0f, 1234567.0f, 0.0001f,    0.00001f,  -85.5f,
                                 116.3975f, 39.90923f,  1e-45f,     3.4e38f,   -1.17549435e-38f,
                                 0.1f,      1.5e7f,     999999.94f, 9.5367e-7f};
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &state, sizeof f);
        if (std::isfinite(f)) values.push_back(f);
        values.push_back(static_cast<float>(static_cast<int>(state % 2000000) - 1000000) / 100.0f);
    }
    CString text;
    for (float f : values) {
        FieldValueToText(MEMTABLE_FIELD_FLOAT, FloatFieldValue(f), text);
        ASSERT_EQ(text.str(), reference(f)) << "bits " << std::hex << std::bit_cast<uint32_t>(f);
    }
    // Written into a text that held a longer one.
    text = "a much longer text than any number";
    FieldValueToText(MEMTABLE_FIELD_INT, IntFieldValue(-2147483647 - 1), text);
    EXPECT_EQ(text, "-2147483648");
}

TEST_F(TypesFixture, StorageIsCompactAfterShrink) {
    CMemDataRow row;
    row.Reserve(3);
    for (int i = 0; i < 100; ++i) row.QuickAddIE(1000 + i, IntFieldValue(i));
    row.Shrink();
    // Compact: 4 bytes of value per IE, plus the row itself and its list of
    // numbers (a 16-byte head and 4 bytes per IE), which it has alone.
    EXPECT_TRUE(row.IsCompact());
    EXPECT_EQ(row.MemoryUsage(), sizeof(CMemDataRow) + 100 * 4 + 16 + 100 * 4);
    for (int i = 0; i < 100; ++i) {
        uniFieldValue v;
        ASSERT_EQ(row.GetIEValueByID(1000 + i, v), 1);
        EXPECT_EQ(v.iValue, i);
    }
    row.RemoveIE(1000);
    EXPECT_EQ(row.GetParamID(0), 1001);
    row.InitFilterByIENumber(99, true);
    row.SetFilter(70, false);
    EXPECT_TRUE(row.GetFilter(69));
    EXPECT_FALSE(row.GetFilter(70));
    EXPECT_FALSE(row.GetFilter(99));
    row.Release();
    EXPECT_EQ(row.GetIECount(), 0);
}

// A row frees what it was given as it was given: SetTables may retype an IE
// while rows built under the old table live on. A text must still be copied
// and freed (the sanitizer build reports a leak), and a number must never be
// freed as a text (0x1234 is no heap pointer: freeing it crashes any build).
TEST_F(TypesFixture, ValuesKeepTheirKindWhenTheTypeTableChanges) {
    constexpr int kRetyped = 90010;
    g_memDataType.SetType(kRetyped, MEMTABLE_FIELD_TEXT);
    CMemDataRow textRow;
    textRow.QuickAddIE(kRetyped, MakeTextFieldValue("Paging"));
    g_memDataType.SetType(kRetyped, MEMTABLE_FIELD_INT);
    CMemDataRow numberRow;
    numberRow.QuickAddIE(kRetyped, IntFieldValue(0x1234));
    numberRow.QuickAddIE(kText, MakeTextFieldValue("Attach"));

    EXPECT_TRUE(textRow.IsTextAt(0));
    EXPECT_FALSE(numberRow.IsTextAt(0));
    EXPECT_EQ(textRow.GetParamID(0), kRetyped);
    std::unique_ptr<CMemDataRow> textCopy(textRow.Copy());  // now typed INT: copied as a text
    CString text;
    ASSERT_TRUE(textCopy->GetIEValueText(kRetyped, text));
    EXPECT_EQ(text, "Paging");

    g_memDataType.SetType(kRetyped, MEMTABLE_FIELD_TEXT);
    EXPECT_EQ(numberRow.GetParamType(0), MEMTABLE_FIELD_NONE);
    ASSERT_TRUE(numberRow.GetIEValueText(kRetyped, text));  // not read through as a pointer
    EXPECT_EQ(text, "4660");
    std::unique_ptr<CMemDataRow> numberCopy(numberRow.Copy());
    EXPECT_EQ(numberCopy->GetParamValue(0).iValue, 0x1234);
    ASSERT_TRUE(numberCopy->GetIEValueText(kText, text));
    EXPECT_EQ(text, "Attach");

    // Replacing and removing go by the kind of the value in the row too.
    EXPECT_TRUE(numberRow.AddIE(kRetyped, MakeTextFieldValue("Detach")));
    EXPECT_TRUE(numberRow.IsTextAt(0));
    g_memDataType.SetType(kRetyped, MEMTABLE_FIELD_INT);
    ASSERT_TRUE(numberRow.GetIEValueText(kRetyped, text));
    EXPECT_EQ(text, "Detach");
    EXPECT_TRUE(numberCopy->RemoveIE(kText));
    textRow.Release();
    numberRow.Release();
    textCopy.reset();
    numberCopy.reset();
    EXPECT_EQ(textRow.GetIECount(), 0);
}

// A run appended in one step lands behind the row's values in its order, the
// storage sized once for it; texts are owned as with QuickAddIE (the
// sanitizer build reports a leak or double free), negative numbers left out.
TEST_F(TypesFixture, AppendedRunFollowsTheRowsValues) {
    CMemDataRow row;
    const int32_t ies[] = {kText, -1, kFloat, kBool};
    const uniFieldValue values[] = {MakeTextFieldValue("Handover Command"), IntFieldValue(9),
                                    FloatFieldValue(2.5f), BoolFieldValue(true)};
    row.AppendIEs(ies, values, 4);
    // The run is the whole row: compact, the three values 4 bytes each padded
    // to 8, the text's pointer behind them, and a list of the three numbers
    // of its own (a 16-byte head and 4 bytes each).
    EXPECT_TRUE(row.IsCompact());
    EXPECT_EQ(row.MemoryUsage(), sizeof(CMemDataRow) + 16 + 8 + 16 + 3 * 4);
    row.AppendIEs(ies, values, 0);
    const int32_t more[] = {kInt, kShort};
    const uniFieldValue moreValues[] = {IntFieldValue(-75), ShortFieldValue(-60)};
    row.AppendIEs(more, moreValues, 2);
    ASSERT_EQ(row.GetIECount(), 5);
    const int order[] = {kText, kFloat, kBool, kInt, kShort};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row.GetParamID(i), order[i]) << i;
    EXPECT_TRUE(row.IsTextAt(0));
    EXPECT_FALSE(row.IsTextAt(1));
    CString text;
    ASSERT_TRUE(row.GetIEValueText(kText, text));
    EXPECT_EQ(text, "Handover Command");
    EXPECT_EQ(row.GetParamValue(1).fValue, 2.5f);
    EXPECT_TRUE(row.GetParamValue(2).bValue);
    EXPECT_EQ(row.GetParamValue(4).sValue, -60);

    // The row goes on as any other: a value added after the runs, a copy, a removal.
    row.QuickAddIE(1000, IntFieldValue(1));
    std::unique_ptr<CMemDataRow> copy(row.Copy());
    EXPECT_TRUE(row.RemoveIE(kText));
    ASSERT_TRUE(copy->GetIEValueText(kText, text));
    EXPECT_EQ(text, "Handover Command");
    EXPECT_EQ(copy->GetIECount(), 6);
    EXPECT_EQ(copy->GetParamID(5), 1000);
}

// Finished rows of the same IEs share one list of numbers and keep 4 bytes per
// value (texts behind them); every change gives a row its own storage again
// where it must, and the values read the same throughout. A row with a value
// word whose upper half is set stays as it was filled.
TEST_F(TypesFixture, FinishedRowsShareTheirNumbersAndStayReadableThroughChanges) {
    const int32_t ies[] = {kInt, kShort, kFloat, kBool, kText, 1000};
    const uniFieldValue values[] = {IntFieldValue(-75),   ShortFieldValue(-60),
                                    FloatFieldValue(2.5f), BoolFieldValue(true),
                                    uniFieldValue{.pText = nullptr}, IntFieldValue(-255)};
    auto check = [&](const CMemDataRow& row, int replacedInt) {
        ASSERT_EQ(row.GetIECount(), 6);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(row.GetParamID(i), ies[i]) << i;
        EXPECT_EQ(row.GetParamValue(0).iValue, replacedInt);
        EXPECT_EQ(row.GetParamValue(1).sValue, -60);
        EXPECT_EQ(row.GetParamValue(2).fValue, 2.5f);
        EXPECT_TRUE(row.GetParamValue(3).bValue);
        EXPECT_TRUE(row.IsTextAt(4));
        EXPECT_EQ(row.GetParamValue(4).pText, nullptr);  // a text IE without a value
        CString text;
        ASSERT_TRUE(row.GetIEValueText(kText, text));
        EXPECT_EQ(text, "-255");
        uniFieldValue v{};
        ASSERT_EQ(row.GetIEValueByID(1000, v), 1);
        EXPECT_EQ(v.iValue, -255);
    };
    CMemDataRow a, b, c;
    a.AppendIEs(ies, values, 6);  // a whole row at once
    for (int i = 0; i < 6; ++i) b.QuickAddIE(ies[i], values[i]);
    b.Shrink();  // filled value by value, then finished
    ASSERT_TRUE(a.IsCompact());
    ASSERT_TRUE(b.IsCompact());
    const size_t shared = sizeof(CMemDataRow) + 6 * 4 + (16 + 6 * 4 + 1) / 2;
    EXPECT_EQ(a.MemoryUsage(), shared);
    EXPECT_EQ(b.MemoryUsage(), shared);
    check(a, -75);
    check(b, -75);

    // A copy shares the list too; a number replaced in place keeps it.
    std::unique_ptr<CMemDataRow> copy(a.Copy());
    EXPECT_TRUE(copy->IsCompact());
    copy->ReplaceValueAt(0, IntFieldValue(-80));
    EXPECT_TRUE(copy->IsCompact());
    check(*copy, -80);
    check(a, -75);
    c = *copy;
    check(c, -80);

    // Changes that need more than 4 bytes or a new list: a text, an added
    // IE, a removal. The other rows keep the shared list unchanged.
    EXPECT_TRUE(a.AddIE(kText, MakeTextFieldValue("Paging")));
    EXPECT_FALSE(a.IsCompact());
    CString text;
    ASSERT_TRUE(a.GetIEValueText(kText, text));
    EXPECT_EQ(text, "Paging");
    a.Shrink();  // compact again, the text kept behind the values
    EXPECT_TRUE(a.IsCompact());
    ASSERT_TRUE(a.GetIEValueText(kText, text));
    EXPECT_EQ(text, "Paging");
    std::unique_ptr<CMemDataRow> textCopy(a.Copy());  // a copy of its own of the text
    a.ReplaceValueAt(4, MakeTextFieldValue("Detach"));
    EXPECT_FALSE(a.IsCompact());
    ASSERT_TRUE(textCopy->GetIEValueText(kText, text));
    EXPECT_EQ(text, "Paging");
    ASSERT_TRUE(a.GetIEValueText(kText, text));
    EXPECT_EQ(text, "Detach");
    EXPECT_EQ(textCopy->GetParamValue(0).iValue, -75);
    for (int i = 0; i < 20; ++i) textCopy->QuickAddIE(2000 + i, IntFieldValue(i));
    EXPECT_EQ(textCopy->GetIECount(), 26);
    EXPECT_EQ(textCopy->GetParamValue(25).iValue, 19);
    ASSERT_TRUE(textCopy->GetIEValueText(kText, text));
    EXPECT_EQ(text, "Paging");
    b.QuickAddIE(1001, IntFieldValue(7));
    EXPECT_FALSE(b.IsCompact());
    EXPECT_EQ(b.GetParamID(6), 1001);
    EXPECT_TRUE(copy->RemoveIE(kShort));
    EXPECT_EQ(copy->GetIECount(), 5);
    EXPECT_EQ(copy->GetParamID(1), kFloat);
    check(c, -80);
    EXPECT_TRUE(c.IsCompact());

    // A value word with its upper half set is kept whole.
    uniFieldValue wide{};
    wide.raw = int64_t(1) << 40 | 5;
    const int32_t one[] = {kInt};
    CMemDataRow d;
    d.AppendIEs(one, &wide, 1);
    EXPECT_FALSE(d.IsCompact());
    EXPECT_EQ(d.GetParamValue(0).raw, wide.raw);
    c.ReplaceValueAt(0, wide);
    EXPECT_FALSE(c.IsCompact());
    EXPECT_EQ(c.GetParamValue(0).raw, wide.raw);
    EXPECT_EQ(c.GetParamValue(1).sValue, -60);

    // The type table changed since the row was finished: a replaced value
    // takes the kind its IE has now, as in any row.
    constexpr int kRetyped = 90020;
    g_memDataType.SetType(kRetyped, MEMTABLE_FIELD_INT);
    CMemDataRow e;
    const int32_t retyped[] = {kRetyped, kInt};
    const uniFieldValue numbers[] = {IntFieldValue(1), IntFieldValue(2)};
    e.AppendIEs(retyped, numbers, 2);
    ASSERT_TRUE(e.IsCompact());
    g_memDataType.SetType(kRetyped, MEMTABLE_FIELD_TEXT);
    e.ReplaceValueAt(0, MakeTextFieldValue("Attach"));
    EXPECT_FALSE(e.IsCompact());
    EXPECT_TRUE(e.IsTextAt(0));
    ASSERT_TRUE(e.GetIEValueText(kRetyped, text));
    EXPECT_EQ(text, "Attach");
    // The sanitizer build reports a leak or double free of a text or a list.
}

// Rows put through random runs of every change (adds, replaces, removals,
// runs, finishing, copies), several at once so that their lists of numbers
// are shared, dropped and found again, read the same as a plain list of
// (IE, value) pairs after every step. The sanitizer build checks that no text
// or list is freed twice, leaked or read after it is gone.
TEST_F(TypesFixture, RowsReadLikeAPlainListThroughRandomChanges) {
    struct Value {
        int ie;
        bool text;
        std::string chars;  // a text's characters
        bool null = false;  // a text IE without a value
        int64_t raw = 0;    // a number's word
    };
    constexpr int kIEs = 24;  // 1000..1017 numbers, 1018..1023 texts
    for (int i = 0; i < kIEs; ++i)
        g_memDataType.SetType(1000 + i, i < 18 ? MEMTABLE_FIELD_INT : MEMTABLE_FIELD_TEXT);
    uint32_t state = 2024;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    auto makeValue = [&](int ie) {
        Value v{ie, ie >= 1018, "", false, 0};
        if (v.text) {
            v.null = next(3) == 0;
            // Appended rather than "t" + ...: GCC 12 at -O2 and above warns
            // falsely (-Wrestrict) inside the string insert that operator+ makes.
            if (!v.null) v.chars.append("t").append(std::to_string(next(1000)));
        } else {
            v.raw = next(8) == 0 ? (int64_t(next(100)) << 40 | next(100)) : next(1000);
        }
        return v;
    };
    auto word = [](const Value& v) {
        uniFieldValue u{};
        if (v.text)
            u = v.null ? uniFieldValue{.pText = nullptr} : MakeTextFieldValue(v.chars.data(), v.chars.size());
        else
            u.raw = v.raw;
        return u;
    };
    constexpr int kRows = 6;
    std::vector<std::unique_ptr<CMemDataRow>> rows;
    std::vector<std::vector<Value>> model(kRows);
    for (int r = 0; r < kRows; ++r) rows.push_back(std::make_unique<CMemDataRow>());
    auto firstAt = [](const std::vector<Value>& m, int ie) {
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].ie == ie) return static_cast<int>(i);
        return -1;
    };
    int compactChecks = 0;
    for (int step = 0; step < 20000; ++step) {
        const int r = static_cast<int>(next(kRows));
        CMemDataRow& row = *rows[r];
        std::vector<Value>& m = model[r];
        const int ie = 1000 + static_cast<int>(next(kIEs));
        switch (next(9)) {
            case 0: {
                Value v = makeValue(ie);
                row.QuickAddIE(ie, word(v));
                m.push_back(v);
                break;
            }
            case 1: {
                Value v = makeValue(ie);
                row.AddIE(ie, word(v));
                if (const int at = firstAt(m, ie); at >= 0)
                    m[at] = v;
                else
                    m.push_back(v);
                break;
            }
            case 2:
                if (!m.empty()) {
                    const int at = static_cast<int>(next(static_cast<uint32_t>(m.size())));
                    Value v = makeValue(m[at].ie);
                    row.ReplaceValueAt(at, word(v));
                    m[at] = v;
                }
                break;
            case 3:
                if (const int at = firstAt(m, ie); at >= 0) m.erase(m.begin() + at);
                row.RemoveIE(ie);
                break;
            case 4: {  // a run of IEs new to the row, a negative number among them
                std::vector<int32_t> ies;
                std::vector<uniFieldValue> values;
                for (int k = 0; k < kIEs; ++k) {
                    if (next(3) != 0 || firstAt(m, 1000 + k) >= 0) continue;
                    Value v = makeValue(1000 + k);
                    ies.push_back(1000 + k);
                    values.push_back(word(v));
                    m.push_back(v);
                    if (next(4) == 0) {
                        ies.push_back(-1);
                        values.push_back(IntFieldValue(1));
                    }
                }
                row.AppendIEs(ies.data(), values.data(), static_cast<int>(ies.size()));
                break;
            }
            case 5:
            case 6:
                row.Shrink();
                break;
            case 7:
                rows[r].reset(row.Copy());
                break;
            default: {  // another row becomes a copy of this one
                const int other = static_cast<int>(next(kRows));
                if (next(2)) {
                    *rows[other] = row;
                    model[other] = m;
                } else {
                    row.Release();
                    m.clear();
                }
                break;
            }
        }
        for (int k = 0; k < kRows; ++k) {
            const CMemDataRow& check = *rows[k];
            const std::vector<Value>& want = model[k];
            compactChecks += check.IsCompact();
            ASSERT_EQ(check.GetIECount(), static_cast<int>(want.size())) << "step " << step;
            for (size_t i = 0; i < want.size(); ++i) {
                const int at = static_cast<int>(i);
                ASSERT_EQ(check.GetParamID(at), want[i].ie) << "step " << step;
                ASSERT_EQ(check.IsTextAt(at), want[i].text) << "step " << step;
                const uniFieldValue got = check.GetParamValue(at);
                if (!want[i].text)
                    ASSERT_EQ(got.raw, want[i].raw) << "step " << step;
                else if (want[i].null)
                    ASSERT_EQ(got.pText, nullptr) << "step " << step;
                else
                    ASSERT_STREQ(got.pText, want[i].chars.c_str()) << "step " << step;
            }
            for (int e = 0; e < kIEs; ++e)
                ASSERT_EQ(check.HasIE(1000 + e), firstAt(want, 1000 + e) >= 0) << "step " << step;
        }
    }
    // Both kinds of row were read throughout.
    EXPECT_GT(compactChecks, 5000);
    EXPECT_LT(compactChecks, 20000 * kRows - 5000);
}
