#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/system/qr_scan_source.h"

class AddServerNotifier;
class ImageQrScanSource;
class ServerFormTypeTabNotifier;
class TextLabel;

// The QR mode of the add-server screen, 400 high: the source's view above (five sixths), a label
// below. The label asks for a code until one is detected (to hold it before the camera, or, while
// the camera cannot work, to open or paste a picture of it), then says whether the last code held
// a link. A code with a link stops the source, says so in a snack bar, puts the link into the
// import and switches the screen back to its Url mode, whose field shows it.
//
// The source is the camera (CameraQrScanSource) unless one is given; its view shows the camera or
// why there is none. Beneath it a picture file or the clipboard's picture can be read instead
// (an ImageQrScanSource), which works the same way.
class QRReaderScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr int boxHeight = 400;

    QRReaderScreen(std::shared_ptr<AddServerNotifier> notifier,
                   std::shared_ptr<ServerFormTypeTabNotifier> tab,
                   std::shared_ptr<GlobalKey<Messenger>> messenger,
                   std::unique_ptr<QrScanSource> source = nullptr, QWidget* parent = nullptr);
    ~QRReaderScreen() override;

    QrScanSource& source() const { return *m_source; }
    ImageQrScanSource& pictureSource() const { return *m_pictures; }
    TextLabel* label() const { return m_label; }

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Outcome { waiting, noLink, link };

    QWidget* makeView();
    // Whether the codes can come from the camera; a source that is no camera counts as working.
    bool cameraWorks() const;
    void onDetected(const QrScanSource::Codes& codes);
    void onOpenClicked();
    void showOutcome();

    std::shared_ptr<AddServerNotifier> m_notifier;
    std::shared_ptr<ServerFormTypeTabNotifier> m_tab;
    std::shared_ptr<GlobalKey<Messenger>> m_messenger;
    std::unique_ptr<QrScanSource> m_source;
    std::unique_ptr<ImageQrScanSource> m_pictures;
    TextLabel* m_label;
    Outcome m_outcome = Outcome::waiting;
};
