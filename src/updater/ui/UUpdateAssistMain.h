#pragma once

#include <QWidget>
#include <memory>

#include "UUpdate.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class TBanner;

// The update assistant's window ("Internet Update Assistent"): hints, the
// offered updates, recommended links, news and the status with its log. The
// behaviour lives in TUpdateAssistant; the window forwards the buttons to it,
// drives its requests from a timer and shows what it reports.
class TUpdateAssistMain : public QWidget, public TUpdateAssistantView {
    Q_OBJECT

  public:
    explicit TUpdateAssistMain(QWidget* parent = nullptr);
    ~TUpdateAssistMain() override;

    // Reads the settings and version.dat and enters the idle state; url, when
    // given, replaces the server address for this run.
    void Start(const std::string& url = {});

    TUpdateAssistant& Assistant() { return *assistant; }

    // TUpdateAssistantView
    void StateEntered(int state, const std::string& statusText) override;
    void ShowBanner(const std::string& text) override;
    void AddLogLine(const std::string& line) override;
    void ShowProgress(std::int64_t received, std::int64_t total) override;
    void ShowNetState(const std::string& text) override;
    void OffersChanged() override;
    void ShowErrorDialog() override;
    void ShowSuccess(const std::string& text) override;
    bool ConfirmOverwrite(const std::string& question) override;
    void OpenURL(const std::string& url) override;
    void CloseWindow() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildHints(QWidget* parent);
    void BuildUpdates(QWidget* parent);
    void BuildLinksAndNews(QWidget* parent);
    void BuildStatus(QWidget* parent);
    void TickRequests();
    void RefreshButtons();
    void DataItemChanged(QListWidgetItem* item);
    void LinkClicked(QListWidgetItem* item);

    std::unique_ptr<TUpdateAssistant> assistant;
    QTimer* requestTimer = nullptr;
    bool ticking = false;
    bool filling = false;

    QCheckBox* programCheck = nullptr;
    QListWidget* dataList = nullptr;
    QLabel* upToDatePanel = nullptr;
    QListWidget* linkList = nullptr;
    QLabel* newsLabel = nullptr;
    QLabel* stateLbl = nullptr;
    QLabel* netStateLbl = nullptr;
    QLabel* progressLbl = nullptr;
    QListWidget* logList = nullptr;
    QLabel* waitPanel = nullptr;
    TBanner* banner = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* installButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
