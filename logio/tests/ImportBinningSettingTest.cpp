// The merge-averaging page: what it shows of a stored setting, its enable
// rules, its checks on OK and the record it gives back; the setting's
// descriptions for the project's serialiser.
#include "logio/convert/ImportBinningSetting.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "logio/facade/ImportWiz.h"
#include "logio/res/LogioResources.h"
#include "logio/res/SelectionResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"

namespace {

using platform::ui::ScriptedUi;

// kRange is the message expected when a length is refused for its value, as 0 and 100001 are
// below. kNoneChosen is expected when the page is enabled with neither UE nor scanner chosen.
constexpr const char* kRange = "请输入一个在1 和100000 之间的整数.";
constexpr const char* kNoneChosen = "请至少选择一种处理方式.";

class BinningPageTest : public ::testing::Test {
protected:
    // Shows the page modally inside an import wizard sheet. The ScriptedUi registered beforehand
    // drives the sheet, and the result is the button that closed it.
    INT_PTR Run(CImportBinningSetting& page) {
        CImportWiz sheet;
        sheet.AddPage(&page);
        return sheet.DoModal();
    }
    static bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    CLogioResourceGuard m_guard;
};

// Builds a stored setting with the given type, lengths and parameters; the grid is always 100 by
// 100.
struct_BinningSetting Stored(BinningTypeEnum type, int time, int distance, const char* ue = "",
                             const char* scanner = "") {
    struct_BinningSetting s;
    s.eBinningType = type;
    s.nBinningTime = time;
    s.nBinningDistance = distance;
    s.nGridHeight = 100;
    s.nGridWidth = 100;
    s.strUEParam = ue;
    s.strScannerParam = scanner;
    return s;
}

}  // namespace

// The setting describes its fields for the serialiser with eight entries in a fixed order. Each
// entry holds its key, the field's address, the field's type name and flag 1.
TEST(BinningSettingTest, DescriptionsNameEveryStoredFieldButTheSpareWord) {
    struct_BinningSetting s;
    const auto& d = s.describe.GetDescriptions();
    ASSERT_EQ(d.size(), 8u);
    const struct {
        const char* key;
        const void* field;
        const char* type;
    } expected[] = {
        {"BiningType", &s.eBinningType, typeid(BinningTypeEnum).name()},
        {"ValueType", &s.eValueType, typeid(BinningValueTypeEnum).name()},
        {"BinningTime", &s.nBinningTime, typeid(int).name()},
        {"BinningDistance", &s.nBinningDistance, typeid(int).name()},
        {"GridHeight", &s.nGridHeight, typeid(int).name()},
        {"GridWidth", &s.nGridWidth, typeid(int).name()},
        {"UEParam", &s.strUEParam, typeid(CString).name()},
        {"ScannerParam", &s.strScannerParam, typeid(CString).name()},
    };
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].key, expected[i].key);
        EXPECT_EQ(d[i].address, expected[i].field) << expected[i].key;
        EXPECT_EQ(d[i].typeName, expected[i].type) << expected[i].key;
        EXPECT_EQ(d[i].flag, 1);
    }
    // A copy describes its own fields.
    struct_BinningSetting copy = s;
    EXPECT_EQ(copy.describe.GetDescriptions()[0].address, &copy.eBinningType);
}

// A page that is not enabled leaves the caller's record alone. out keeps its constructed values
// even though a distance setting was stored.
TEST_F(BinningPageTest, AnUnusedPageGivesNothingAndTheCallersDefaultsStand) {
    CImportBinningSetting page;
    page.SetSetting(Stored(BINNING_DISTANCE, 5, 300, "PBCH_RSRQ"));
    struct_BinningSetting out;
    page.GetSetting(out);
    EXPECT_EQ(out.eBinningType, BINNING_TIME);
    EXPECT_EQ(out.nBinningTime, 1);
    EXPECT_EQ(out.nBinningDistance, 0);
    EXPECT_TRUE(out.strUEParam.IsEmpty());
    EXPECT_FALSE(page.IsEnabled());

    // A type outside the radios comes back as none.
    page.SetEnabled(true);
    struct_BinningSetting odd = Stored(BINNING_GRID, 1, 1, "PBCH_RSRP");
    odd.eBinningType = static_cast<BinningTypeEnum>(5);
    odd.eValueType = static_cast<BinningValueTypeEnum>(-3);
    page.SetSetting(odd);
    page.GetSetting(out);
    EXPECT_EQ(out.eBinningType, BINNING_NONE);
    EXPECT_EQ(out.eValueType, BINNING_VALUE_NONE);
    EXPECT_EQ(out.strUEParam, "PBCH_RSRP");
}

TEST_F(BinningPageTest, ThePageShowsTheStoredSettingAndFollowsTheEnableRules) {
    CImportBinningSetting page;
    // The page starts disabled, with a distance setting and a stored scanner parameter. The script
    // then enables it, moves to grid, turns UE on, picks a UE parameter, chooses averaging and
    // turns the scanner off before OK.
    page.SetEnabled(false);
    page.SetSetting(Stored(BINNING_DISTANCE, 7, 250, "", "Cell_BCH_RQ_3"));
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .Do([](CWnd& p) {
            EXPECT_EQ(p.GetCheckedRadioButton(IDC_BINNING_BY_TIME, IDC_BINNING_BY_GRID),
                      static_cast<int>(IDC_BINNING_BY_DISTANCE));
            CString text;
            p.GetDlgItemText(IDC_BINNING_DISTANCE, text);
            EXPECT_EQ(text, "250");
            // Off: everything but the switch is disabled.
            for (UINT id : {IDC_BINNING_BY_TIME, IDC_BINNING_MAX, IDC_BINNING_UE,
                            IDC_BINNING_DISTANCE, IDC_BINNING_SCANNER_PARAM, IDC_BINNING_TYPE_GROUP})
                EXPECT_FALSE(Enabled(p, id)) << id;
            auto* scanner = static_cast<CComboBox*>(p.GetDlgItem(IDC_BINNING_SCANNER_PARAM));
            // The scanner list holds 64 entries, from Cell_BCH_RP_1 to Cell_BCH_RQ_32, and selects
            // the stored one.
            EXPECT_EQ(scanner->GetCount(), 64);
            EXPECT_EQ(scanner->GetLBText(0), "Cell_BCH_RP_1");
            EXPECT_EQ(scanner->GetLBText(63), "Cell_BCH_RQ_32");
            EXPECT_EQ(scanner->GetLBText(scanner->GetCurSel()), "Cell_BCH_RQ_3");
            // No stored UE parameter: the first entry.
            auto* ue = static_cast<CComboBox*>(p.GetDlgItem(IDC_BINNING_UE_PARAM));
            EXPECT_EQ(ue->GetLBText(ue->GetCurSel()), "PBCH_RSRP");
        })
        .Check(IDC_BINNING_ENABLE)
        .Do([](CWnd& p) {
            // With binning on, only the active type's length box and label are enabled. The
            // scanner list is on with the stored scanner parameter, and the UE list stays off
            // until IDC_BINNING_UE is checked below.
            EXPECT_TRUE(Enabled(p, IDC_BINNING_DISTANCE));
            EXPECT_TRUE(Enabled(p, IDC_BINNING_DISTANCE_LABEL));
            EXPECT_FALSE(Enabled(p, IDC_BINNING_TIME));
            EXPECT_FALSE(Enabled(p, IDC_BINNING_WIDTH));
            EXPECT_TRUE(Enabled(p, IDC_BINNING_SCANNER_PARAM));
            EXPECT_FALSE(Enabled(p, IDC_BINNING_UE_PARAM));
        })
        .Click(IDC_BINNING_BY_GRID)
        .Check(IDC_BINNING_UE)
        .Do([](CWnd& p) {
            EXPECT_TRUE(Enabled(p, IDC_BINNING_HEIGHT));
            EXPECT_TRUE(Enabled(p, IDC_BINNING_WIDTH));
            EXPECT_FALSE(Enabled(p, IDC_BINNING_DISTANCE));
            EXPECT_TRUE(Enabled(p, IDC_BINNING_UE_PARAM));
        })
        .Select(IDC_BINNING_UE_PARAM, "PBCH_RSRQ")
        .Click(IDC_BINNING_AVERAGE)
        .Check(IDC_BINNING_SCANNER, false)
        .Ok();
    ASSERT_EQ(Run(page), IDOK);
    ASSERT_TRUE(page.IsEnabled());
    struct_BinningSetting out;
    page.GetSetting(out);
    // The result carries the radio choices and list picks. The distance of 250 is kept although
    // grid is active, and the unchecked scanner gives an empty parameter.
    EXPECT_EQ(out.eBinningType, BINNING_GRID);
    EXPECT_EQ(out.eValueType, BINNING_AVERAGE);
    EXPECT_EQ(out.nGridHeight, 100);
    EXPECT_EQ(out.nGridWidth, 100);
    EXPECT_EQ(out.nBinningDistance, 250);
    EXPECT_EQ(out.strUEParam, "PBCH_RSRQ");
    EXPECT_EQ(out.strScannerParam, "");
}

// The first OK is refused with the range message, and the sheet stays open. After switching to
// distance, the stored time of 0 is not checked and comes back unchanged.
TEST_F(BinningPageTest, OnlyTheActiveTypesLengthsMustLieInRange) {
    // By time with time 0: refused; by distance with time 0: accepted.
    CImportBinningSetting page;
    page.SetEnabled(true);
    page.SetSetting(Stored(BINNING_TIME, 0, 100, "PBCH_RSRP"));
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .Ok()
        .Do([](CWnd& p) { EXPECT_FALSE(p.GetParent()->IsModalEnded()); })
        .Click(IDC_BINNING_BY_DISTANCE)
        .Ok();
    ui.ExpectMessage(kRange).Icon(MB_ICONEXCLAMATION).Caption("Corvane Zivo");
    ASSERT_EQ(Run(page), IDOK);
    struct_BinningSetting out;
    page.GetSetting(out);
    EXPECT_EQ(out.eBinningType, BINNING_DISTANCE);
    EXPECT_EQ(out.nBinningTime, 0);
}

// A stored 0 is shown as it is. Each refused OK shows one message, in order: 0 and 100001 are out
// of range and abc is not an integer; 500 is accepted.
TEST_F(BinningPageTest, AStoredZeroDistanceIsShownAndRefusedUntilCorrected) {
    CImportBinningSetting page;
    page.SetEnabled(true);
    page.SetSetting(Stored(BINNING_DISTANCE, 1, 0, "PBCH_RSRP"));
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .Do([](CWnd& p) {
            CString text;
            p.GetDlgItemText(IDC_BINNING_DISTANCE, text);
            EXPECT_EQ(text, "0");
        })
        .Ok()
        .SetText(IDC_BINNING_DISTANCE, "abc")
        .Ok()
        .SetText(IDC_BINNING_DISTANCE, "100001")
        .Ok()
        .SetText(IDC_BINNING_DISTANCE, "500")
        .Ok();
    ui.ExpectMessage(kRange);
    ui.ExpectMessage("请输入一个整数.").Icon(MB_ICONEXCLAMATION);
    ui.ExpectMessage(kRange);
    ASSERT_EQ(Run(page), IDOK);
    struct_BinningSetting out;
    page.GetSetting(out);
    EXPECT_EQ(out.nBinningDistance, 500);
}

// A UE parameter that is not in the list shows the first entry, with the list disabled, and comes
// back empty. The first OK is refused with nothing checked; the second passes once the scanner is
// checked.
TEST_F(BinningPageTest, EnabledWithoutUeOrScannerIsRefused) {
    CImportBinningSetting page;
    page.SetEnabled(true);
    page.SetSetting(Stored(BINNING_TIME, 1, 0));
    page.SetParams("NotInTheList", "Cell_BCH_RP_2");
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .Do([](CWnd& p) {
            auto* ue = static_cast<CComboBox*>(p.GetDlgItem(IDC_BINNING_UE_PARAM));
            EXPECT_EQ(ue->GetLBText(ue->GetCurSel()), "PBCH_RSRP");
            EXPECT_FALSE(Enabled(p, IDC_BINNING_UE_PARAM));
        })
        .Ok()
        .Check(IDC_BINNING_SCANNER)
        .Ok();
    ui.ExpectMessage(kNoneChosen).Icon(MB_ICONEXCLAMATION).Caption("Corvane Zivo");
    ASSERT_EQ(Run(page), IDOK);
    struct_BinningSetting out;
    page.GetSetting(out);
    EXPECT_EQ(out.strUEParam, "");
    EXPECT_EQ(out.strScannerParam, "Cell_BCH_RP_2");
}

// The time box is left holding x9 when the distance radio is clicked. The stored 9 must reappear
// in it, and the sheet is then cancelled.
TEST_F(BinningPageTest, ATextThatIsNoNumberReturnsToTheStoredValueWhenItsGroupChanges) {
    CImportBinningSetting page;
    page.SetEnabled(true);
    page.SetSetting(Stored(BINNING_TIME, 9, 100, "PBCH_RSRP"));
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .SetText(IDC_BINNING_TIME, "x9")
        .Click(IDC_BINNING_BY_DISTANCE)
        .Do([](CWnd& p) {
            CString text;
            p.GetDlgItemText(IDC_BINNING_TIME, text);
            EXPECT_EQ(text, "9");
        })
        .Cancel();
    EXPECT_EQ(Run(page), IDCANCEL);
}
