/*
 * Waits for a QR code from a main source, normally the camera, or from a picture the user opens or
 * pastes. Both sources run side by side and report to onDetected(), which judges the first code. A
 * link stops both, goes to the notifier and switches the form to its Url tab; anything else leaves
 * them running for another try. The label is redrawn from the stored outcome by showOutcome(),
 * which detections, camera failures and language changes all call.
 */
#include "feature/add_server/ui/qr_reader_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/text/utf16.h"
#include "core/model/vpn_protocol.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/server_form_type.h"
#include "feature/add_server/ui/camera_qr_scan_source.h"
#include "feature/add_server/ui/camera_view.h"
#include "feature/add_server/ui/image_qr_scan_source.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/components/container_box.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

QToolButton* pictureButton(const char* name, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setIconSize({48, 48});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

QRReaderScreen::QRReaderScreen(std::shared_ptr<AddServerNotifier> notifier,
                               std::shared_ptr<ServerFormTypeTabNotifier> tab,
                               std::shared_ptr<GlobalKey<Messenger>> messenger,
                               std::unique_ptr<QrScanSource> source, QWidget* parent)
    : QWidget(parent),
      m_notifier(std::move(notifier)),
      m_tab(std::move(tab)),
      m_messenger(std::move(messenger)),
      m_source(source ? std::move(source) : std::make_unique<CameraQrScanSource>()),
      m_pictures(std::make_unique<ImageQrScanSource>()),
      m_label(new TextLabel(CustomTypography::body50r())) {
    setObjectName(QStringLiteral("qrReader"));
    setFixedHeight(boxHeight);
    m_label->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->addWidget(makeView(), 5);
    column->addWidget(m_label, 1, Qt::AlignVCenter);
    // Each source is connected before it starts, so a detection made during start() is not lost.
    // The picture source has to be started as well, since it ignores pictures while stopped.
    for (QrScanSource* each : {m_source.get(), static_cast<QrScanSource*>(m_pictures.get())}) {
        connect(each, &QrScanSource::detected, this, &QRReaderScreen::onDetected);
        each->start();
    }
    // Only the camera source has a failure to report; for another source the cast gives null and
    // nothing is connected.
    if (auto* camera = dynamic_cast<CameraQrScanSource*>(m_source.get())) {
        connect(camera, &CameraQrScanSource::failureChanged, this, &QRReaderScreen::showOutcome);
    }
    showOutcome();
}

// The destructor is defined here because the header only declares ImageQrScanSource, and its
// unique_ptr needs the complete type to delete it.
QRReaderScreen::~QRReaderScreen() {
    m_source->stop();
    m_pictures->stop();
}

QWidget* QRReaderScreen::makeView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    if (auto* camera = dynamic_cast<CameraQrScanSource*>(m_source.get())) {
        column->addWidget(new CameraView(*camera), 1);
    } else {
        // Without a camera the stretch takes the view's place and keeps the buttons at the bottom.
        column->addStretch(1);
    }
    auto* open = pictureButton("openPicture",
                               QIcon::fromTheme(QStringLiteral("document-open"),
                                                style()->standardIcon(QStyle::SP_DirOpenIcon)));
    auto* paste = pictureButton(
        "pastePicture",
        QIcon::fromTheme(QStringLiteral("edit-paste"), style()->standardIcon(QStyle::SP_FileIcon)));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(open);
    row->addWidget(paste);
    row->addStretch();
    column->addLayout(row);
    connect(open, &QToolButton::clicked, this, &QRReaderScreen::onOpenClicked);
    // The result comes back through the picture source's detected(), so neither button needs
    // handling of its own for what was found.
    connect(paste, &QToolButton::clicked, m_pictures.get(), &ImageQrScanSource::scanClipboard);
    return new ContainerBox(view);
}

void QRReaderScreen::onOpenClicked() {
    // The dialog's parent is the window, so it can outlive this screen; the connection to the
    // picture source ends when that source is destroyed.
    const QString patterns = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.webp");
    // Opened without a nested event loop: the picture is read when the dialog reports it.
    auto* dialog = new QFileDialog(window(), QString(), QString(), patterns);
    // The patterns read left to right in every language: in a right-to-left one their list shows
    // them as one isolated run, else the first "*." goes to the end. Only the shown text changes;
    // the dialog filters by the patterns it was given.
    if (auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        filters && filters->count() == 1) {
        filters->setItemText(0, InterfaceLanguage::format().isolated(patterns));
    }
    // The dialog deletes itself once closed, whether a file was chosen or not.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, m_pictures.get(), &ImageQrScanSource::scanFile);
    // open() returns at once, so the connections and settings have to be in place before it.
    dialog->open();
}

void QRReaderScreen::onDetected(const QrScanSource::Codes& codes) {
    // Only the first code counts: a list whose first entry is empty has no link here, even if a
    // later entry holds one. The value is copied, so it does not depend on the caller's list.
    const std::optional<QString> first = codes.empty() ? std::nullopt : codes.front();
    // An empty list, a code without data and a text that is no accepted URL all end as noLink; the
    // test of first guards the dereference.
    const bool hasLink = first && !VPNProtocols::isNotValidUrl(toStdString(*first));
    m_outcome = hasLink ? Outcome::link : Outcome::noLink;
    showOutcome();
    if (!hasLink) {
        return;
    }
    // Stopped before the link is passed on, so a code still in front of the camera is not imported
    // again.
    m_source->stop();
    m_pictures->stop();
    // The key may have no messenger at the moment; the link is then imported without a snack bar.
    if (Messenger* messenger = m_messenger->current()) {
        messenger->showSnackBar(messenger->texts().qrCodeScannedSuccessfully());
    }
    m_notifier->setUrl(toStdString(*first));
    m_notifier->setIsQRCodeStatus();
    // The tab changes last, when the notifier already holds the link that the Url mode is to show.
    m_tab->select(ServerFormType::url);
}

void QRReaderScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showOutcome();
    }
    QWidget::changeEvent(event);
}

bool QRReaderScreen::cameraWorks() const {
    const auto* camera = dynamic_cast<const CameraQrScanSource*>(m_source.get());
    // The cast gives null for a source that is no camera, and the first test then keeps failure()
    // from being called on it.
    return camera == nullptr || camera->failure() == CameraQrScanSource::Failure::none;
}

void QRReaderScreen::showOutcome() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    switch (m_outcome) {
        case Outcome::waiting:
            // Each case sets the style as well as the text, or the red of a failed try would stay
            // on the next message.
            m_label->setTextStyle(CustomTypography::body50r());
            // The camera's state matters only while waiting; after a detection the label keeps to
            // that result, even if the camera fails later.
            m_label->setText(cameraWorks() ? texts.scanQRCode() : texts.scanQRCodePicture());
            break;
        case Outcome::noLink:
            m_label->setTextStyle(CustomTypography::body50r().withColor(AppColors::error));
            m_label->setText(texts.yourVpnAddedFailure());
            break;
        case Outcome::link:
            m_label->setTextStyle(CustomTypography::body50r());
            m_label->setText(texts.qrCodeScannedSuccessfully());
            break;
    }
}
