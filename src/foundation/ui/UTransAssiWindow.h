#pragma once

#include <QDialog>

class QPlainTextEdit;
class QWidget;
class TTranslator;

// Applies the loaded language to a window and its components by their object
// names (see TQtTranslatable for the mapping). Every window calls it at the
// end of its constructor, once its children carry their object names, and
// again after the user picked another language. Returns whether any entry of
// the language file applied. In developer mode a window that nothing applied
// to is analysed and the translation assistant shows its texts.
bool TranslateWidget(QWidget* window);

// The translation assistant (object name "TransAssi"): shows in Memo1 the
// language file lines that the analysis of a window collected, ready to be
// copied into a language file. It works on a core TTranslator (the global
// one by default) and lives as long as the program; while it exists, the
// translator shows it whenever a window in developer mode had nothing to
// translate. The main window creates the single instance at start-up:
//
//     transAssi = new TTransAssi(this);   // before the first TranslateWidget
class TTransAssi : public QDialog {
    Q_OBJECT

  public:
    explicit TTransAssi(QWidget* parent = nullptr);
    TTransAssi(TTranslator& translator, QWidget* parent);
    ~TTransAssi() override;

    TTranslator& Translator() const { return translator; }
    // Analyses window into the translator's list and shows the result.
    void Analyze(QWidget* window);

    // The assistant currently alive, or nullptr.
    static TTransAssi* Instance();

    QPlainTextEdit* Memo1 = nullptr;
    // Kept from the original window; nothing reads it.
    int CCount = 0;

  private:
    void ShowMemoLines();
    void ShowAssistant();

    TTranslator& translator;
};
