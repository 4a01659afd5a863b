// First step of the text export wizard: the stream to export, chosen in a
// tree of the loaded log files and their streams.
#pragma once

#include <map>

#include "platform/CString.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"

class ILogfile;
class IDataStream;

class CTextExportWizPage1 : public CPropertyPage {
public:
    // Streams of this protocol pair two others and are not offered.
    static constexpr const char* kDoubleProtocol = "DOUBLEPROTOCOL";

    explicit CTextExportWizPage1(const std::map<CString, ILogfile*>& logs);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    // The stream chosen on Next; null before.
    IDataStream* GetStream() const { return m_stream; }

private:
    void OnSelChanged(NMHDR* header, LRESULT* result);
    // The stream of the selected item, null unless a stream item is selected.
    IDataStream* SelectedStream() const;
    void UpdateButtons();

    std::map<CString, ILogfile*> m_logs;
    CTreeCtrl m_tree;
    CImageList m_images;
    IDataStream* m_stream = nullptr;
};
