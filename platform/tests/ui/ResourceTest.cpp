/*
 * Checks that dialog templates, strings and bitmaps are looked up in the module made current by
 * AfxSetResourceHandle or by a CResourceHandle. The handle puts the previous module back when its
 * scope ends, on an exception as well. A lookup with no module current, or in a module that lacks
 * the resource, fails and reports through the driver. MakeModule builds a module holding dialog
 * 9009, string 61 and a 96-by-16 bitmap.
 */
#include "platform/ui/Resource.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/ScriptedUi.h"

using namespace platform::ui;

namespace {
CResourceModule MakeModule(const char* name) {
    CResourceModule m(name);
    m.AddDialog({9009, "截取日志文件", 200, 100, 0, {}});
    m.AddString(61, "导入操作出现错误，请重试或重启系统！");
    // A 96-wide bitmap cut into 16-wide images gives 6 images.
    m.AddBitmap(9000, 96, 16);
    return m;
}
}  // namespace

TEST(ResourceGuardTest, RestoresThePreviousModuleOnEveryExit) {
    CResourceModule host("host"), logio = MakeModule("logio");
    AfxSetResourceHandle(&host);
    {
        CResourceHandle guard(&logio);
        EXPECT_EQ(AfxGetResourceHandle(), &logio);
        {
            CResourceHandle inner(&host);
            EXPECT_EQ(AfxGetResourceHandle(), &host);
        }
        EXPECT_EQ(AfxGetResourceHandle(), &logio);
    }
    EXPECT_EQ(AfxGetResourceHandle(), &host);
    // The guard must restore host while the exception leaves its scope.
    try {
        CResourceHandle guard(&logio);
        throw std::runtime_error("import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(AfxGetResourceHandle(), &host);
    // This resets to no module, so later tests do not find host left behind.
    AfxSetResourceHandle(nullptr);
}

TEST(ResourceGuardTest, DialogFromAModuleThatIsNotCurrentFailsVisibly) {
    CResourceModule host("host"), logio = MakeModule("logio");
    std::vector<CString> failures;
    {
        ScriptedDriver ui([&](const CString& f) { failures.push_back(f); });
        CDialog dlg(9009);
        {
            CResourceHandle guard(&host);  // the guard for logio is missing
            // The dialog fails with -1, and the failure names the module that was searched.
            EXPECT_EQ(dlg.DoModal(), -1);
        }
        EXPECT_EQ(dlg.DoModal(), -1);  // no module at all

        CPropertySheet sheet("文件导入设置");
        CPropertyPage page(9005);
        sheet.AddPage(&page);
        // This guard lasts to the end of the scope, so the dialog below finds 9009 in logio.
        CResourceHandle guard(&logio);
        EXPECT_EQ(sheet.DoModal(), -1);  // its page is not in logio either

        ui.ExpectDialog(9009, "截取日志文件").Cancel();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(failures, (std::vector<CString>{
                            "dialog 9009 is not in the current resource module \"host\"",
                            "dialog 9009: no resource module is current",
                            "property sheet \"文件导入设置\": page 9005 is not in the current "
                            "resource module \"logio\"",
                        }));
}

TEST(ResourceGuardTest, StringsAndBitmapsComeFromTheCurrentModule) {
    CResourceModule logio = MakeModule("logio");
    CImageList images;
    // With no module current, both the bitmap and the string lookups fail.
    EXPECT_FALSE(images.Create(9000, 16, 1, RGB(255, 255, 255)));
    EXPECT_EQ(LoadResString(61), "");
    CResourceHandle guard(&logio);
    ASSERT_TRUE(images.Create(9000, 16, 1, RGB(255, 255, 255)));
    // Index 6 is past the last of the six images, so GetImagePixels gives null.
    EXPECT_EQ(images.GetImageCount(), 6);
    EXPECT_EQ(images.GetImagePixels(6), nullptr);

    // Images are cut from the strip's pixels; the mask colour turns transparent.
    std::vector<uint32_t> strip(32 * 2, 0xFFFFFFFF);
    strip[16] = 0xFF102030;       // image 1, top left
    strip[32 + 31] = 0xFF0000FF;  // image 1, bottom right
    // logio is already current through the guard, so this new bitmap is found by Create.
    logio.AddBitmap(9006, 32, 2, strip);
    CImageList masked;
    ASSERT_TRUE(masked.Create(9006, 16, 1, RGB(255, 255, 255)));
    ASSERT_EQ(masked.GetImageCount(), 2);
    EXPECT_EQ(masked.ImageHeight(), 2);
    const uint32_t* second = masked.GetImagePixels(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 0xFF102030u);
    EXPECT_EQ(second[1], 0u);
    EXPECT_EQ(second[31], 0xFF0000FFu);
    // Added to a list of taller images, the missing rows stay transparent.
    CImageList tall;
    // The images here are 16 by 4. Add gives no mask colour, so row 1 (index 16) keeps its white,
    // while row 2 (index 32) lies below the 2-row strip and stays 0.
    ASSERT_TRUE(tall.Create(16, 4, ILC_COLOR32 | ILC_MASK, 0, 1));
    EXPECT_EQ(tall.Add(9006), 0);
    EXPECT_EQ(tall.GetImagePixels(1)[16], 0xFFFFFFFFu);
    EXPECT_EQ(tall.GetImagePixels(1)[2 * 16], 0u);
    ScriptedUi ui;
    ui.ExpectMessage("导入操作出现错误，请重试或重启系统！").Icon(MB_ICONERROR);
    // The message text is string 61, loaded from the module that is current.
    AfxMessageBox(61, MB_ICONERROR);
}
