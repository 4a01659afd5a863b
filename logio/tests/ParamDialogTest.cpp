/*
 * Checks the parameter-selection dialog and its tree loader against a small configuration tree
 * written into a temporary folder. Before each test the fixture writes Orrery.xml and points
 * LOGIO_CONFIG_DIR at that folder, so GetParamTreePath, LoadParamTree and the dialog all read the
 * test's tree. Each dialog test first queues the clicks and message boxes it expects on a
 * ScriptedUi and only then calls DoModal. Dump flattens a tree control into one comparable string
 * with image indexes. The last test checks the icon pixels and the image list built from them.
 */
#include "logio/exchange/ParamDialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "logio/exchange/ParamTree.h"
#include "logio/res/ExchangeResources.h"
#include "logio/res/LogioResources.h"
#include "logio/res/ParamTreeIcons.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Environment.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

// A small tree: a stream level at the top, events inside a protocol, the
// Independent landmark and a GSM protocol with direct and grouped items.
constexpr const char* kTree = R"(<?xml version="1.0" encoding="UTF-8"?>
<ORRERY type="ORRERYSTREAM">
  <PROTOCOL type="ORRERYPROTOCOL" value="TD-SCDMA">
    <TD_Serving type="ORRERYPARAMROOT">
      <UARFCN type="ORRERYPARAMITEM"/>
      <Hidden type="ORRERYEVENTSROOT"><Secret type="ORRERYPARAMITEM"/></Hidden>
    </TD_Serving>
  </PROTOCOL>
  <PROTOCOL type="ORRERYPROTOCOL" value="GSM">
    <GSM_Serving type="ORRERYPARAMROOT">
      <RxLev type="ORRERYPARAMITEM"/>
      <Cell type="ORRERYPARAMTYPE"><BSIC type="ORRERYPARAMITEM"/></Cell>
    </GSM_Serving>
  </PROTOCOL>
  <Lifted type="ORRERYSTREAM"><Extra type="ORRERYPARAMROOT"><Misc type="ORRERYPARAMITEM"/></Extra></Lifted>
  <Independent type="ORRERYPARAMROOT">
    <Time_Position type="ORRERYPARAMTYPE">
      <RecordTime type="ORRERYPARAMITEM"/><Longitude type="ORRERYPARAMITEM"/>
    </Time_Position>
    <Loose type="ORRERYPARAMITEM"/>
  </Independent>
  <Events type="ORRERYEVENTSROOT"><Event type="ORRERYPARAMITEM"/></Events>
  <Producers type="ORRERYPRODUCERROOT"><P type="ORRERYPARAMITEM"/></Producers>
</ORRERY>
)";

// Members are built in declaration order, and m_env reads m_dir.path(), so m_dir has to stay
// declared before m_env.
class ParamTreeTest : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test, so a test that deletes or overwrites Orrery.xml
    // only affects its own temporary folder.
    void SetUp() override { testsupport::WriteFile(m_dir.Path("Orrery.xml"), kTree); }
    testsupport::TempDir m_dir{"paramtree"};
    testsupport::ScopedEnv m_env{"LOGIO_CONFIG_DIR", m_dir.path()};
    CLogioResourceGuard m_guard;
};

// Texts of the items under parent, nested in brackets.
std::string Dump(const CTreeCtrl& tree, HTREEITEM parent) {
    // Siblings are joined by single spaces, each written as text:image. An item with children gets
    // them in brackets, for example GSM_Serving:1[RxLev:2 Cell:1[BSIC:2]].
    std::string out;
    for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
        if (!out.empty()) out += ' ';
        int image = 0, selected = 0;
        // Only the normal image index goes into the string; the selected image is read and
        // ignored.
        tree.GetItemImage(i, image, selected);
        out += tree.GetItemText(i).str() + ":" + std::to_string(image);
        if (tree.ItemHasChildren(i)) out += "[" + Dump(tree, i) + "]";
    }
    return out;
}

}  // namespace

TEST_F(ParamTreeTest, PathIsBuiltFromTheConfigurationFolder) {
    EXPECT_EQ(GetParamTreePath(), CString(m_dir.Path("Orrery.xml")));
}

// The expected string shows the folding rules. Both stream levels are dissolved, so Extra sits at
// the top. Hidden, Events and Producers are dropped together with their items. Protocols get image
// 0, roots and groups image 1, and items image 2.
TEST_F(ParamTreeTest, GenericTreeDissolvesStreamsAndSkipsEventsAndProducers) {
    std::map<int, CString> map;
    CParamDialog dlg(0, &map);
    platform::ui::ScriptedUi ui;
    std::string shown;
    ui.ExpectDialog(IDD_PARAM_DIALOG, "参数选择")
        .Do([&](CWnd& w) {
            auto* tree = static_cast<CTreeCtrl*>(w.GetDlgItem(IDC_PARAM_TREE));
            shown = Dump(*tree, TVI_ROOT);
            EXPECT_TRUE(tree->GetItemState(tree->GetRootItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
        })
        .Cancel();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown,
              "TD-SCDMA:0[TD_Serving:1[UARFCN:2]] "
              "GSM:0[GSM_Serving:1[RxLev:2 Cell:1[BSIC:2]]] "
              "Extra:1[Misc:2] "
              "Independent:1[Time_Position:1[RecordTime:2 Longitude:2] Loose:2]");
}

// The Independent list only takes items inside groups under Independent. The GSM list takes every
// item under the GSM protocol, whether direct (RxLev) or grouped (BSIC).
TEST_F(ParamTreeTest, ProtocolNameListsFollowTheLandmarks) {
    CMarkupMSXML xml;
    ASSERT_TRUE(LoadParamTree(xml));
    std::vector<CString> independent, gsm;
    ReadProtocolNameLists(xml, independent, gsm);
    // A loose item directly under Independent is not in a group: not listed.
    EXPECT_EQ(independent, (std::vector<CString>{"RecordTime", "Longitude"}));
    EXPECT_EQ(gsm, (std::vector<CString>{"RxLev", "BSIC"}));
}

// The dialog is opened for column index 2 while the map already holds RecordTime for 0 and
// lowercase rxlev for 2. The queued actions are: OK on a group, which asks for a parameter; OK on
// RxLev, which is refused as taken by column 3; and a double-click on RecordTime, which is refused
// as taken by column 1. Messages number columns from 1, names match regardless of case, and the
// dialog's own column still counts as taken. Only the double-click on BSIC is accepted, and it
// replaces entry 2.
TEST_F(ParamTreeTest, ColumnMappingWritesTheMapAndRefusesTakenNames) {
    std::map<int, CString> map{{0, "RecordTime"}, {2, "rxlev"}};
    platform::ui::ScriptedUi ui;
    // A group, the parameter of the same column, a parameter of another column.
    ui.ExpectDialog(IDD_PARAM_DIALOG)
        .Select(IDC_PARAM_TREE, "GSM/GSM_Serving")
        .Ok()
        .Select(IDC_PARAM_TREE, "GSM/GSM_Serving/RxLev")
        .Ok()
        .Select(IDC_PARAM_TREE, "Independent/Time_Position/RecordTime")
        .DoubleClick(IDC_PARAM_TREE, "Independent/Time_Position/RecordTime")
        .DoubleClick(IDC_PARAM_TREE, "GSM/GSM_Serving/Cell/BSIC");
    ui.ExpectMessage("请选择一个参数!").Icon(MB_ICONEXCLAMATION);
    ui.ExpectMessage("该参数已经被第3列映射!").Icon(MB_ICONEXCLAMATION);
    ui.ExpectMessage("该参数已经被第1列映射!").Icon(MB_ICONEXCLAMATION);
    CParamDialog dlg(2, &map);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(map, (std::map<int, CString>{{0, "RecordTime"}, {2, "BSIC"}}));
}

TEST_F(ParamTreeTest, MissingOrBrokenTreeFileIsReportedAndRaised) {
    // An empty entry means the file is removed; the other entry is XML with an unclosed element.
    // Both show the stop message, and then DoModal throws.
    for (const char* content : {"", "<ORRERY><open></ORRERY>"}) {
        if (*content)
            testsupport::WriteFile(m_dir.Path("Orrery.xml"), content);
        else
            std::remove(m_dir.Path("Orrery.xml").c_str());
        std::map<int, CString> map;
        platform::ui::ScriptedUi ui;
        ui.ExpectMessage("加载配置文件失败！").Icon(MB_ICONSTOP);
        CParamDialog dlg(0, &map);
        EXPECT_THROW(dlg.DoModal(), CParamTreeError);
    }
}

TEST_F(ParamTreeTest, ListModeShowsCandidatesAndRefusesMatchedNames) {
    // Unknown pairs such as (9, 9) give an empty string. (1, 3) gives text without a protocol
    // prefix.
    EXPECT_EQ(CParamDialog::ListRootText(1, 1), "TD-SCDMA RNC");
    EXPECT_EQ(CParamDialog::ListRootText(3, 7), "LTE 小区");
    EXPECT_EQ(CParamDialog::ListRootText(6, 2), "GSM 自定义扰码组");
    EXPECT_EQ(CParamDialog::ListRootText(1, 3), "RNC");
    EXPECT_EQ(CParamDialog::ListRootText(9, 9), "");

    // List mode does not need the tree file.
    std::remove(m_dir.Path("Orrery.xml").c_str());
    std::vector<CString> names{"CellA", "CellB"}, matched{"CellA"};
    platform::ui::ScriptedUi ui;
    // The tree paths start with the root text for the pair (3, 2). CellA is in the matched list
    // and is refused; CellB is accepted, and GetSelectedName returns it.
    ui.ExpectDialog(IDD_PARAM_DIALOG)
        .Select(IDC_PARAM_TREE, "GSM 小区/CellA")
        .Ok()
        .Select(IDC_PARAM_TREE, "GSM 小区/CellB")
        .Ok();
    ui.ExpectMessage("该参数已经被匹配！").Icon(MB_ICONEXCLAMATION);
    CParamDialog dlg(3, 2, &names, &matched);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSelectedName(), "CellB");
}

TEST(ParamTreeIcons, SixDistinctImagesOfThePalette) {
    std::vector<std::vector<uint32_t>> images;
    for (int i = 0; i < kParamTreeIconCount; ++i) {
        // Every character of an icon row is either '.' or a palette letter whose colour is not
        // zero.
        for (int y = 0; y < kParamTreeIconSize; ++y)
            for (const char* p = ParamTreeIconRow(i, y); *p; ++p)
                EXPECT_TRUE(*p == '.' || ParamTreeIconColour(*p) != 0) << i << " row " << y;
        uint32_t pixels[kParamTreeIconSize * kParamTreeIconSize];
        ASSERT_TRUE(ParamTreeIconPixels(i, pixels));
        int opaque = 0;
        // Alpha is the top byte of each pixel, so a pixel counts as opaque when p >> 24 is not
        // zero.
        for (uint32_t p : pixels) opaque += (p >> 24) != 0;
        EXPECT_GT(opaque, 30) << i;
        images.emplace_back(std::begin(pixels), std::end(pixels));
        // Each image is compared with every earlier one, so all images are pairwise distinct.
        for (int j = 0; j < i; ++j) EXPECT_NE(images[j], images[i]) << j << " and " << i;
    }
    uint32_t pixels[kParamTreeIconSize * kParamTreeIconSize];
    // The index equal to the count is out of range: the pixels call fails and the row lookup gives
    // nullptr.
    EXPECT_FALSE(ParamTreeIconPixels(kParamTreeIconCount, pixels));
    EXPECT_EQ(ParamTreeIconRow(0, kParamTreeIconSize), nullptr);

    // The trees' image list holds these very pixels, from bitmap 9000.
    CLogioResourceGuard resources;
    CImageList list;
    CreateParamTreeImages(list);
    ASSERT_EQ(list.GetImageCount(), kParamTreeIconCount);
    for (int i = 0; i < kParamTreeIconCount; ++i) {
        const uint32_t* shown = list.GetImagePixels(i);
        ASSERT_NE(shown, nullptr);
        // The list must keep the images in icon-index order, because image i is compared with icon
        // i.
        EXPECT_TRUE(std::equal(images[i].begin(), images[i].end(), shown)) << i;
    }
}
