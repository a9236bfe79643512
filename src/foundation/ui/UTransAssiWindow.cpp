/*
 * Connects a translation-assistant dialog to a core translator. The constructor installs two
 * callbacks on the translator: one refills the memo from the translator's collected lines, and one
 * shows and raises the dialog. A file-local pointer records the most recently constructed
 * assistant; Instance returns it, and the destructor checks it before clearing the callbacks.
 * TranslateWidget and Analyze both wrap the window in a TQtTranslatable adapter before handing it
 * to the translator.
 */
#include "UTransAssiWindow.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

#include "UQtTranslatable.h"
#include "UTransAssi.h"

namespace {

TTransAssi* liveAssistant = nullptr;

}  // namespace

bool TranslateWidget(QWidget* window) {
    if (window == nullptr) {
        return false;
    }
    TQtTranslatable adapter(window);
    return GlobalTranslator().TranslateThis(&adapter);
}

TTransAssi::TTransAssi(QWidget* parent) : TTransAssi(GlobalTranslator(), parent) {}

TTransAssi::TTransAssi(TTranslator& translator_, QWidget* parent) : QDialog(parent), translator(translator_) {
    setObjectName(QStringLiteral("TransAssi"));
    // The assistant serves translators; its own texts stay as they are.
    setWindowTitle(QStringLiteral("Translation-Assistent"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    resize(560, 420);

    // The lambdas capture this, so they stay valid only because the destructor clears them for the
    // latest instance.
    translator.onMemoChanged = [this] { ShowMemoLines(); };
    translator.onShowAssistant = [this] { ShowAssistant(); };
    liveAssistant = this;
}

TTransAssi::~TTransAssi() {
    // The translator outlives the window; it must not call into a dead one.
    // A newer assistant has taken the callbacks over and keeps them.
    if (liveAssistant == this) {
        translator.onMemoChanged = nullptr;
        translator.onShowAssistant = nullptr;
        liveAssistant = nullptr;
    }
}

TTransAssi* TTransAssi::Instance() {
    return liveAssistant;
}

void TTransAssi::Analyze(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    TQtTranslatable adapter(window);
    translator.Analyze(&adapter, std::string(), true, nullptr);
    ShowAssistant();
}

void TTransAssi::ShowMemoLines() {
    QStringList lines;
    // The lines are reserved first and joined with newlines, so each line the translator collected
    // becomes one memo line.
    lines.reserve(static_cast<qsizetype>(translator.memoLines.size()));
    for (const std::string& line : translator.memoLines) {
        lines.append(QString::fromStdString(line));
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TTransAssi::ShowAssistant() {
    show();
    raise();
}
