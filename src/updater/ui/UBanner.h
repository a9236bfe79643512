#pragma once

#include <QString>
#include <QWidget>

class QTimer;

// The moving banner of the update assistant: the current status text in bold
// 20-pixel letters behind a small picture, moving 2 pixels to the left every
// 55 ms and starting again at the right edge.
class TBanner : public QWidget {
    Q_OBJECT

  public:
    explicit TBanner(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return text; }
    void SetRunning(bool running);
    bool Running() const;
    int Offset() const { return offset; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Step();
    int ContentWidth() const;

    QString text;
    int offset = 0;
    QTimer* timer = nullptr;
};
