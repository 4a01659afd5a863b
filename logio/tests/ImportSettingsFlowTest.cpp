// The "导入设置(&I)" button of the log file dialog: the import settings
// sheet, its OK and Cancel, and the chosen IEs and merge-averaging reaching
// the import and the project.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "logio/facade/IOManager.h"
#include "logio/facade/ImportFileDialog.h"
#include "logio/host/IENumbers.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/importer/HandsetTypeFix.h"
#include "logio/res/ImportResources.h"
#include "logio/res/LogioResources.h"
#include "logio/res/SelectionResources.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/LogFiles.h"
#include "testsupport/TempFiles.h"

namespace {

using platform::ui::ScriptedUi;

class ImportSettingsFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CStreamManagerCreator::CreateStreamManager()->Clear();
        ASSERT_TRUE(g_project.Create(m_dir.Path("proj").c_str()));
        g_systemConfig.Reload();
        ResetHandsetTypeFix();
    }
    void TearDown() override {
        CStreamManagerCreator::CreateStreamManager()->Clear();
        g_project.Close();
        g_systemConfig.Reload();
    }

    CString Generated(const char* name) {
        const CString path = m_dir.Path(name).c_str();
        testsupport::GenerateHandsetLog(path, 400);
        return path;
    }

    // Every IE name the rows of the log carry.
    static std::set<std::string> RowIEs(const CString& path) {
        std::set<std::string> names;
        ILogfile* log = CStreamManagerCreator::CreateStreamManager()->FindLogfile(path);
        if (!log) return names;
        for (const auto& [name, stream] : log->GetStreams())
            for (const auto& [sync, row] : stream->GetRows())
                for (int i = 0; i < row->GetIECount(); ++i)
                    names.insert(g_sysProject.GetIEName(row->GetParamID(i)).str());
        return names;
    }

    testsupport::TempDir m_dir{"importsettings"};
    testsupport::ScopedEnv m_config{"LOGIO_SYSTEM_CONFIG", m_dir.Path("system.conf")};
    testsupport::ScopedTimeZone m_zone{"UTC"};
};

std::string Join(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

}  // namespace

// The five chosen IEs reach the rows; besides them the rows hold only what
// the converter writes whatever the selection: the record header, position,
// events and file marks, the code list of the timeslots and the E-DCH state.
TEST_F(ImportSettingsFlowTest, FiveIEsChosenInTheSheetAreAllTheRowsCarryBesideTheFixedOnes) {
    const CString path = Generated("a.log");
    CLogioResourceGuard guard;
    ScriptedUi ui;
    ui.ExpectFileDialog().Click(IDC_IMPORT_SETTINGS).Answer(path);
    auto& sheet = ui.ExpectSheet("文件导入设置");
    for (const char* top : {"TD-SCDMA", "GSM", "LTE", "All L3", "All Event"})
        sheet.CheckItem(IDC_SEL_IMPORT_TREE, top).CheckItem(IDC_SEL_IMPORT_TREE, top, false);
    for (const char* ie : {"UE_TxPower", "DPCH_SIR", "CarrierRSSI", "PCCPCH_C2I", "RxQual"})
        sheet.CheckItem(IDC_SEL_IMPORT_TREE, ie);
    sheet.SelectPage(1)
        .Check(IDC_BINNING_ENABLE)
        .Click(IDC_BINNING_BY_DISTANCE)
        .SetText(IDC_BINNING_DISTANCE, "50")
        .Click(IDC_BINNING_AVERAGE)
        .Check(IDC_BINNING_UE)
        .Ok();
    CIOManager io;
    ASSERT_EQ(io.ImportLog(IMPORTER_OUTDOOR_LOG), 1);
    EXPECT_EQ(Join(RowIEs(path)),
              "CarrierRSSI ChannelizationCode_0 ChannelizationCode_1 ChannelizationCode_2 "
              "ChannelizationCode_3 ChannelizationCode_4 ChannelizationCode_5 ChannelizationCode_6 "
              "ChannelizationCode_7 DPCH_SIR Distance E_DCH_State EventID_0 EventName_0 "
              "FileMarkText Latitude Longitude MessageID NetworkMode PCCPCH_C2I RecordChannel "
              "RecordID RecordStatus RecordText RecordType RxQual SequenceNumber TimeStamp "
              "TimeslotNumber_0 TimeslotNumber_1 TimeslotNumber_2 TimeslotNumber_3 "
              "TimeslotNumber_4 TimeslotNumber_5 TimeslotNumber_6 TimeslotNumber_7 UE_TxPower");

    // The project keeps the selection with the log and the merge-averaging
    // setting under the log's name.
    ASSERT_EQ(g_project.GetImpSettings().size(), 1u);
    const ImpIESettingMap kept = g_project.GetImpSettingByLogFile(path);
    EXPECT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.count("UE_TxPower"), 1u);
    EXPECT_EQ(kept.count("RecordTime"), 1u);
    struct_BinningSetting binning;
    ASSERT_TRUE(g_project.GetBinningSetting("a.log", binning));
    EXPECT_EQ(binning.eBinningType, BINNING_DISTANCE);
    EXPECT_EQ(binning.eValueType, BINNING_AVERAGE);
    EXPECT_EQ(binning.nBinningDistance, 50);
    EXPECT_EQ(binning.strUEParam, "PBCH_RSRP");
    EXPECT_EQ(binning.strScannerParam, "");
}

TEST_F(ImportSettingsFlowTest, CancelKeepsTheDialogsChoiceAndOkReplacesIt) {
    CLogioResourceGuard guard;
    CImportFileDialog dialog("Logs (*.log)|*.log||");
    ImpIESettingMap chosen;
    chosen["UARFCN"] = {"UARFCN", 0, 9};
    dialog.m_selection = chosen;
    {
        ScriptedUi ui;
        ui.ExpectSheet("文件导入设置")
            .CheckItem(IDC_SEL_IMPORT_TREE, "UE_TxPower")
            .SelectPage(1)
            .Check(IDC_BINNING_ENABLE)
            .Check(IDC_BINNING_UE)
            .Cancel();
        dialog.OnImportSettings();
    }
    EXPECT_EQ(dialog.m_selection.size(), 1u);
    EXPECT_EQ(dialog.m_firstOpen, 1);
    EXPECT_EQ(dialog.m_binningEnabled, 0);
    EXPECT_EQ(dialog.m_binning.nBinningDistance, 100);
    {
        // OK with merge-averaging off: a default record, whatever the page showed.
        ScriptedUi ui;
        ui.ExpectSheet("文件导入设置").Ok();
        dialog.OnImportSettings();
    }
    EXPECT_EQ(dialog.m_firstOpen, 0);
    EXPECT_EQ(dialog.m_binningEnabled, 0);
    EXPECT_EQ(dialog.m_binning.nBinningDistance, 0);
    EXPECT_EQ(dialog.m_selection.at("UARFCN").dMax, 9);  // the earlier choice is kept
    EXPECT_GT(dialog.m_selection.size(), 8u);
}
