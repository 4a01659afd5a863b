// The merge-averaging page of the import settings sheet: whether and how
// imported measurements are merged (per time window, distance step or grid
// square; maximum, minimum or average), read back as a struct_BinningSetting
// that the import hands to the project.
#pragma once

#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"
#include "platform/ui/PropertySheet.h"

class CImportBinningSetting : public CPropertyPage {
public:
    // The accepted range of the active type's lengths.
    static constexpr int kMinLength = 1;
    static constexpr int kMaxLength = 100000;

    CImportBinningSetting();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetSetting(const struct_BinningSetting& setting);
    void SetParams(const CString& ueParam, const CString& scannerParam);
    bool IsEnabled() const { return m_enabled; }
    // Nothing when merge-averaging is off: the caller's record keeps its values.
    void GetSetting(struct_BinningSetting& setting) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void ActivateGroup(int type);
    void EnableGroup(int group, bool enable);
    void ApplyEnableRules(bool enabled);
    int CheckedType() const;
    void OnTypeClicked(UINT id);
    void OnEnableClicked();
    void OnUeClicked();
    void OnScannerClicked();
    void CheckLength(CDataExchange* dx, int value, int type);

    int m_binningType = 0;
    int m_valueType = 0;
    int m_time = 1;
    int m_distance = 100;
    int m_gridHeight = 100;
    int m_gridWidth = 100;
    bool m_enabled = false;
    bool m_ueEnabled = false;
    bool m_scannerEnabled = false;
    CString m_ueParam;
    CString m_scannerParam;
};
