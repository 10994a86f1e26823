/*
 * Turns a click into a coroutine that parses the stored link and opens it. Failures are thrown
 * inside that coroutine, which onClicked() hands to spawnGuarded().
 */
#include "view/components/link_button.h"

#include <QDesktopServices>
#include <QUrl>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "core/services/url_opener.h"

namespace {

// Takes both arguments by value: the coroutine then owns them, even if the button goes away or
// gets another link meanwhile.
QCoro::Task<void> launch(QString link, std::shared_ptr<UrlOpener> opener) {
    const QUrl url(link, QUrl::StrictMode);
    // An empty link fails here as well, since QUrl counts an empty URL as invalid.
    if (!url.isValid()) {
        throw FormatError("link does not parse as a URI: " + url.errorString().toStdString());
    }
    if (!(opener ? opener->open(url) : QDesktopServices::openUrl(url))) {
        throw StateError("Could not launch " + link.toStdString());
    }
    co_return;
}

}  // namespace

LinkButton::LinkButton(const QString& text, const QString& link, QWidget* parent)
    : QPushButton(text, parent), m_link(link) {
    setProperty("variant", QStringLiteral("text"));
    setProperty("textStyle", QStringLiteral("h20b"));
    setProperty("compact", true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, &LinkButton::onClicked);
}

void LinkButton::onClicked() {
    spawnGuarded(launch(m_link, m_opener));
}
