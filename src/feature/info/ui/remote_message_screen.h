#pragma once

#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "view/router/route.h"

class ProviderContainer;
class QLabel;
class QPushButton;
class TextLabel;
class UrlOpener;

// A message pushed by the maker: its "title", the picture at its "image" address (downloaded
// through the HTTP client, scaled down to the column; shown only once it has arrived, so a picture
// that fails leaves the texts alone), its "description" and a "View" button that opens its "link"
// (only a web address; an empty or other link does nothing). The route's extra is the message's
// data map; a missing text shows empty.
class RemoteMessageScreen final : public QWidget {
    Q_OBJECT

public:
    using Data = std::map<std::string, std::string>;
    static constexpr auto location = "/message";
    static Route getRoute(ProviderContainer& container);

    RemoteMessageScreen(Data message, std::shared_ptr<UrlOpener> opener, QWidget* parent = nullptr);

    // The widest a picture is shown.
    static constexpr int pictureWidth = 560;

    QPushButton* viewButton() const { return m_view; }
    QLabel* picture() const { return m_picture; }
    QString titleText() const;

Q_SIGNALS:
    void backClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    QString text(const std::string& key) const;
    void onViewClicked();
    void showPicture(const QByteArray& bytes);

    Data m_message;
    std::shared_ptr<UrlOpener> m_opener;
    TextLabel* m_title;
    QLabel* m_picture;
    QPushButton* m_view;
};
