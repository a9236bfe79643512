#pragma once

#include <QDialog>

#include "UPlanExport.h"

class QLabel;
class QGroupBox;
class QRadioButton;
class QSpinBox;

// The export dialog ("Exportieren"): the whole plan or the selection, and for
// bitmaps and metafiles the picture size (10 to 2048 pixels a side, proposed
// from the last bitmap export and stored back on OK). The metafile note says
// that this format is always drawn from above.
class TExportDlg : public QDialog {
  public:
    TExportDlg(TExportKind aKind, bool hasSelection, QWidget* parent = nullptr);

    // The choices made; the size is the one typed, within the field's range.
    TExportOptions Options() const;

    // OK: the size is stored for the next export.
    void accept() override;

  private:
    TExportKind kind;
    TExportOptions options;
    QRadioButton* allRadio = nullptr;
    QRadioButton* selectionRadio = nullptr;
    QGroupBox* sizeBox = nullptr;
    QSpinBox* widthSpin = nullptr;
    QSpinBox* heightSpin = nullptr;
    QLabel* only2dLabel = nullptr;
};

// File › Export of the plan window: asks for the file and the export's
// choices, writes the file and tells the user when that failed. file is the
// plan's own file name (the proposed export name and the title).
void ExportPlanWithDialogs(QWidget* parent, TElement* plan, const std::vector<TElement*>& selection,
                           const QString& planFile);
