// The dialog that asks for the handset type when a log does not report it.
#pragma once

#include "platform/ui/Dialog.h"

class CFixUEFacDlg : public CDialog {
public:
    CFixUEFacDlg();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The handset type of each entry of the list, in list order.
    static int HandsetTypeOfEntry(int index);
};
