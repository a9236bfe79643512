/*
 * Builds the assistant's window and connects it to a TUpdateAssistant, which receives the window
 * itself as its view. User actions go from the buttons, the program box and the data list to the
 * assistant. The assistant reports back through the view methods: state, log, progress, offers and
 * dialogs. Requests are driven by a 20 ms timer that RefreshButtons starts whenever a request runs
 * and TickRequests stops once none does. The filling flag keeps the window's own refills of the
 * offer widgets from being sent back to the assistant as user choices.
 */
#include "UUpdateAssistMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "UBanner.h"
#include "UErrorDlg.h"
#include "UHelper.h"
#include "UInternetOptions.h"
#include "UMessageBoxes.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "UUpdateList.h"

namespace {

// How often the running request is driven; the transfer itself never waits
// on the window's thread.
constexpr int kRequestTickMs = 20;

// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Sets the object name and hands the same pointer back, so a widget can be created, named and
// stored in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QGroupBox* Box(QWidget* parent, const char* name, const QString& title) {
    return Named(new QGroupBox(title, parent), name);
}

}  // namespace

TUpdateAssistMain::TUpdateAssistMain(QWidget* parent)
    : QWidget(parent), assistant(std::make_unique<TUpdateAssistant>(*this)), requestTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("UpdateAssistMain"));
    setWindowTitle(QStringLiteral("Internet Update Assistent"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);
    layout->addLayout(top, 1);

    BuildHints(this);
    BuildUpdates(this);
    BuildLinksAndNews(this);
    BuildStatus(this);
    // The boxes are found again by the object names given in the Build steps; a renamed box would
    // come back null here.
    left->addWidget(findChild<QGroupBox*>(QStringLiteral("HintBox")));
    left->addWidget(findChild<QGroupBox*>(QStringLiteral("UpdatesBox")), 1);
    left->addWidget(findChild<QGroupBox*>(QStringLiteral("StatusBox")), 1);
    right->addWidget(findChild<QGroupBox*>(QStringLiteral("LinksBox")), 1);
    right->addWidget(findChild<QGroupBox*>(QStringLiteral("NewsBox")), 2);

    auto* buttons = new QHBoxLayout;
    searchButton = Named(new QPushButton(QStringLiteral("Nach Neuigkeiten suchen"), this), "SearchButton");
    installButton = Named(new QPushButton(QStringLiteral("Auswahl installieren"), this), "InstallButton");
    cancelButton = Named(new QPushButton(QStringLiteral("Abbrechen"), this), "CancelButton");
    buttons->addWidget(searchButton);
    buttons->addWidget(installButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    // Each action may start a request, which the timer then drives.
    connect(searchButton, &QPushButton::clicked, this, [this] {
        assistant->Search();
        RefreshButtons();
    });
    connect(installButton, &QPushButton::clicked, this, [this] {
        assistant->InstallSelection();
        RefreshButtons();
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        assistant->Cancel();
        RefreshButtons();
    });
    // These connections need the widgets created by BuildUpdates and BuildLinksAndNews, so they
    // must come after those steps.
    connect(programCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling) {
            assistant->SetProgramChecked(on);
        }
    });
    connect(dataList, &QListWidget::itemChanged, this, &TUpdateAssistMain::DataItemChanged);
    connect(linkList, &QListWidget::itemClicked, this, &TUpdateAssistMain::LinkClicked);
    requestTimer->setInterval(kRequestTickMs);
    connect(requestTimer, &QTimer::timeout, this, &TUpdateAssistMain::TickRequests);
    resize(760, 560);
    TranslateWidget(this);
    // Sets the buttons to their initial state; the timer starts only if a request is already
    // running.
    RefreshButtons();
}

TUpdateAssistMain::~TUpdateAssistMain() {
    requestTimer->stop();
}

void TUpdateAssistMain::BuildHints(QWidget* parent) {
    QGroupBox* box = Box(parent, "HintBox", QStringLiteral("Hinweise"));
    auto* layout = new QVBoxLayout(box);
    auto* hint =
        Named(new QLabel(QStringLiteral("Der Assistent sucht im Internet nach Neuigkeiten für Ihr LOXEL. "
                                        "Stellen Sie eine Verbindung zum Internet her und wählen Sie "
                                        "\"Nach Neuigkeiten suchen\"."),
                         box),
              "HintLabel");
    hint->setWordWrap(true);
    layout->addWidget(hint);
}

void TUpdateAssistMain::BuildUpdates(QWidget* parent) {
    QGroupBox* box = Box(parent, "UpdatesBox", QStringLiteral("Verfügbare Updates"));
    auto* layout = new QVBoxLayout(box);
    programCheck = Named(new QCheckBox(QStringLiteral("Programm Update ist verfügbar (Empfohlen)"), box),
                         "ProgramCheck");
    // Hidden until OffersChanged finds a program update offered.
    programCheck->setVisible(false);
    layout->addWidget(programCheck);
    layout->addWidget(Named(new QLabel(QStringLiteral("Daten-Updates:"), box), "DataLabel"));
    dataList = Named(new QListWidget(box), "DataList");
    layout->addWidget(dataList, 1);
    upToDatePanel =
        Named(new QLabel(QStringLiteral("Ihr LOXEL ist auf dem neusten Stand!"), box), "UpToDatePanel");
    QFont font = upToDatePanel->font();
    font.setBold(true);
    upToDatePanel->setFont(font);
    // Shown by OffersChanged only when the assistant reports UpToDate.
    upToDatePanel->setVisible(false);
    layout->addWidget(upToDatePanel);
}

void TUpdateAssistMain::BuildLinksAndNews(QWidget* parent) {
    QGroupBox* links = Box(parent, "LinksBox", QStringLiteral("Empfohlene Links"));
    auto* linkLayout = new QVBoxLayout(links);
    linkList = Named(new QListWidget(links), "LinkList");
    linkList->setCursor(Qt::PointingHandCursor);
    linkLayout->addWidget(linkList);

    QGroupBox* news = Box(parent, "NewsBox", QStringLiteral("Neuigkeiten"));
    auto* newsLayout = new QVBoxLayout(news);
    auto* scroll = new QScrollArea(news);
    scroll->setWidgetResizable(true);
    newsLabel = Named(new QLabel(scroll), "NewsLabel");
    newsLabel->setWordWrap(true);
    newsLabel->setTextFormat(Qt::PlainText);
    newsLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(newsLabel);
    newsLayout->addWidget(scroll);
}

void TUpdateAssistMain::BuildStatus(QWidget* parent) {
    QGroupBox* box = Box(parent, "StatusBox", QStringLiteral("Status"));
    auto* layout = new QVBoxLayout(box);
    banner = Named(new TBanner(box), "Banner");
    layout->addWidget(banner);
    stateLbl = Named(new QLabel(box), "StateLbl");
    netStateLbl = Named(new QLabel(box), "NetStateLbl");
    progressLbl = Named(new QLabel(box), "ProgressLbl");
    waitPanel =
        Named(new QLabel(QStringLiteral("Dieser Vorgang kann mehrere Minuten dauern..."), box), "WaitPanel");
    // Shown only while RefreshButtons finds a busy state.
    waitPanel->setVisible(false);
    layout->addWidget(stateLbl);
    layout->addWidget(netStateLbl);
    layout->addWidget(progressLbl);
    layout->addWidget(waitPanel);
    layout->addWidget(Named(new QLabel(QStringLiteral("Protokoll:"), box), "LogLabel"));
    logList = Named(new QListWidget(box), "LogList");
    layout->addWidget(logList, 1);
}

void TUpdateAssistMain::Start(const std::string& url) {
    assistant->Start();
    // Set after Start, so that the address Start reads from the settings does not replace it.
    if (!url.empty()) {
        assistant->SetUpdateURL(url);
    }
    RefreshButtons();
}

void TUpdateAssistMain::TickRequests() {
    // A question or message shown while a request ends runs its own event
    // loop; the timer must not drive the request from inside it.
    if (ticking) {
        return;
    }
    ticking = true;
    assistant->Tick(0);
    ticking = false;
    // Stops once the request has ended; RefreshButtons starts the timer again for the next one.
    if (!assistant->RequestRunning()) {
        requestTimer->stop();
    }
}

void TUpdateAssistMain::RefreshButtons() {
    const int state = assistant->State();
    searchButton->setEnabled(assistant->SearchEnabled());
    installButton->setEnabled(assistant->InstallEnabled());
    cancelButton->setText(Q(assistant->CancelCaption()));
    // Only fetching the configuration, fetching the list or downloading counts as busy. Then the
    // wait hint shows and the banner moves; otherwise the banner stands still.
    const bool busy = state == stFetchConfig || state == stFetchList || state == stDownloading;
    waitPanel->setVisible(busy);
    banner->SetRunning(busy);
    // Each action that might have started a request comes through here, so this is where the timer
    // starts.
    if (assistant->RequestRunning() && !requestTimer->isActive()) {
        requestTimer->start();
    }
}

void TUpdateAssistMain::StateEntered(int /*state*/, const std::string& statusText) {
    stateLbl->setText(Q(statusText));
    banner->SetText(Q(statusText));
    RefreshButtons();
}

void TUpdateAssistMain::ShowBanner(const std::string& text) {
    banner->SetText(Q(text));
}

void TUpdateAssistMain::AddLogLine(const std::string& line) {
    logList->addItem(Q(line));
    logList->scrollToBottom();
}

void TUpdateAssistMain::ShowProgress(std::int64_t received, std::int64_t total) {
    QString text = QString::number(received);
    // A negative total means the size is unknown: 1234 and -1 show "1234", while 1234 and 5000
    // show "1234 / 5000".
    if (total >= 0) {
        text += QStringLiteral(" / ") + QString::number(total);
    }
    progressLbl->setText(text);
}

void TUpdateAssistMain::ShowNetState(const std::string& text) {
    netStateLbl->setText(Q(text));
}

void TUpdateAssistMain::OffersChanged() {
    // While filling, setChecked and each new or checked list item fire toggled or itemChanged; the
    // flag keeps those signals from reaching the assistant as user choices.
    filling = true;
    programCheck->setVisible(assistant->ProgramOffered());
    programCheck->setChecked(assistant->ProgramChecked());
    dataList->clear();
    // Items are added in DataOffers order, so a row of dataList is the index of its offer;
    // DataItemChanged relies on this.
    for (const TDataOffer& offer : assistant->DataOffers()) {
        auto* item = new QListWidgetItem(Q(assistant->List().updates[offer.update].description), dataList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(offer.checked ? Qt::Checked : Qt::Unchecked);
    }
    upToDatePanel->setVisible(assistant->UpToDate());
    linkList->clear();
    for (const std::string& link : assistant->List().links) {
        // Links are name=value lines: the list shows the name, and LinkClicked opens the value.
        linkList->addItem(Q(NameOfLine(link)));
    }
    QStringList news;
    for (const std::string& line : assistant->List().message) {
        news << Q(line);
    }
    // The label shows plain text, so any markup in the server's news is displayed as written.
    newsLabel->setText(news.join(QLatin1Char('\n')));
    filling = false;
    RefreshButtons();
}

void TUpdateAssistMain::DataItemChanged(QListWidgetItem* item) {
    if (!filling) {
        assistant->SetDataChecked(static_cast<std::size_t>(dataList->row(item)),
                                  item->checkState() == Qt::Checked);
    }
}

void TUpdateAssistMain::LinkClicked(QListWidgetItem* item) {
    const std::size_t row = static_cast<std::size_t>(linkList->row(item));
    // Rows beyond the stored links are ignored.
    if (row < assistant->List().links.size()) {
        OpenURL(TrimBlanks(ValueOfLine(assistant->List().links[row])));
    }
}

void TUpdateAssistMain::ShowErrorDialog() {
    // Modal; the dialog stores the proxy settings itself when it closes.
    TErrorDlg dialog(this);
    dialog.exec();
}

void TUpdateAssistMain::ShowSuccess(const std::string& text) {
    ShowInformation(text);
}

bool TUpdateAssistMain::ConfirmOverwrite(const std::string& question) {
    return ConfirmYesNo(question);
}

void TUpdateAssistMain::OpenURL(const std::string& url) {
    // Addresses come from the server: only web pages are handed to the
    // browser, never a file or a program of this machine.
    if (!IsHttpURL(url)) {
        AddLogLine(TranslateDef("[NotHttp]", "Nur http- und https-Adressen sind erlaubt: ") + url);
        return;
    }
    QDesktopServices::openUrl(QUrl(Q(url)));
}

void TUpdateAssistMain::CloseWindow() {
    // Closing is deferred to the event loop, so the assistant call that asked for it returns
    // before the window closes.
    QTimer::singleShot(0, this, &QWidget::close);
}

void TUpdateAssistMain::closeEvent(QCloseEvent* event) {
    // A running transfer is cancelled before the window goes away, and the timer stops so it
    // cannot tick a closed window.
    if (assistant->RequestRunning()) {
        assistant->Cancel();
    }
    requestTimer->stop();
    event->accept();
}
