#pragma once

#include <QDialog>

#include "UHTTPGetter.h"

// "Es sind Fehler aufgetreten": three hints and the way to the proxy
// settings. The proxy the user sets is stored when the dialog closes.
class TErrorDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TErrorDlg(QWidget* parent = nullptr);

    const TProxySettings& Proxy() const { return proxy; }
    // Opens the proxy dialog (the button "Internet Einstellungen...").
    void EditProxy();

    void done(int result) override;

  private:
    TProxySettings proxy;
};
