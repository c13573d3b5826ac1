#pragma once

// The two transient messages of a window: the copy message and the saved
// file's message. Each clears itself after its own delay, but only if it is
// still the message that delay was started for; no delay is ever cancelled
// or restarted.

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class AppStateServices;

struct ExportFeedback
{
    QString message;
    std::optional<QUrl> fileURL;
    friend bool operator==(const ExportFeedback &, const ExportFeedback &) = default;
};

class FeedbackMessages : public QObject
{
    Q_OBJECT

public:
    FeedbackMessages(AppStateServices &services, QObject *parent);

    std::optional<QString> copyMessage() const { return m_copy; }
    std::optional<ExportFeedback> exportMessage() const { return m_export; }

    void showCopy(const QString &message);
    // Only the message is compared when its delay ends, not the file.
    void showExport(const QString &message, const QUrl &fileURL);

    // 2500 and 5000 ms in the product; tests shorten them.
    void setDelays(int copyMs, int exportMs);

Q_SIGNALS:
    void changed();

private:
    AppStateServices &m_services;
    std::optional<QString> m_copy;
    std::optional<ExportFeedback> m_export;
    int m_copyDelayMs = 2500;
    int m_exportDelayMs = 5000;
};
