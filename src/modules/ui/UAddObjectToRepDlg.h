#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "URepository.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TElement;

// "Zu Objektablage hinzufügen": stores a copy of one plan element under a
// name in one of the user's repositories (never in the installation's).
// The repository file is written through a temporary file and renamed into
// place, its previous content kept as ".bak"; a damaged repository is not
// written at all, so the objects already in it are never lost.
class TAddObjectToRepDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TAddObjectToRepDlg(QWidget* parent = nullptr);

    // The element to store; set before showing, not owned.
    const TElement* element = nullptr;

    void FillRepositoryList();
    void RepositoryChanged();
    void NewRepository();

    QComboBox* RepositoryList = nullptr;
    QPushButton* NewRepositoryBtn = nullptr;
    QLineEdit* NameEdit = nullptr;
    QComboBox* FromScale = nullptr;
    double scaleValue = 0;  // the chosen scale's number (the hidden spin field)
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Asks for the new repository's name; tests replace it. Empty: cancelled.
    std::function<std::string()> askName;

  public slots:
    void accept() override;

  private:
    void UpdateOK();

    std::string path;
    TRepositoryFile base;
    bool loaded = false;
};
