/*
 * Shows a message handed over as key and value strings: a title, an optional picture, a
 * description and a button that opens the message's link. The texts are there from construction,
 * while the picture is fetched in the background and appears when it has arrived and could be
 * decoded. The message's own texts stay as they came; the button's caption follows the interface
 * language.
 */
#include "feature/info/ui/remote_message_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/network/picture_download.h"
#include "core/services/external_link.h"
#include "core/services/url_opener.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

Route RemoteMessageScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any& extra) -> QWidget* {
                     // The pointer form of any_cast gives null instead of throwing when the
                     // argument is empty or of another type. The screen then opens with an empty
                     // message, whose texts are blank and which starts no download.
                     const auto* message = std::any_cast<Data>(&extra);
                     auto* screen = new RemoteMessageScreen(message ? *message : Data{},
                                                            container.read(urlOpenerProvider));
                     QObject::connect(screen, &RemoteMessageScreen::backClicked, screen,
                                      [navigator = container.read(navigatorKeyProvider)] {
                                          if (auto* current = navigator->current()) {
                                              current->pop();
                                          }
                                      });
                     return screen;
                 }};
}

// The title's initialiser calls text(), which reads m_message, so m_message has to be initialised
// before m_title.
RemoteMessageScreen::RemoteMessageScreen(Data message, std::shared_ptr<UrlOpener> opener,
                                         QWidget* parent)
    : QWidget(parent),
      m_message(std::move(message)),
      m_opener(std::move(opener)),
      m_title(new TextLabel(text("title"), CustomTypography::h20b())),
      m_picture(new QLabel),
      m_view(new QPushButton) {
    auto* bar = new ScreenAppBar(QStringLiteral("skarnelio"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);
    m_picture->setObjectName(QStringLiteral("messagePicture"));
    m_picture->setAlignment(Qt::AlignHCenter);
    // Hidden, the label takes no room in the column, so a message without a picture shows no gap.
    m_picture->hide();
    layout->addWidget(m_picture);
    auto* description = new TextLabel(text("description"), CustomTypography::body50r());
    description->setAlignment(Qt::AlignHCenter);
    layout->addWidget(description);
    layout->addWidget(m_view, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bar);
    outer->addWidget(scroll, 1);
    m_view->setText(InterfaceLanguage::texts().viewButton());
    connect(bar, &ScreenAppBar::backClicked, this, &RemoteMessageScreen::backClicked);
    connect(m_view, &QPushButton::clicked, this, &RemoteMessageScreen::onViewClicked);
    if (const QString address = text("image"); !address.isEmpty()) {
        // The screen and the address are passed as parameters, not captured: a coroutine keeps
        // copies of its parameters, whereas captures would live in the lambda object, which is
        // gone after this statement while the download may still be waiting.
        spawnGuarded([](QPointer<RemoteMessageScreen> self, QString url) -> QCoro::Task<void> {
            QByteArray bytes;
            try {
                QCoro::Task<QByteArray> download = PictureDownload::fetch(url);
                bytes = co_await std::move(download);
            } catch (const std::exception&) {
                // A failed download leaves the picture hidden and the rest of the message
                // readable.
                co_return;
            }
            // The screen may have been closed during the wait; the QPointer is then null and the
            // bytes are dropped.
            if (self) {
                self->showPicture(bytes);
            }
        }(this, address));
    }
}

// Empty or undecodable bytes leave the label hidden. Wide pictures shrink with their proportions
// kept, so one twice as wide as pictureWidth is halved both ways; narrower ones are not enlarged.
void RemoteMessageScreen::showPicture(const QByteArray& bytes) {
    QPixmap picture;
    if (!picture.loadFromData(bytes)) {
        return;
    }
    if (picture.width() > pictureWidth) {
        picture = picture.scaledToWidth(pictureWidth, Qt::SmoothTransformation);
    }
    m_picture->setPixmap(picture);
    m_picture->show();
}

QString RemoteMessageScreen::titleText() const {
    return m_title->text();
}

void RemoteMessageScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        m_view->setText(InterfaceLanguage::texts().viewButton());
    }
    QWidget::changeEvent(event);
}

// A missing key reads the same as an empty value, which is how the constructor tells that there is
// no picture to fetch.
QString RemoteMessageScreen::text(const std::string& key) const {
    const auto found = m_message.find(key);
    return found == m_message.end() ? QString() : QString::fromStdString(found->second);
}

void RemoteMessageScreen::onViewClicked() {
    ExternalLink::open(*m_opener, text("link"));
}
