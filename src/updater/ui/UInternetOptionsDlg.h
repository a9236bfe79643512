#pragma once

#include <QDialog>

#include "UHTTPGetter.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The proxy dialog: "Proxy-Server verwenden", server and port. The server and
// port fields and their labels are enabled only while the box is checked.
class TInternetOptionsDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TInternetOptionsDlg(const TProxySettings& proxy, QWidget* parent = nullptr);

    // What the fields say; the port is 8080 when it is not a whole number.
    TProxySettings Proxy() const;

  private:
    void EnableFields();

    QCheckBox* useProxyCheck = nullptr;
    QLabel* serverLabel = nullptr;
    QLineEdit* serverEdit = nullptr;
    QLabel* portLabel = nullptr;
    QLineEdit* portEdit = nullptr;
};
