#pragma once

#include <QDialog>

// "&Info ...": product name, version and where the user's data lives.
class TAboutDLG : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutDLG(QWidget* parent = nullptr);
};
