// The plug-in as a host meets it: loaded by file name, its four functions
// found by their symbols, its files chosen in the platform's dialogs.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "PieceTestUtil.h"
#include "pieceio/PieceIO.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testsupport/Files.h"
#include "testsupport/TempFiles.h"

namespace {

using namespace pieceio_test;
using namespace testsupport;
using platform::ui::FileDialogRequest;
using platform::ui::ScriptedUi;

// Returns the demangled form of a symbol, or an empty string when status shows it is not a valid
// mangled name. The result is allocated with malloc, so the unique_ptr releases it with free.
std::string Demangle(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return status == 0 ? name.get() : "";
}

// Each test loads the library afresh and looks up its four functions by symbol. RTLD_NOW makes
// dlopen fail when a reference cannot be resolved, so the failure shows in SetUp rather than
// mid-test.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_library = ::dlopen(PIECEIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        m_import = reinterpret_cast<pieceio::ImportPieceFn>(
            ::dlsym(m_library, pieceio::kImportPieceSymbol));
        m_export = reinterpret_cast<pieceio::ExportPieceFn>(
            ::dlsym(m_library, pieceio::kExportPieceSymbol));
        m_importName =
            reinterpret_cast<pieceio::GetNameFn>(::dlsym(m_library, pieceio::kGetImportNameSymbol));
        m_exportName =
            reinterpret_cast<pieceio::GetNameFn>(::dlsym(m_library, pieceio::kGetExportNameSymbol));
        // A missing symbol stops the test here, before any call through a null function pointer.
        ASSERT_TRUE(m_import && m_export && m_importName && m_exportName);
    }
    void TearDown() override {
        // SetUp may fail before the library opens, so only an open handle is closed.
        if (m_library) ::dlclose(m_library);
    }

    void* m_library = nullptr;
    pieceio::ImportPieceFn m_import = nullptr;
    pieceio::ExportPieceFn m_export = nullptr;
    pieceio::GetNameFn m_importName = nullptr;
    pieceio::GetNameFn m_exportName = nullptr;
};

TEST_F(PluginTest, ExportsCarryTheirSignaturesAndNothingElseIsExported) {
    EXPECT_EQ(Demangle(pieceio::kImportPieceSymbol), "ImportPiece(P_PIECE*)");
    EXPECT_EQ(Demangle(pieceio::kExportPieceSymbol), "ExportPiece(P_PIECE*)");
    EXPECT_EQ(Demangle(pieceio::kGetImportNameSymbol), "GetImportName(char*, int)");
    EXPECT_EQ(Demangle(pieceio::kGetExportNameSymbol), "GetExportName(char*, int)");
    // Neither the plain name nor the mangled pieceio::ImportPieceFile may be visible from outside
    // the library.
    EXPECT_EQ(::dlsym(m_library, "ImportPiece"), nullptr);
    EXPECT_EQ(::dlsym(m_library, "_ZN7pieceio15ImportPieceFileEP7P_PIECEPKc"), nullptr);

    // The buffer is not cleared first, so comparing all eight bytes shows the name is cut to seven
    // characters and ended with a zero.
    char name[8];
    m_importName(name, sizeof name);
    EXPECT_EQ(std::string(name, sizeof name), std::string("Import \0", 8));
    // All 20 bytes are compared, so the call itself must write zeros after the name.
    char full[20];
    m_exportName(full, sizeof full);
    EXPECT_EQ(std::string(full, sizeof full), std::string("Export Piece\0\0\0\0\0\0\0\0", 20));
}

// The dialogs as the plug-in asks for them: no owner, filter, title or
// options, a name buffer of 260.
void ExpectPlainDialog(const FileDialogRequest& r) {
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_TRUE(r.filters.empty());
    EXPECT_TRUE(r.title.IsEmpty());
    EXPECT_TRUE(r.defaultExtension.IsEmpty());
    EXPECT_TRUE(r.initialName.IsEmpty());
    // Any flag other than OFN_EXPLORER fails this check.
    EXPECT_EQ(r.flags & ~OFN_EXPLORER, 0u);
    EXPECT_EQ(r.bufferSize, 260u);
}

TEST_F(PluginTest, ExportAndImportThroughTheDialogs) {
    TempFile file("plugin.txt");
    P_PIECE piece;
    P_LINE* line = piece.AddLine(P_MOD_NONE, -1, nullptr);
    line->SetStatus(2);
    piece.SetMarkedLine(1);
    AddPoint(line, 1.5, 2.5, 5, true);
    P_INTERNAL* internal = piece.AddInternal(P_MOD_NONE, -1, "");
    internal->SetType(68);
    AddPoint(internal, 3, 4);
    {
        ScriptedUi ui;
        // The file chosen in the save dialog must then hold the same records that ExportPieceFile
        // writes for this piece.
        ui.ExpectFileDialog().Save().Inspect(ExpectPlainDialog).Answer(file.path());
        ASSERT_EQ(m_export(&piece), 1);
    }
    EXPECT_EQ(ReadFile(file.path()),
              "<bounds> 0.000000, 0.000000, 0.000000, 0.000000\r\n"
              "<line> 0x0009\r\n"
              "<point> 1.5000, 2.5000, 0x000d\r\n"
              "<line> 0x0012\r\n"
              "<point> 3.0000, 4.0000, 0x0000\r\n");

    P_PIECE copy;
    {
        ScriptedUi ui;
        ui.ExpectFileDialog().Open().Inspect(ExpectPlainDialog).Answer(file.path());
        ASSERT_EQ(m_import(&copy), &copy);
    }
    // Importing through the plug-in gives back the same description, the marked piece included.
    EXPECT_EQ(Describe(&copy), Describe(&piece));
}

TEST_F(PluginTest, CancelledDialogsTouchNothing) {
    P_PIECE piece;
    AddPoint(piece.AddLine(P_MOD_NONE, -1, nullptr), 1, 1);
    const std::string before = Describe(&piece);
    ScriptedUi ui;
    ui.ExpectFileDialog().Open().Cancel();
    ui.ExpectFileDialog().Save().Cancel();
    // A name longer than the buffer holds ends the dialog as a cancel does.
    ui.ExpectFileDialog().Open().Answer("/tmp/" + std::string(300, 'n'));
    ui.ExpectFileDialog().Save().Answer("/tmp/" + std::string(300, 'n'));
    // The four calls use up the four scripted dialogs in the order they were queued: two cancels,
    // then two names too long for the buffer.
    EXPECT_EQ(m_import(&piece), nullptr);
    EXPECT_EQ(m_export(&piece), 0);
    EXPECT_EQ(m_import(&piece), nullptr);
    EXPECT_EQ(m_export(&piece), 0);
    EXPECT_EQ(Describe(&piece), before);
    EXPECT_EQ(piece.GetNext(), nullptr);
}

// For a path in a missing folder, import returns null and export returns 0; neither adds a line
// nor creates the file.
TEST_F(PluginTest, FilesThatCannotBeOpened) {
    P_PIECE piece;
    const TempDir tmp("piece");
    const std::string missing = tmp.Path("nodir/piece.txt");
    ScriptedUi ui;
    ui.ExpectFileDialog().Open().Answer(missing);
    ui.ExpectFileDialog().Save().Answer(missing);
    EXPECT_EQ(m_import(&piece), nullptr);
    EXPECT_EQ(m_export(&piece), 0);
    EXPECT_EQ(piece.GetFirstLine(), nullptr);
    EXPECT_FALSE(FileExists(missing));
}

// With a null piece, import returns null without asking for a file.
TEST_F(PluginTest, ImportWithoutAPieceAsksForNoFile) {
    ScriptedUi ui;  // any dialog would be unexpected
    EXPECT_EQ(m_import(nullptr), nullptr);
}

}  // namespace
