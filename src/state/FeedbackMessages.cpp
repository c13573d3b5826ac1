/*
 * Shows a message, announces it through changed(), and has the services call back after a delay to
 * clear it if it is still the one shown.
 */
#include "FeedbackMessages.h"

#include "AppStateServices.h"

FeedbackMessages::FeedbackMessages(AppStateServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
}

void FeedbackMessages::setDelays(int copyMs, int exportMs)
{
    m_copyDelayMs = copyMs;
    m_exportDelayMs = exportMs;
}

void FeedbackMessages::showCopy(const QString &message)
{
    if (m_copy != message) {
        m_copy = message;
        Q_EMIT changed();
    }
    // Started even when the message was already up. Shown at 0 and again at 1000 ms with the 2500
    // ms delay, it goes at 2500, and the second callback finds nothing to clear.
    m_services.runLater(m_copyDelayMs, this, [this, message] {
        if (m_copy == message) {
            m_copy.reset();
            Q_EMIT changed();
        }
    });
}

void FeedbackMessages::showExport(const QString &message, const QUrl &fileURL)
{
    const ExportFeedback shown{message, fileURL};
    if (m_export != shown) {
        m_export = shown;
        Q_EMIT changed();
    }
    // A later save of the same name (same second, same folder) is cleared
    // by the earlier delay.
    m_services.runLater(m_exportDelayMs, this, [this, message] {
        if (m_export && m_export->message == message) {
            m_export.reset();
            Q_EMIT changed();
        }
    });
}
