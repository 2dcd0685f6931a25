// The status bar's message pane: a label that keeps the whole message and, for a message
// ending in a list (the second keys while Ctrl+T or Ctrl+E waits), shows as many whole
// entries as its width holds, with the whole message in its tooltip.
#pragma once

#include <QLabel>
#include <QList>
#include <QString>

class CMessagePane : public QLabel
{
    Q_OBJECT

public:
    explicit CMessagePane(QWidget *parent = nullptr);

    // Formats of the messages that end in a list: "%s" stands for the entries, which are
    // joined by separator.
    void SetListFormats(const QStringList &arrFormat, const QString &separator);

    void SetMessage(const QString &text);
    // The message as it was given, before any shortening.
    const QString &GetMessage() const { return m_strMessage; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows the message in the width the pane has now.
    void Relayout();

    QString m_strMessage;
    QStringList m_arrListFormat;
    QString m_strSeparator;
};
