/*
 * Shows a camera's live frames or, when the source reports a failure, a message in their place.
 * Frames arrive through the source's video sink, are kept as one image and drawn in the paint
 * event. The source's failure state decides between picture and words, and both the label and the
 * painting read it afresh.
 */
#include "feature/add_server/ui/camera_view.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include "l10n/app_localizations.h"
#include "l10n/latin_runs.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

CameraView::CameraView(CameraQrScanSource& source, QWidget* parent)
    : QWidget(parent),
      m_source(source),
      m_failure(new TextLabel(CustomTypography::body100r().withColor(AppColors::error))) {
    setObjectName(QStringLiteral("cameraView"));
    m_failure->setObjectName(QStringLiteral("cameraFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_failure, 1, Qt::AlignCenter);
    // A source may have no sink; then no frame ever arrives and only the failure label has
    // something to show.
    if (QVideoSink* sink = m_source.videoSink()) {
        connect(sink, &QVideoSink::videoFrameChanged, this, &CameraView::onFrame);
    }
    connect(&m_source, &CameraQrScanSource::failureChanged, this, &CameraView::showFailure);
    showFailure();
}

void CameraView::onFrame(const QVideoFrame& frame) {
    // A hidden view skips the costly conversion to an image and keeps its older picture.
    if (!isVisible()) {
        return;
    }
    m_picture = frame.toImage();
    update();
}

void CameraView::showFailure() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    switch (m_source.failure()) {
        case CameraQrScanSource::Failure::none:
            m_failure->hide();
            return;
        case CameraQrScanSource::Failure::pluginsMissing:
            // The packages' names keep their order among right-to-left words.
            m_failure->setText(
                isolateLatinRuns(InterfaceLanguage::format(), texts.cameraNeedsPlugins()));
            break;
        case CameraQrScanSource::Failure::noCamera:
            m_failure->setText(texts.noCameraFound());
            break;
        case CameraQrScanSource::Failure::cannotStart:
            m_failure->setText(texts.cameraCannotStart());
            break;
    }
    m_failure->show();
}

void CameraView::paintEvent(QPaintEvent*) {
    // The last picture stays stored through a failure, so the failure is tested here too, or an
    // old frame would lie behind the message.
    if (m_picture.isNull() || m_source.failure() != CameraQrScanSource::Failure::none) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Expanding covers the whole view and the overhang is split evenly: a 640x480 frame in a
    // 300x300 view grows to 400x300 and starts at x = -50.
    const QSize filled = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2),
                       filled);
    painter.setClipRect(rect());
    painter.drawImage(target, m_picture);
}

void CameraView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showFailure();
    }
    QWidget::changeEvent(event);
}
