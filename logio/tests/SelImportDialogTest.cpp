// The IE import selection page: the tree it shows, the settings it gathers,
// its templates and its closing check, run in the import settings sheet
// through the scripted driver.
#include "logio/exchange/SelImportDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "logio/exchange/ImportArrayTable.h"
#include "logio/facade/ImportWiz.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/res/LogioResources.h"
#include "logio/res/SelectionResources.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

using platform::ui::ScriptedUi;

// Two timeslot groups, skipped parts, a scanner root and array names that
// look alike.
constexpr const char* kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<ORRERY type="ORRERYSTREAM">
  <PROTOCOL type="ORRERYPROTOCOL" value="TD-SCDMA">
    <TD_Serving_Cell type="ORRERYPARAMROOT">
      <Cell type="ORRERYPARAMTYPE">
        <UARFCN type="ORRERYPARAMITEM" check="true"/>
        <CellParameterID type="ORRERYPARAMITEM"/>
      </Cell>
      <TimeslotInfo_TS1 type="ORRERYPARAMTYPE">
        <MidambleShift_1 type="ORRERYPARAMITEM"/>
        <TimeslotDirection_1 type="ORRERYPARAMITEM" check="true"/>
      </TimeslotInfo_TS1>
      <TimeslotInfo_TS2 type="ORRERYPARAMTYPE">
        <MidambleShift_2 type="ORRERYPARAMITEM"/>
        <ChannelizationCode_2 type="ORRERYPARAMITEM"/>
      </TimeslotInfo_TS2>
      <Uplink_Measurements type="ORRERYPARAMTYPE"><UE_TxPower type="ORRERYPARAMITEM"/></Uplink_Measurements>
      <RSCP_by_ARFCN type="ORRERYPARAMITEM"/>
    </TD_Serving_Cell>
    <TD_Scanner type="ORRERYPARAMROOT">
      <UARFCN_Scan_1 type="ORRERYPARAMITEM" check="true"/>
      <UARFCN_Scan_2 type="ORRERYPARAMITEM" check="true"/>
      <Pilot_Measurements_Scan type="ORRERYPARAMTYPE">
        <SYNC_DL_Scan type="ORRERYPARAMTYPE">
          <SYNC_DL_Scan_1 type="ORRERYPARAMITEM"/><SYNC_DL_Scan_2 type="ORRERYPARAMITEM"/>
        </SYNC_DL_Scan>
      </Pilot_Measurements_Scan>
    </TD_Scanner>
  </PROTOCOL>
  <PROTOCOL type="ORRERYPROTOCOL" value="GSM">
    <GSM_Serving_Cell type="ORRERYPARAMROOT">
      <RxLev type="ORRERYPARAMITEM" check="true"/>
      <GSM_NborQoffset_Level type="ORRERYPARAMITEM"/>
      <SF_Value type="ORRERYPARAMITEM"/>
    </GSM_Serving_Cell>
  </PROTOCOL>
  <Independent type="ORRERYPARAMROOT">
    <Time_Position type="ORRERYPARAMTYPE"><RecordTime type="ORRERYPARAMITEM"/></Time_Position>
  </Independent>
  <Events type="ORRERYEVENTSROOT"><Event type="ORRERYEVENT" id="1" name="X"/></Events>
</ORRERY>
)";

// Expected by the closing check whenever both protocol roots end up unchecked: when TD-SCDMA and
// GSM are cleared, when every top item is cleared, and when the tree file is missing and the page
// opens empty.
constexpr const char* kQuestionNone = "没有选择导入IE，文件打开后将不导入任何IE，是否继续？";
// Each protocol has its own question. The closing check asks this one when only the TD-SCDMA root
// is cleared, and asks the GSM question below when only GSM is cleared.
constexpr const char* kQuestionTd =
    "没有选择导入TD-SCDMA的IE，文件打开后将不导入任何TD-SCDMA的IE，是否继续？";
constexpr const char* kQuestionGsm =
    "没有选择导入GSM的IE，文件打开后将不导入任何GSM的IE，是否继续？";

// Texts and check states of the items under parent, nested in brackets.
std::string Dump(CTreeCtrl& tree, HTREEITEM parent = TVI_ROOT) {
    // Builds "text:state" for each child, with the children's own dump in brackets. For example, a
    // Cell group with a checked UARFCN gives "Cell:2[UARFCN:3 CellParameterID:1]".
    std::string out;
    for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
        if (!out.empty()) out += ' ';
        // The state image index sits in bits 12 to 15 of the item state, so shifting by 12 gives 0
        // to 3. In the expected dumps, 1 is unchecked, 2 partly checked and 3 checked.
        out += tree.GetItemText(i).str() + ":" +
               std::to_string(tree.GetItemState(i, TVIS_STATEIMAGEMASK) >> 12);
        // Only items with children get a bracket, so a leaf and an empty group look alike in the
        // dump.
        if (tree.ItemHasChildren(i)) out += "[" + Dump(tree, i) + "]";
    }
    return out;
}

// Joins "key=element name" pairs in the map's iteration order, which the expected strings show
// sorted by key.
std::string Names(const ImpIESettingMap& settings) {
    std::string out;
    for (const auto& [key, s] : settings) out += (out.empty() ? "" : " ") + key.str() + "=" + s.strName.str();
    return out;
}

// A partly checked item is checked by the first click: clear it in two.
void Uncheck(platform::ui::DialogScript& script, const char* item) {
    // The second call, with false, then leaves the item unchecked, which is the state the closing
    // check and the result tests look at.
    script.CheckItem(IDC_SEL_IMPORT_TREE, item).CheckItem(IDC_SEL_IMPORT_TREE, item, false);
}

// Each test gets a fresh temporary folder holding kTree as the configuration tree, with
// LOGIO_CONFIG_DIR pointing at it for the test's lifetime.
class SelImportTest : public ::testing::Test {
protected:
    // The system IE table loads once, from the built configuration, before
    // the tests point the configuration folder at their own tree.
    static void SetUpTestSuite() { ASSERT_NE(g_sysProject.GetIEID("RecordTime"), kNoValue); }
    // Written before each test so that the page, built inside the test, reads this tree. The
    // missing-tree test deletes it again.
    void SetUp() override { testsupport::WriteFile(m_dir.Path("Orrery.xml"), kTree); }

    // Runs the sheet with the selection page; the script is the user's.
    INT_PTR RunSheet(CSelImportDialog& page) {
        // The sheet is built here so that each run starts with a new sheet around the caller's
        // page. Only the installed-tree test builds its own sheet, without SetSelectionPage.
        CImportWiz sheet;
        sheet.AddPage(&page);
        sheet.SetSelectionPage(&page);
        // Returns IDOK or IDCANCEL according to the scripted button that closes the sheet.
        return sheet.DoModal();
    }

    // Declared before m_env because m_env's initializer reads m_dir.path(). Members are built in
    // declaration order, and destroyed in reverse, so the variable is restored before the folder
    // goes away.
    testsupport::TempDir m_dir{"selimport"};
    testsupport::ScopedEnv m_env{"LOGIO_CONFIG_DIR", m_dir.path()};
    CLogioResourceGuard m_guard;
};

}  // namespace

TEST(ImportArrayTableTest, RulesNameTheShownArrayAndItsFirstElement) {
    // Matching works by the order of these rules: a name takes the first rule that fits.
    EXPECT_EQ(ImportArrayRuleCount(), 107);
    const struct {
        const char* node;
        const char* shown;  // "" when the node is no array
        const char* element;
    } cases[] = {
        {"URAIdentities", "URAIdentities", "URAIdentity_0"},
        {"MidambleShift_3", "MidambleShift", "MidambleShift_0"},
        {"TrCHBLER_4", "TrCHBLER", "TrCHBLER_1"},
        {"Timeslot_DPCH_RSCP_5", "Timeslot_DPCH_RSCP", "Timeslot_DPCH_RSCP_2"},
        {"NborISCP", "NborISCP", "Nbor_ISCP_0_0"},
        {"GSM_NborQoffset_Level", "GSM_NborQoffset", "GSM_NborQoffset_0"},
        {"NborQoffset_2", "NborQoffset", "NborQoffset_0"},
        {"PDCP_DLThroughput_9", "PDCP_DLThroughput", "PDCP_DLThroughput_5"},
        {"PCCPCH_Timing_Scan", "PCCPCH_Timing_Scan", "PCCPCH_Timing_Scan_1"},
        // The earlier NborRxLev rule takes the longer name too.
        {"NborRxLevAccessMin", "NborRxLev", "NborRxLev_0"},
        {"CCTrchDirection_3", "CCTrchDirection", "CCTrchDirection_1"},
        {"DDI", "DDI", "DDI_0_0"},
        {"DDI_1", "", ""},
        {"MAC_D_PDU_Num_2_1", "MAC_D_PDU_Num", "MAC_D_PDU_Num_0_0"},
        {"MAC_ES_PDU_TSN", "MAC_ES_PDU_TSN", "MAC_ES_PDU_TSN_0_0"},
        {"SF", "SF", "SF_0"},
        {"SF_Value", "", ""},
        {"HARQ_ID", "HARQ_ID", "HARQ_ID_0"},
        {"HARQ_ID_3", "", ""},
        {"HS_PDSCHDATA_TSN", "HS_PDSCHDATA_TSN", "HS_PDSCHDATA_TSN_0"},
        {"UARFCN", "", ""},
    };
    // A hit gives the base name the page shows and the array element it stores. The element's
    // index is not always 0. For example, TrCHBLER_4 maps to TrCHBLER_1 and PDCP_DLThroughput_9 to
    // PDCP_DLThroughput_5, while DDI maps to DDI_0_0. Near names can miss: DDI_1, HARQ_ID_3 and
    // SF_Value match no rule.
    for (const auto& c : cases) {
        ImportArrayMatch match;
        const bool hit = MatchImportArray(c.node, match);
        // A hit is expected exactly when the case gives a non-empty shown name.
        EXPECT_EQ(hit, *c.shown != '\0') << c.node;
        // On a miss the match's fields are not checked.
        if (!hit) continue;
        EXPECT_EQ(match.base, c.shown) << c.node;
        EXPECT_EQ(match.element, c.element) << c.node;
    }
}

TEST_F(SelImportTest, TreeShowsArraysAndGroupsOnceAndLeavesHiddenPartsOut) {
    CSelImportDialog page;
    std::string tree;
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置").Do([&](CWnd&) { tree = Dump(page.Tree()); }).Cancel();
    EXPECT_EQ(RunSheet(page), IDCANCEL);
    // Traced from kTree: TimeslotInfo_TS1 and TS2 merge into one TimeslotInfo group, and
    // MidambleShift_1 and _2 into one MidambleShift. ChannelizationCode_2, Uplink_Measurements,
    // RSCP_by_ARFCN and the Independent root do not appear. The two UARFCN_Scan items show once
    // under SCANNER_DataInfo, and GSM_NborQoffset_Level shows as GSM_NborQoffset. Checks come from
    // the check attributes, and each parent of mixed children shows 2.
    EXPECT_EQ(tree,
              "TD-SCDMA:2[TD_Serving_Cell:2[Cell:2[UARFCN:3 CellParameterID:1] "
              "TimeslotInfo:2[MidambleShift:1 TimeslotDirection:3]] "
              "TD_Scanner:2[SCANNER_DataInfo:2[UARFCN_Scan:3 "
              "Pilot_Measurements_Scan:1[SYNC_DL_Scan:1]]]] "
              "GSM:2[GSM_Serving_Cell:2[RxLev:3 GSM_NborQoffset:1 SF_Value:1]] "
              "All L3:3[L3:3] All Event:3[Event:3]");
}

TEST_F(SelImportTest, OkGathersCheckedLeavesUnderTheirElementNamesWithTheProjectsRanges) {
    CSelImportDialog page;
    ImpIESettingMap previous;
    previous["UARFCN"] = {"UARFCN_Old", 1, 2};  // kept, even against the project's range
    page.SetPrevSettings(previous);
    ScriptedUi ui;
    // Starting from kTree's checks, this adds MidambleShift and SYNC_DL_Scan and clears
    // TimeslotDirection, which was checked by its attribute.
    ui.ExpectSheet("文件导入设置")
        .CheckItem(IDC_SEL_IMPORT_TREE, "MidambleShift")
        .CheckItem(IDC_SEL_IMPORT_TREE, "SYNC_DL_Scan")
        .CheckItem(IDC_SEL_IMPORT_TREE, "TimeslotDirection", false)
        .Ok();
    ASSERT_EQ(RunSheet(page), IDOK);
    const ImpIESettingMap result = page.GetResultSettings();
    // Every checked leaf is stored under its shown name with its element name, for example
    // MidambleShift=MidambleShift_0. The previous UARFCN entry keeps its old element name. Event
    // and L3 come from the two "All" roots. Latitude, Longitude and RecordTime appear although no
    // shown item names them.
    EXPECT_EQ(Names(result),
              "Event=EventID_0 L3=MsgName Latitude=Latitude Longitude=Longitude "
              "MidambleShift=MidambleShift_0 RecordTime=RecordTime RxLev=RxLev "
              "SYNC_DL_Scan=SYNC_DL_Scan_1 UARFCN=UARFCN_Old UARFCN_Scan=UARFCN_Scan_1");
    // The previous range of 1 to 2 survives unchanged.
    EXPECT_EQ(result.at("UARFCN").dMin, 1);
    EXPECT_EQ(result.at("UARFCN").dMax, 2);
    // The table's range of MidambleShift_{0} is 0 to 16: minimum first.
    EXPECT_EQ(result.at("MidambleShift").dMin, 0);
    EXPECT_EQ(result.at("MidambleShift").dMax, 16);
    // The project call fills maximum first, then minimum, the reverse of the setting's field
    // order.
    double maxValue = kNoValueD, minValue = kNoValueD;
    g_project.GetIEValueRangeByName("Longitude", maxValue, minValue);
    EXPECT_EQ(result.at("Longitude").dMin, minValue);
    EXPECT_EQ(result.at("Longitude").dMax, maxValue);
}

TEST_F(SelImportTest, ClosingCheckAsksWhenAProtocolIsLeftOutAndNoKeepsTheSheetOpen) {
    const struct {
        std::vector<const char*> unchecked;
        const char* question;  // null: none
    } cases[] = {
        {{}, nullptr},
        {{"TD-SCDMA"}, kQuestionTd},
        {{"GSM"}, kQuestionGsm},
        {{"TD-SCDMA", "GSM"}, kQuestionNone},
    };
    // Each case builds a new page and script, so no check state carries over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question ? c.question : "none");
        CSelImportDialog page;
        ScriptedUi ui;
        auto& script = ui.ExpectSheet("文件导入设置");
        for (const char* item : c.unchecked) Uncheck(script, item);
        script.Ok();
        // The question comes twice: once after the first Ok and once after the second.
        if (c.question) {
            // No keeps the sheet open; Yes on the second try closes it.
            ui.ExpectMessage(c.question).Buttons(MB_YESNO).Icon(0).Caption("Corvane Zivo").Answer(IDNO);
            ui.ExpectMessage(c.question).Answer(IDYES);
            // This step runs only because No left the sheet open, and the check confirms its modal
            // loop has not ended. The following Ok raises the question again, and Yes closes the
            // sheet with IDOK.
            script.Do([](CWnd& w) { EXPECT_FALSE(w.GetParent()->IsModalEnded()); }).Ok();
        }
        EXPECT_EQ(RunSheet(page), IDOK);
    }
}

TEST_F(SelImportTest, NothingCheckedStillGivesTimeAndPosition) {
    CSelImportDialog page;
    ScriptedUi ui;
    auto& script = ui.ExpectSheet("文件导入设置");
    // Clearing every top item clears every leaf, so only the three entries the page adds on its
    // own remain.
    for (const char* top : {"TD-SCDMA", "GSM", "All L3", "All Event"}) Uncheck(script, top);
    script.Ok();
    ui.ExpectMessage(kQuestionNone).Answer(IDYES);
    ASSERT_EQ(RunSheet(page), IDOK);
    EXPECT_EQ(Names(page.GetResultSettings()),
              "Latitude=Latitude Longitude=Longitude RecordTime=RecordTime");
}

TEST_F(SelImportTest, TemplatesAreSavedInNameOrderAndLoadedBackAsTheTreesChecks) {
    const std::string file = m_dir.Path("sel.xml");
    {
        CSelImportDialog page;
        ScriptedUi ui;
        // Saving happens on the button, apart from closing. Cancel still leaves the written file.
        ui.ExpectSheet("文件导入设置")
            .CheckItem(IDC_SEL_IMPORT_TREE, "MidambleShift")
            .Click(IDC_SEL_IMPORT_SAVE_TEMPLATE)
            .Cancel();
        // The save dialog asks before overwriting and offers only the *.xml filter.
        ui.ExpectFileDialog().Save().Inspect([](const auto& r) {
            EXPECT_TRUE(r.flags & OFN_OVERWRITEPROMPT);
            ASSERT_EQ(r.filters.size(), 1u);
            EXPECT_EQ(r.filters[0].pattern, "*.xml");
        }).Answer(CString(file));
        RunSheet(page);
    }
    // Entries are sorted by the shown name in the element text, not by the name attribute. That is
    // why MsgName (L3) comes before MidambleShift_0. Only tree checks are written, without
    // Latitude, Longitude or RecordTime.
    EXPECT_EQ(testsupport::ReadFile(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMPSETTING>\n"
              "\t<IE name=\"EventID_0\">Event</IE>\n\t<IE name=\"MsgName\">L3</IE>\n"
              "\t<IE name=\"MidambleShift_0\">MidambleShift</IE>\n"
              "\t<IE name=\"RxLev\">RxLev</IE>\n"
              "\t<IE name=\"TimeslotDirection_0\">TimeslotDirection</IE>\n"
              "\t<IE name=\"UARFCN\">UARFCN</IE>\n"
              "\t<IE name=\"UARFCN_Scan_1\">UARFCN_Scan</IE>\n</IMPSETTING>\n");

    // A template of two leaves checks exactly those after loading; a file
    // that is no template afterwards keeps them.
    testsupport::WriteFile(file, "<IMPSETTING><IE name=\"CellParameterID\">CellParameterID</IE>"
                                 "<IE name=\"RxLev\">RxLev</IE></IMPSETTING>");
    const std::string other = m_dir.Path("other.xml");
    // A well-formed file whose root is not IMPSETTING; loading it must warn and change nothing.
    testsupport::WriteFile(other, "<ORRERY/>");
    CSelImportDialog page;
    std::string loaded, again;
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .Click(IDC_SEL_IMPORT_LOAD_TEMPLATE)
        .Do([&](CWnd&) { loaded = Dump(page.Tree()); })
        .Click(IDC_SEL_IMPORT_LOAD_TEMPLATE)
        .Do([&](CWnd&) { again = Dump(page.Tree()); })
        .Ok();
    // The two open dialogs answer the two Load clicks in order.
    ui.ExpectFileDialog().Open().Answer(CString(file));
    ui.ExpectFileDialog().Open().Answer(CString(other));
    // After the warning the tree keeps the checks of the first template, so the second dump equals
    // the first.
    ui.ExpectMessage("不是参数选择模板: " + CString(other)).Icon(MB_ICONWARNING);
    ASSERT_EQ(RunSheet(page), IDOK);
    // Loading clears every check that is not in the template, including the ones set by check
    // attributes and the two "All" roots. Only CellParameterID and RxLev end up at 3.
    const std::string expected =
        "TD-SCDMA:2[TD_Serving_Cell:2[Cell:2[UARFCN:1 CellParameterID:3] "
        "TimeslotInfo:1[MidambleShift:1 TimeslotDirection:1]] "
        "TD_Scanner:1[SCANNER_DataInfo:1[UARFCN_Scan:1 Pilot_Measurements_Scan:1[SYNC_DL_Scan:1]]]] "
        "GSM:2[GSM_Serving_Cell:2[RxLev:3 GSM_NborQoffset:1 SF_Value:1]] "
        "All L3:1[L3:1] All Event:1[Event:1]";
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(again, expected);
    EXPECT_EQ(Names(page.GetResultSettings()),
              "CellParameterID=CellParameterID Latitude=Latitude Longitude=Longitude "
              "RecordTime=RecordTime RxLev=RxLev");
}

TEST_F(SelImportTest, SavingNothingCheckedWritesAnEmptyTemplate) {
    const std::string file = m_dir.Path("empty.xml");
    CSelImportDialog page;
    ScriptedUi ui;
    auto& script = ui.ExpectSheet("文件导入设置");
    for (const char* top : {"TD-SCDMA", "GSM", "All L3", "All Event"}) Uncheck(script, top);
    script.Click(IDC_SEL_IMPORT_SAVE_TEMPLATE).Cancel();
    ui.ExpectFileDialog().Save().Answer(CString(file));
    RunSheet(page);
    ImportTemplateRead read;
    // ReadTemplate returns false only with an error text, which is printed here if the empty file
    // cannot be read back.
    ASSERT_TRUE(CSelImportDialog::ReadTemplate(file, read)) << read.error.str();
    EXPECT_TRUE(read.isTemplate);
    EXPECT_TRUE(read.selection.empty());
    // An empty selection is written as a self-closing IMPSETTING element.
    EXPECT_NE(testsupport::ReadFile(file).find("<IMPSETTING />"), std::string::npos);
}

TEST_F(SelImportTest, ATemplateThatCannotBeWrittenIsReported) {
    CSelImportDialog page;
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置").Click(IDC_SEL_IMPORT_SAVE_TEMPLATE).Cancel();
    // The path's folders do not exist, so writing fails and the page shows an error box holding
    // the path.
    const CString path = m_dir.Path("no/such/folder/t.xml").c_str();
    ui.ExpectFileDialog().Save().Answer(path);
    ui.ExpectMessage("保存模板文件失败: " + path).Icon(MB_ICONERROR);
    RunSheet(page);
}

// Reading never trusts the file: entries that are not whole or name an IE
// the project does not know are left out, each named by its line.
TEST_F(SelImportTest, TemplateEntriesThatAreNotWholeAreSkippedWithTheirLine) {
    ImportTemplateRead read;
    ASSERT_TRUE(CSelImportDialog::ParseTemplate(
        "<IMPSETTING>\n"
        "  <IE name=\"UARFCN\">UARFCN</IE>\n"
        "  <IE>CellParameterID</IE>\n"
        "  <IE name=\"\">LAC</IE>\n"
        "  <IE name=\"NoSuchIE_0\">NoSuch</IE>\n"
        "  <IE name=\"RxLev\"></IE>\n"
        "  <Other name=\"RxLev\">RxLev</Other>\n"
        "  <IE name=\"MidambleShift_0\">MidambleShift</IE>\n"
        "</IMPSETTING>\n",
        read));
    EXPECT_TRUE(read.isTemplate);
    ASSERT_EQ(read.selection.size(), 2u);
    EXPECT_EQ(read.selection.at("UARFCN"), "UARFCN");
    EXPECT_EQ(read.selection.at("MidambleShift"), "MidambleShift_0");
    const std::vector<CString> skipped{
        "第3行: IE元素缺少name属性: CellParameterID", "第4行: IE元素的name属性为空: LAC",
        "第5行: 未知的IE名称: NoSuchIE_0", "第6行: IE元素没有参数名", "第7行: 不是IE元素: Other"};
    EXPECT_EQ(read.skipped, skipped);

    // XML that cannot be parsed returns false and fills the error.
    EXPECT_FALSE(CSelImportDialog::ParseTemplate("<IMPSETTING><IE>", read));
    EXPECT_FALSE(read.error.IsEmpty());
    // Well-formed XML under another root returns true but is no template. The reused read has an
    // empty selection afterwards, not the entries of the first call.
    ASSERT_TRUE(CSelImportDialog::ParseTemplate("<Other><IE name=\"UARFCN\">UARFCN</IE></Other>", read));
    EXPECT_FALSE(read.isTemplate);
    EXPECT_TRUE(read.selection.empty());
}

TEST_F(SelImportTest, ThePageTellsWhichTemplateLinesItSkipped) {
    const std::string file = m_dir.Path("bad.xml");
    testsupport::WriteFile(file, "<IMPSETTING>\n<IE name=\"RxLev\">RxLev</IE>\n<IE>UARFCN</IE>\n"
                                 "<IE name=\"UARFCN\">UARFCN</IE>\n</IMPSETTING>\n");
    CSelImportDialog page;
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置").Click(IDC_SEL_IMPORT_LOAD_TEMPLATE).Ok();
    ui.ExpectFileDialog().Open().Answer(CString(file));
    ui.ExpectMessage("模板文件 " + CString(file) + " 中以下内容已跳过:\n第3行: IE元素缺少name属性: UARFCN")
        .Icon(MB_ICONWARNING);
    ASSERT_EQ(RunSheet(page), IDOK);
    EXPECT_EQ(Names(page.GetResultSettings()),
              "Latitude=Latitude Longitude=Longitude RecordTime=RecordTime RxLev=RxLev UARFCN=UARFCN");
}

TEST_F(SelImportTest, OpenedAgainAfterOkThePageShowsThePreviousChoice) {
    CSelImportDialog page;
    ImpIESettingMap previous;
    previous["CellParameterID"] = {"CellParameterID", kNoValueD, kNoValueD};
    previous["RxLev"] = {"RxLev", kNoValueD, kNoValueD};
    page.SetPrevSettings(previous);
    // With 0 here the page takes its checks from the previous settings instead of the tree's check
    // attributes. UARFCN then shows unchecked, and the L3 root is cleared because the previous
    // settings hold no L3.
    page.SetFirstOpen(0);
    std::string tree;
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置").Do([&](CWnd&) { tree = Dump(page.Tree()); }).Cancel();
    RunSheet(page);
    EXPECT_NE(tree.find("Cell:2[UARFCN:1 CellParameterID:3]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("All L3:1[L3:1]"), std::string::npos) << tree;
}

TEST_F(SelImportTest, AMissingTreeFileIsReportedAndThePageOpensEmpty) {
    std::remove(m_dir.Path("Orrery.xml").c_str());
    CSelImportDialog page;
    ScriptedUi ui;
    // The failed load is reported in a stop box before the sheet's own script runs.
    ui.ExpectMessage("加载配置文件失败！").Icon(MB_ICONSTOP);
    ui.ExpectSheet("文件导入设置").Ok();
    ui.ExpectMessage(kQuestionNone).Answer(IDYES);
    ASSERT_EQ(RunSheet(page), IDOK);
    // The tree stays empty, yet Ok still raises the question for no IEs and still gives the three
    // added entries.
    EXPECT_EQ(page.Tree().GetCount(), 0u);
    EXPECT_EQ(Names(page.GetResultSettings()),
              "Latitude=Latitude Longitude=Longitude RecordTime=RecordTime");
}

TEST_F(SelImportTest, StateImagesAreThirteenPixelBoxesWithWhiteLeftTransparent) {
    CSelImportDialog page;
    ScriptedUi ui;
    const CImageList* states = nullptr;
    ui.ExpectSheet("文件导入设置").Do([&](CWnd&) { states = &page.StateImages(); }).Cancel();
    RunSheet(page);
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->GetImageCount(), kCheckStateCount);
    EXPECT_EQ(states->ImageWidth(), kCheckStateSize);
    EXPECT_EQ(states->ImageHeight(), kCheckStateSize);
    auto opaque = [&](int image) {
        const uint32_t* p = states->GetImagePixels(image);
        int n = 0;
        // Counts pixels whose alpha byte is not zero, that is, the ones drawn opaque.
        for (int i = 0; i < kCheckStateSize * kCheckStateSize; ++i) n += (p[i] >> 24) != 0;
        return n;
    };
    // Blank, then a box, a box with a fill, a box with a mark.
    EXPECT_EQ(opaque(0), 0);
    // A 13-pixel box outline has 4 × (13 − 1) = 48 pixels, its corners counted once.
    EXPECT_EQ(opaque(1), 4 * (kCheckStateSize - 1));
    EXPECT_GT(opaque(2), opaque(1));
    EXPECT_GT(opaque(3), opaque(1));
    // 169 is 13 × 13, one full image. The filled box and the marked box must differ.
    EXPECT_NE(std::vector<uint32_t>(states->GetImagePixels(2), states->GetImagePixels(2) + 169),
              std::vector<uint32_t>(states->GetImagePixels(3), states->GetImagePixels(3) + 169));
}

// The installed tree: TD-SCDMA and GSM come first (the closing check
// relies on it) and every array the page shows names an element the
// project knows.
TEST(SelImportInstalledTreeTest, ArraysOfTheInstalledTreeNameKnownElements) {
    // Runs outside the fixture, so the page reads the installed configuration tree.
    CLogioResourceGuard guard;
    CSelImportDialog page;
    std::vector<CString> tops;
    ScriptedUi ui;
    ui.ExpectSheet("文件导入设置")
        .Do([&](CWnd&) {
            for (HTREEITEM i = page.Tree().GetRootItem(); i; i = page.Tree().GetNextSiblingItem(i))
                tops.push_back(page.Tree().GetItemText(i));
        })
        .Cancel();
    CImportWiz sheet;
    sheet.AddPage(&page);
    sheet.DoModal();
    const std::vector<CString> expected{"TD-SCDMA", "GSM", "LTE", "All L3", "All Event"};
    EXPECT_EQ(tops, expected);
    // Every element name the page stores for an array must have an ID in the system table, or the
    // import would ask for an unknown IE.
    EXPECT_GT(page.GetArrayNames().size(), 60u);
    for (const auto& [shown, element] : page.GetArrayNames())
        EXPECT_NE(g_sysProject.GetIEID(element), kNoValue) << shown.str() << " -> " << element.str();
}
